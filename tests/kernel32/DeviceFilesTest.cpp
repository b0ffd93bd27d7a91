// What is not a plain file: devices, FIFOs and sockets are refused at once by
// the file layer under the script reader and by CopyFileA (never a hang), and
// a symbolic link is itself the file the attribute calls act on, so nothing
// outside the prefix is changed through one.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PosixTestSupport.h"
#include "host/winapi.h"

namespace {

using zevtest::Exists;
using zevtest::ReadFile;
using zevtest::WriteFile;

// A hang would block the whole test program: end it with a failure instead.
class HangGuard {
public:
    // SIGALRM ends the process by default, so the twenty seconds cover everything the guard's
    // scope does, such as all five modes of a loop together. A process has a single alarm: a
    // second guard inside the first would restart the count and, when destroyed, cancel it for
    // both.
    HangGuard() { alarm(20); }
    ~HangGuard() { alarm(0); }
};

enum class Special { kFifo, kDevZeroLink, kDevNull, kSocket, kFolder };

struct SpecialCase {
    const char* label;
    Special kind;
};

// Each kind is put at the same path, App/special, so one test body serves them all. An ASSERT that
// fails in SetUp skips the test body, but TearDown still runs.
class SpecialFiles : public zevtest::PrefixTest, public ::testing::WithParamInterface<SpecialCase> {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("App"));
        WriteFile(Linux("App/old.dll"), "old");
        std::string path = Linux("App/special");
        switch (GetParam().kind) {
        case Special::kFifo:
            // A plain open of a FIFO for reading waits for a writer, and none ever comes here.
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case Special::kDevZeroLink:
            // /dev/zero has no end, so a copy that followed this link would never finish.
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            break;
        case Special::kDevNull:
            // /dev/null reads as empty: a copy that followed the link would succeed and leave
            // old.dll with no bytes.
            ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
            break;
        case Special::kFolder:
            MakeDirs(path);
            break;
        case Special::kSocket: {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(socket_, 0);
            sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            // Strictly less, because the copy below takes the closing NUL too: with a 108-byte
            // sun_path, a path of 107 characters fits and one of 108 does not.
            ASSERT_LT(path.size(), sizeof addr.sun_path);
            memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ASSERT_EQ(listen(socket_, 1), 0);
            break;
        }
        }
    }
    void TearDown() override
    {
        if (socket_ >= 0)
            close(socket_);
        PrefixTest::TearDown();
    }

    // Stays -1 for the kinds that open no socket, which TearDown then has nothing to close for.
    int socket_ = -1;
};

TEST_P(SpecialFiles, ScriptFileLayerRefusesAtOnce)
{
    HangGuard guard;
    for (const char* mode : {"rt", "rb", "r+b", "wb", "ab"}) {
        // A successful call need not reset errno, so without this a value left by the previous
        // mode could pass the check below.
        errno = 0;
        FILE* file = HostFopen("C:\\App\\special", mode);
        EXPECT_EQ(file, nullptr) << mode;
        if (file)
            fclose(file);
        EXPECT_NE(errno, 0) << mode;
    }
}

