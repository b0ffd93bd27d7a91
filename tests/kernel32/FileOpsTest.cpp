// Delete, copy, attributes and directories with the Windows rules, which
// hold even when the tests run as root.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"

namespace {

using zevtest::Exists;
using zevtest::ReadFile;
using zevtest::WriteFile;

// Drives the Win32 file calls with Windows paths and checks the result on the Linux side, through
// stat, the file's contents and a count of the folder's entries. The fixture starts App with one
// file, old.txt, and puts the copy source new.txt outside it, so App holds one entry after an
// overwrite and two after a copy to a new name. The CopyToNewName cases also hook the stages of a
// write, to let something take the target's name in mid-copy, and inject faults into single steps.
// Hook and faults outlive a test object, so TearDown clears them.
class FileOpsTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("App"));
        WriteFile(Linux("App/old.txt"), "old");
        WriteFile(Linux("new.txt"), "new contents");
    }

    // Goes through chmod, not SetFileAttributesA, so a test does not lean on the call it checks. A
    // failed ASSERT here leaves only the helper; the test itself goes on.
    void MakeReadOnly(const std::string& linuxPath) { ASSERT_EQ(chmod(linuxPath.c_str(), 0444), 0); }

    mode_t Mode(const std::string& linuxPath)
    {
        struct stat st;
        return stat(linuxPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }

    // No leftovers of a copy's temporary file in the folder.
    size_t EntriesIn(const std::string& linuxDir)
    {
        size_t n = 0;
        // The iterator leaves out . and .. but returns hidden names, so a temporary file with a
        // leading dot is counted too. It does not enter subfolders.
        for (const auto& e : std::filesystem::directory_iterator(linuxDir)) {
            (void)e;
            ++n;
        }
        return n;
    }
};

TEST_F(FileOpsTest, AttributesFollowTheOwnerWriteBit)
{
    EXPECT_EQ(GetFileAttributesA("C:\\App\\old.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesA("C:\\app"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(SetFileAttributesA("C:\\App\\old.txt", FILE_ATTRIBUTE_READONLY));
    // Read-only takes the write bit from group and others too, not just from the owner.
    EXPECT_EQ(Mode(Linux("App/old.txt")) & 0222, 0u);
    EXPECT_EQ(GetFileAttributesA("C:\\App\\old.txt"),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(SetFileAttributesA("C:\\App\\old.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_NE(Mode(Linux("App/old.txt")) & S_IWUSR, 0u);
    EXPECT_EQ(GetFileAttributesA("C:\\App\\old.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(FileOpsTest, AttributesOfMissingFiles)
{
    EXPECT_EQ(GetFileAttributesA("C:\\App\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // What is missing decides the code: the file itself gives FILE_NOT_FOUND, a folder on the way
    // to it PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA("C:\\None\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetFileAttributesA("C:\\App\\none.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOpsTest, ReadOnlyBlocksDeleteUntilMadeNormal)
{
    MakeReadOnly(Linux("App/old.txt"));
    // Linux would allow this, since unlink looks at the folder's permissions and not the file's,
    // so the host has to refuse by the mode bits itself.
    EXPECT_FALSE(DeleteFileA("C:\\App\\old.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(Exists(Linux("App/old.txt")));
    ASSERT_TRUE(SetFileAttributesA("C:\\App\\old.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\app\\OLD.TXT"));
    EXPECT_FALSE(Exists(Linux("App/old.txt")));
}

TEST_F(FileOpsTest, DeleteRefusals)
{
    struct Case {
        const char* path;
        DWORD error;
    };
    const Case cases[] = {
        {"C:\\App", ERROR_ACCESS_DENIED},  // a directory
        {"C:\\App\\none.txt", ERROR_FILE_NOT_FOUND},
        {"C:\\None\\none.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(DeleteFileA(c.path)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_TRUE(Exists(Linux("App")));
}

TEST_F(FileOpsTest, OpenHandleWithoutDeleteSharingBlocksDelete)
{
    // Sharing for reading and writing is granted but not for deleting, which is the one thing
    // DeleteFileA needs.
    HANDLE h = CreateFileA("C:\\App\\old.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\App\\old.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(Exists(Linux("App/old.txt")));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(DeleteFileA("C:\\App\\old.txt"));
}

TEST_F(FileOpsTest, OpenHandleWithDeleteSharingAllowsDelete)
{
    HANDLE h = CreateFileA("C:\\App\\old.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileA("C:\\App\\old.txt"));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FileOpsTest, CopyOverwritesAndTakesTheSourceAttributesAndTime)
{
    struct utimbuf times = {1000000000, 1000000000};  // 2001-09-09
    ASSERT_EQ(utime(Linux("new.txt").c_str(), &times), 0);
    MakeReadOnly(Linux("new.txt"));
    // The target is spelt differently from the file on disk. Were the spelling taken literally,
    // Linux would hold both old.txt and OLD.txt and the count below would be 2.
    ASSERT_TRUE(CopyFileA("C:\\new.txt", "C:\\App\\OLD.txt", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/old.txt")), "new contents");  // the existing name is kept
    EXPECT_EQ(GetFileAttributesA("C:\\App\\old.txt"),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ASSERT_EQ(stat(Linux("App/old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(EntriesIn(Linux("App")), 1u);  // no second spelling, no temporary file left
}

TEST_F(FileOpsTest, CopyCreatesANewFile)
{
    ASSERT_TRUE(CopyFileA("C:\\new.txt", "C:\\App\\fresh.txt", TRUE));
    EXPECT_EQ(ReadFile(Linux("App/fresh.txt")), "new contents");
    EXPECT_EQ(ReadFile(Linux("new.txt")), "new contents");
    EXPECT_EQ(Mode(Linux("App/fresh.txt")), Mode(Linux("new.txt")));
}

// A copy trusts the attribute reset just before it that its target is
// missing; a file that takes the name in between is still replaced as an
// existing one, or kept when it is read-only. Nothing else trusts it.
TEST_F(FileOpsTest, AFileThatTakesTheNameAfterTheAttributeResetIsDealtWith)
{
    struct Case {
        mode_t mode;
        BOOL copied;
        const char* contents;
    };
    for (const Case& c : {Case{0644, TRUE, "new contents"}, Case{0444, FALSE, "other"}}) {
        // The call fails, and that answer is what the copy below may rely on. It has to come
        // afresh in each round, hence the unlink at the end.
        EXPECT_FALSE(SetFileAttributesA("C:\\App\\later.txt", FILE_ATTRIBUTE_NORMAL));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        // Written past the host, straight on the Linux side, so nothing tells it that the name is
        // now taken.
        WriteFile(Linux("App/later.txt"), "other");
        ASSERT_EQ(chmod(Linux("App/later.txt").c_str(), c.mode), 0);
        EXPECT_EQ(CopyFileA("C:\\new.txt", "C:\\App\\later.txt", FALSE), c.copied) << c.mode;
        EXPECT_EQ(ReadFile(Linux("App/later.txt")), c.contents);
        EXPECT_EQ(EntriesIn(Linux("App")), 2u);
        ASSERT_EQ(chmod(Linux("App/later.txt").c_str(), 0644), 0);
        ASSERT_EQ(unlink(Linux("App/later.txt").c_str()), 0);
    }
    EXPECT_EQ(GetFileAttributesA("C:\\App\\later.txt"), INVALID_FILE_ATTRIBUTES);
    WriteFile(Linux("App/later.txt"), "other");
    EXPECT_EQ(GetFileAttributesA("C:\\App\\later.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

// A new file has the source's permissions whatever the umask lets through.
TEST_F(FileOpsTest, CopyToANewNameKeepsThePermissionsPastTheUmask)
{
    // The mask is fixed so the outcome does not hang on the caller's environment. With 022 a plain
    // create would turn 0666 into 0644; the other modes in the list lose nothing to it.
    const mode_t oldMask = umask(022);
    for (mode_t mode : {0644, 0666, 0755, 0444, 0600}) {
        ASSERT_EQ(chmod(Linux("new.txt").c_str(), mode), 0);
        // to_string writes the mode in decimal, so 0644 gives mode420.txt; the check below builds
        // the name the same way. A name for each mode keeps each copy one to a new name.
        std::string target = "C:\\App\\mode" + std::to_string(mode) + ".txt";
        ASSERT_TRUE(CopyFileA("C:\\new.txt", target.c_str(), FALSE)) << mode;
        EXPECT_EQ(Mode(Linux("App/mode" + std::to_string(mode) + ".txt")), mode);
    }
    umask(oldMask);
}

// A new file is written in place rather than renamed into it: it takes the
// source's attributes and time all the same, and is found in any case at once.
TEST_F(FileOpsTest, CopyToANewNameTakesTheSourceAttributesAndTime)
{
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime(Linux("new.txt").c_str(), &times), 0);
    MakeReadOnly(Linux("new.txt"));
    ASSERT_TRUE(CopyFileA("C:\\new.txt", "C:\\App\\Fresh.txt", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/Fresh.txt")), "new contents");
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\FRESH.TXT"),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ASSERT_EQ(stat(Linux("App/Fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(EntriesIn(Linux("App")), 2u);
    // Read-only now: the next copy onto it is refused, as on Windows.
    EXPECT_FALSE(CopyFileA("C:\\App\\old.txt", "C:\\App\\fresh.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(Linux("App/Fresh.txt")), "new contents");
}

// A copy onto a new name links its finished file to the name, which never
// replaces a file: one that took the name meanwhile is dealt with as a file
// that was there, and where the file system has no unnamed files, or the
// system no way to name one, the copy goes through a temporary file.
struct NewNameCase {
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* title;
    const char* meanwhile;  // what takes the name during the copy: "", "file", "read-only", "link"
    const char* fault;      // "" or the step made to fail, with `err`
    // An errno value, not a Win32 code: it is what the Linux step reports, while the error field
    // is what the caller of CopyFileA sees.
    int err;
    BOOL failIfExists;
    DWORD error;           // 0: copied
    // Empty means that no file of that name may exist, not that the file is empty.
    const char* contents;  // of App/fresh.txt afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the title for a case instead of
// the struct's raw bytes.
void PrintTo(const NewNameCase& c, std::ostream* os)
{
    *os << c.title;
}

// The hook is a plain function with no access to the test object, so the case reaches it through
// these two globals, which must be set before the copy starts.
const char* g_meanwhile = "";
std::string g_target;
void TakeTheName(zev::posix::WriteStage stage, const std::string& /*target*/)
{
    // At kWritten the contents are complete but the file is not yet in place, so the name is taken
    // at the last moment before the copy claims it.
    if (stage != zev::posix::WriteStage::kWritten || !*g_meanwhile)
        return;
    std::string kind = g_meanwhile;
    g_meanwhile = "";  // once: the copy may be made again
    if (kind == "link") {
        // Relative to App, the link points at outside.txt next to that folder. A copy that wrote
        // through the link would change that file, which the test checks.
        if (symlink("../outside.txt", g_target.c_str()) != 0)
            ADD_FAILURE() << "symlink";
        return;
    }
    WriteFile(g_target, "other");
    if (kind == "read-only")
        chmod(g_target.c_str(), 0444);
}

class CopyToNewName : public FileOpsTest, public ::testing::WithParamInterface<NewNameCase> {
protected:
    void TearDown() override
    {
        zev::posix::SetWriteStageHookForTest(nullptr);
        zev::posix::ClearFaults();
        FileOpsTest::TearDown();
    }
};

TEST_P(CopyToNewName, NeverLeavesAPartAndNeverWritesThroughWhatCameInTheWay)
{
    const NewNameCase& c = GetParam();
    WriteFile(Linux("outside.txt"), "outside");
    g_meanwhile = c.meanwhile;
    g_target = Linux("App/fresh.txt");
    zev::posix::SetWriteStageHookForTest(TakeTheName);
    // Here the fault names a step inside the copy, not a Win32 call. It is armed for one failure,
    // so a second try meets no fault.
    if (*c.fault)
        zev::posix::InjectFault(c.fault, static_cast<uint32_t>(c.err));
    SetLastError(0);
    EXPECT_EQ(CopyFileA("C:\\new.txt", "C:\\App\\fresh.txt", c.failIfExists), c.error == 0);
    if (c.error) {
        EXPECT_EQ(GetLastError(), c.error);
    }
    if (*c.contents) {
        EXPECT_EQ(ReadFile(Linux("App/fresh.txt")), c.contents);
    } else {
        EXPECT_FALSE(Exists(Linux("App/fresh.txt")));
    }
    EXPECT_EQ(ReadFile(Linux("outside.txt")), "outside");
    EXPECT_EQ(EntriesIn(Linux("App")), *c.contents ? 2u : 1u) << "no temporary file left";
}

// The errno decides between another way and giving up. O_TMPFILE failing with EOPNOTSUPP or
// EISDIR, linkat with ENOLINK and AT_EMPTY_PATH with ENOENT mean that the step is not available,
// and the copy still succeeds. ENOSPC from O_TMPFILE and EACCES from linkat are real failures,
// which must leave no fresh.txt. A writable file that took the name is replaced when failIfExists
// is FALSE and kept when it is TRUE.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyToNewName,
    ::testing::Values(
        NewNameCase{"Plain", "", "", 0, FALSE, 0, "new contents"},
        NewNameCase{"FileTookTheNameIsReplaced", "file", "", 0, FALSE, 0, "new contents"},
        NewNameCase{"ReadOnlyFileTookTheNameIsKept", "read-only", "", 0, FALSE, ERROR_ACCESS_DENIED, "other"},
        NewNameCase{"FailIfExistsKeepsTheFileThatTookTheName", "file", "", 0, TRUE, ERROR_FILE_EXISTS, "other"},
        NewNameCase{"LinkTookTheNameIsReplacedNotWrittenThrough", "link", "", 0, FALSE, 0, "new contents"},
        NewNameCase{"NoUnnamedFilesOnThisFileSystem", "", "O_TMPFILE", EOPNOTSUPP, FALSE, 0, "new contents"},
        NewNameCase{"OldKernelWithoutUnnamedFiles", "", "O_TMPFILE", EISDIR, FALSE, 0, "new contents"},
        NewNameCase{"NoWayToNameAnUnnamedFile", "", "linkat", ENOLINK, FALSE, 0, "new contents"},
        NewNameCase{"UnprivilegedOnAnOlderKernelLinksThroughProc", "", "AT_EMPTY_PATH", ENOENT, FALSE, 0,
                    "new contents"},
        NewNameCase{"NameTakenMeanwhileWhenLinkedThroughProc", "file", "AT_EMPTY_PATH", ENOENT, FALSE, 0,
                    "new contents"},
        NewNameCase{"DiskFullFailsTheCopy", "", "O_TMPFILE", ENOSPC, FALSE, 112, ""},
        NewNameCase{"LinkFailureFailsTheCopy", "", "linkat", EACCES, FALSE, ERROR_ACCESS_DENIED, ""}),
    [](const auto& info) { return std::string(info.param.title); });

// An empty file, and one that says it is empty but is not (those of /proc).
TEST_F(FileOpsTest, CopyOfFilesOfNoStatedSize)
{
    WriteFile(Linux("empty.txt"), "");
    ASSERT_TRUE(CopyFileA("C:\\empty.txt", "C:\\App\\empty.txt", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/empty.txt")), "");
    std::string self = ReadFile("/proc/self/status");
    ASSERT_FALSE(self.empty());
    // A copy that went by the stated size of 0 would leave status.txt empty. Drive Z: leads to the
    // Linux root here.
    ASSERT_TRUE(CopyFileA("Z:\\proc\\self\\status", "C:\\App\\status.txt", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/status.txt")).substr(0, 5), "Name:");
}

TEST_F(FileOpsTest, CopyRefusals)
{
    struct Case {
        const char* source;
        const char* target;
        BOOL failIfExists;
        DWORD error;
    };
    // A directory is refused with ACCESS_DENIED on either side, and a missing folder gives
    // PATH_NOT_FOUND for source and target alike. The last row names one file in two spellings, so
    // comparing the path text would miss that source and target are the same.
    const Case cases[] = {
        {"C:\\none.txt", "C:\\App\\x.txt", FALSE, ERROR_FILE_NOT_FOUND},
        {"C:\\None\\none.txt", "C:\\App\\x.txt", FALSE, ERROR_PATH_NOT_FOUND},
        {"C:\\new.txt", "C:\\None\\x.txt", FALSE, ERROR_PATH_NOT_FOUND},
        {"C:\\new.txt", "C:\\App\\old.txt", TRUE, ERROR_FILE_EXISTS},
        {"C:\\new.txt", "C:\\App", FALSE, ERROR_ACCESS_DENIED},
        {"C:\\App", "C:\\x.txt", FALSE, ERROR_ACCESS_DENIED},
        {"C:\\new.txt", "C:\\NEW.TXT", FALSE, ERROR_SHARING_VIOLATION},  // onto itself
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CopyFileA(c.source, c.target, c.failIfExists)) << c.source << " -> " << c.target;
        EXPECT_EQ(GetLastError(), c.error) << c.source << " -> " << c.target;
    }
    EXPECT_EQ(ReadFile(Linux("App/old.txt")), "old");
    EXPECT_EQ(ReadFile(Linux("new.txt")), "new contents");
    EXPECT_EQ(EntriesIn(Linux("App")), 1u);
}

TEST_F(FileOpsTest, ReadOnlyTargetBlocksCopyEvenForRoot)
{
    MakeReadOnly(Linux("App/old.txt"));
    // Root passes Linux permission checks, so the refusal has to come from the host looking at the
    // mode bits.
    EXPECT_FALSE(CopyFileA("C:\\new.txt", "C:\\App\\old.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(Linux("App/old.txt")), "old");
    ASSERT_TRUE(SetFileAttributesA("C:\\App\\old.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(CopyFileA("C:\\new.txt", "C:\\App\\old.txt", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/old.txt")), "new contents");
}

TEST_F(FileOpsTest, OpenHandlesBlockCopy)
{
    struct Case {
        const char* held;
        DWORD access;
        DWORD share;
        bool copies;
    };
    // The row that copies stands last because it overwrites old.txt, and the rows before it expect
    // its first contents. The first row grants every kind of sharing and is still refused: a
    // target may not be open at all.
    const Case cases[] = {
        {"C:\\App\\old.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         false},                                                 // target open
        {"C:\\new.txt", GENERIC_WRITE, FILE_SHARE_READ, false},  // source being written
        {"C:\\new.txt", GENERIC_READ, 0, false},                 // source held without read sharing
        {"C:\\new.txt", GENERIC_READ, FILE_SHARE_READ, true},    // source only read by others
    };
    for (const Case& c : cases) {
        HANDLE h = CreateFileA(c.held, c.access, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.held;
        SetLastError(0);
        EXPECT_EQ(CopyFileA("C:\\new.txt", "C:\\App\\old.txt", FALSE), c.copies ? TRUE : FALSE) << c.held;
        if (!c.copies) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.held;
            EXPECT_EQ(ReadFile(Linux("App/old.txt")), "old");
        }
        EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(ReadFile(Linux("App/old.txt")), "new contents");
}

TEST_F(FileOpsTest, CreateDirectoryMakesOneLevel)
{
    EXPECT_TRUE(CreateDirectoryA("C:\\App\\plugins", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(Linux("App/plugins")));
    struct Case {
        const char* path;
        DWORD error;
    };
    // A file blocks the new folder with the same code as a folder does. In the last row old.txt
    // stands where a parent folder should be, and that counts as a missing path.
    const Case cases[] = {
        {"C:\\App\\PLUGINS", ERROR_ALREADY_EXISTS},  // the same, in another case
        {"C:\\App\\old.txt", ERROR_ALREADY_EXISTS},  // a file of that name
        {"C:\\App\\a\\b", ERROR_PATH_NOT_FOUND},     // parent missing
        {"C:\\App\\old.txt\\sub", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryA(c.path, nullptr)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_FALSE(Exists(Linux("App/a")));
}

TEST_F(FileOpsTest, RemoveDirectory)
{
    MakeDirs(Linux("App/empty"));
    // App still holds old.txt and the empty folder, and only an empty folder may go.
    EXPECT_FALSE(RemoveDirectoryA("C:\\App"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryA("C:\\App\\none"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryA("C:\\App\\Empty"));
    EXPECT_FALSE(Exists(Linux("App/empty")));
}

}  // namespace