TEST_P(SpecialFiles, CopyRefusesItAndKeepsTheOldFile)
{
    HangGuard guard;
    SetLastError(0);
    // FALSE allows overwriting, so the refusal cannot come from old.dll being there already.
    EXPECT_FALSE(CopyFileA("C:\\App\\special", "C:\\App\\old.dll", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(Linux("App/old.dll")), "old");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles,
                         ::testing::Values(SpecialCase{"Fifo", Special::kFifo},
                                           SpecialCase{"DevZeroThroughALink", Special::kDevZeroLink},
                                           SpecialCase{"DevNullThroughALink", Special::kDevNull},
                                           SpecialCase{"Socket", Special::kSocket},
                                           SpecialCase{"Folder", Special::kFolder}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- links

// A file and a folder outside the prefix, and links to them inside it.
class LinksOut : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        // mkdtemp writes the name over the X's, hence an array and not a pointer to a literal. It
        // creates the folder with mode 0700, which the attribute tests count on.
        char pattern[] = "/tmp/zevoutside.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        outside_ = pattern;
        WriteFile(outside_ + "/secret.txt", "secret");
        // The modes are set explicitly because the umask affects those of new files, and only
        // after the writing, since 0444 would refuse it.
        ASSERT_EQ(chmod((outside_ + "/secret.txt").c_str(), 0444), 0);
        WriteFile(outside_ + "/open.txt", "open");
        ASSERT_EQ(chmod((outside_ + "/open.txt").c_str(), 0644), 0);
        MakeDirs(Linux("App"));
        Link(outside_ + "/secret.txt", "App/ro.dll");
        Link(outside_ + "/open.txt", "App/rw.dll");
        Link(outside_, "App/folder");
        // Nothing creates none.txt, so its appearance would show that a call went through the
        // link.
        Link(outside_ + "/none.txt", "App/dangling.dll");
        WriteFile(Linux("new.dll"), "new");
    }
    void TearDown() override
    {
        std::system(("chmod -R u+w '" + outside_ + "' && rm -rf '" + outside_ + "'").c_str());
        PrefixTest::TearDown();
    }

    void Link(const std::string& target, const std::string& belowDriveC)
    {
        ASSERT_EQ(symlink(target.c_str(), Linux(belowDriveC).c_str()), 0);
    }
    // Keeps the permission bits without the file type: 0100444 gives 0444. A missing file gives 0,
    // which matches no expected mode, and an empty name gives the folder itself.
    mode_t OutsideMode(const std::string& name) const
    {
        struct stat st;
        return stat((outside_ + "/" + name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    std::string outside_;
};

struct LinkAttributeCase {
    const char* path;
    DWORD attributes;
};

TEST_F(LinksOut, AttributesAreTheLinksOwn)
{
    // The target decides whether a link counts as a directory, but its permissions do not show:
    // ro.dll lacks the read-only bit although secret.txt is 0444.
    const LinkAttributeCase cases[] = {
        {"C:\\App\\ro.dll", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\App\\rw.dll", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\App\\folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\App\\dangling.dll", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        // Through a linked folder the file itself is reached, as on Windows.
        {"C:\\App\\folder\\secret.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
    };
    for (const LinkAttributeCase& c : cases)
        EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
}

struct SetThroughLinkCase {
    const char* path;
    DWORD attributes;
    BOOL result;
    DWORD error;  // when it fails
};

TEST_F(LinksOut, SettingAttributesNeverReachesTheTarget)
{
    // Clearing read-only on a link succeeds and changes nothing; setting it is refused. A plain
    // chmod would follow the link and alter the target.
    const SetThroughLinkCase cases[] = {
        {"C:\\App\\ro.dll", FILE_ATTRIBUTE_NORMAL, TRUE, 0},  // what a copy does before it writes
        {"C:\\App\\rw.dll", FILE_ATTRIBUTE_READONLY, FALSE, ERROR_NOT_SUPPORTED},
        {"C:\\App\\rw.dll", FILE_ATTRIBUTE_NORMAL, TRUE, 0},
        {"C:\\App\\folder", FILE_ATTRIBUTE_READONLY, FALSE, ERROR_NOT_SUPPORTED},
        {"C:\\App\\dangling.dll", FILE_ATTRIBUTE_NORMAL, TRUE, 0},
    };
    for (const SetThroughLinkCase& c : cases) {
        SetLastError(0);
        EXPECT_EQ(SetFileAttributesA(c.path, c.attributes), c.result) << c.path;
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
        // All the outside modes are checked after each call, whichever link it named.
        EXPECT_EQ(OutsideMode("secret.txt"), 0444u) << c.path;
        EXPECT_EQ(OutsideMode("open.txt"), 0644u) << c.path;
        EXPECT_EQ(OutsideMode(""), 0700u) << c.path;
    }
    EXPECT_FALSE(Exists(outside_ + "/none.txt"));
}

TEST_F(LinksOut, CopyReplacesTheLinkNotItsTarget)
{
    for (const char* name : {"ro.dll", "rw.dll", "dangling.dll"}) {
        std::string to = std::string("C:\\App\\") + name;
        EXPECT_TRUE(CopyFileA("C:\\new.dll", to.c_str(), FALSE)) << name;
        struct stat st;
        // lstat looks at the name itself; stat would follow a link left in place and report its
        // regular target.
        ASSERT_EQ(lstat(Linux(std::string("App/") + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(ReadFile(Linux(std::string("App/") + name)), "new");
    }
    // Reading "new" back through App would also work had the copy written through the link, so the
    // targets are checked as well.
    EXPECT_EQ(ReadFile(outside_ + "/secret.txt"), "secret");
    EXPECT_EQ(ReadFile(outside_ + "/open.txt"), "open");
    EXPECT_FALSE(Exists(outside_ + "/none.txt"));
    EXPECT_EQ(OutsideMode("secret.txt"), 0444u);
}

}  // namespace
