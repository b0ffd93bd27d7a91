// RM, MKDIR and CP against the Linux host's Windows file semantics: what they
// log, what they leave on disk, and when they fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/UpdaterFixture.h"

namespace {

using zevtest::Exists;
using zevtest::ReadFile;
using zevtest::Sjis;
using zevtest::WriteFile;

class FileSteps : public zevtest::StepTest {
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        // The install folder has to exist beforehand: MKDIR fails when the parent is missing, as
        // the "parent missing" case shows.
        MakeDirs(Install(""));
    }

    std::string Install(const std::string& rel) const { return Linux("Apps/T/" + rel); }
    std::string Source(const std::string& rel) const { return UpdaterDir() + "/" + rel; }

    // Also false when the file does not exist, so a test expecting false has to show by Exists or
    // ReadFile that the file is there.
    static bool ReadOnly(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
    }
    static void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

    // Holds a file open for reading without delete or write sharing, as
    // another program might.
    struct HeldOpen {
        // A constructor cannot hold an ASSERT, so each test checks the handle itself right after;
        // with a failed open nothing would block the delete or copy.
        explicit HeldOpen(const char* windowsPath)
        {
            handle = CreateFileA(windowsPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 NULL);
        }
        ~HeldOpen() { CloseHandle(handle); }
        HANDLE handle;
    };
};

TEST_F(FileSteps, RemoveWithoutMatchLogsNothingAndSucceeds)
{
    EXPECT_TRUE(dlg_->RemoveFiles(target_, Op(OP_RM, "*.bak")));
    // A pattern whose folder does not exist counts as no match too, not as an error.
    EXPECT_TRUE(dlg_->RemoveFiles(target_, Op(OP_RM, "nodir\\*.bak")));
    EXPECT_EQ(Log(), "");
}

TEST_F(FileSteps, RemoveSkipsDirectories)
{
    MakeDirs(Install("a.bak"));
    EXPECT_TRUE(dlg_->RemoveFiles(target_, Op(OP_RM, "*.bak")));
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(Exists(Install("a.bak")));
}

TEST_F(FileSteps, RemoveMakesReadOnlyFilesNormalAndDeletesThem)
{
    WriteFile(Install("old.txt"), "x");
    MakeReadOnly(Install("old.txt"));
    EXPECT_TRUE(dlg_->RemoveFiles(target_, Op(OP_RM, "old.txt")));
    EXPECT_FALSE(Exists(Install("old.txt")));
    EXPECT_EQ(Log(), Sjis("C:\\Apps\\T\\old.txt を削除\r\n"));
}

TEST_F(FileSteps, RemoveStopsAtTheFirstFileThatCannotBeDeleted)
{
    for (const char* name : {"a.bak", "b.bak", "c.bak", "d.bak"})
        WriteFile(Install(name), name);
    HeldOpen held("C:\\Apps\\T\\c.bak");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    // Read-only as well as held, so that the check below can tell that the attributes were reset
    // before the delete was tried and refused.
    MakeReadOnly(Install("c.bak"));

    EXPECT_FALSE(dlg_->RemoveFiles(target_, Op(OP_RM, "*.bak")));
    EXPECT_FALSE(Exists(Install("a.bak")));
    EXPECT_FALSE(Exists(Install("b.bak")));
    EXPECT_TRUE(Exists(Install("c.bak")));
    EXPECT_FALSE(ReadOnly(Install("c.bak"))) << "the failing file keeps the normal attributes set before";
    EXPECT_TRUE(Exists(Install("d.bak")));
    // The line for c.bak is there although its delete failed, because a file is logged before it
    // is deleted; d.bak was never reached and has none.
    EXPECT_EQ(Log(), Sjis("C:\\Apps\\T\\a.bak を削除\r\n"
                          "C:\\Apps\\T\\b.bak を削除\r\n"
                          "C:\\Apps\\T\\c.bak を削除\r\n"));
}

// The directory part is cut at the last real backslash, never at a trail byte.
TEST_F(FileSteps, RemoveInADirectoryWhoseNameHasATrailByte0x5C)
{
    // In code page 932 ソ is 0x83 0x5C and 表 is 0x95 0x5C, so both the folder in the pattern and
    // the file found contain a byte equal to a backslash.
    std::string dir = Sjis("ソフト");
    WriteFile(Install("ソフト/表.txt"), "x");
    EXPECT_TRUE(dlg_->RemoveFiles(target_, Op(OP_RM, dir + "\\*.txt")));
    EXPECT_FALSE(Exists(Install("ソフト/表.txt")));
    EXPECT_EQ(Log(), Sjis("C:\\Apps\\T\\ソフト\\表.txt を削除\r\n"));
}

// An RM of *.bak beside ok.bak, in a folder that also holds one Linux name
// that is not valid UTF-8 or cannot be shown in code page 932. Such a name is
// matched by what can be read of it; its delete then fails, so the run stops
// on it visibly instead of passing it over or reaching another file.
struct OddNameCase {
    // Used unchanged as the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* title;
    std::string linuxName;
    bool succeeds;
    std::string log;  // UTF-8 here, code page 932 in the log
    bool oddNameLeft;
    bool okLeft;  // deletes go in search order up to the failure
};

// Found by GoogleTest when it prints the parameter; without it the struct would appear as a dump
// of its raw bytes.
void PrintTo(const OddNameCase& c, std::ostream* os)
{
    *os << c.title;
}

class RemoveOddNames : public FileSteps, public ::testing::WithParamInterface<OddNameCase> {};

TEST_P(RemoveOddNames, MatchesByWhatCanBeReadAndNeverSkipsSilently)
{
    const OddNameCase& c = GetParam();
    WriteFile(Linux("Apps/up.bak"), "beside the install folder");
    WriteFile(Install("ok.bak"), "ok");
    WriteFile(Install(c.linuxName), "odd");
    EXPECT_EQ(dlg_->RemoveFiles(target_, Op(OP_RM, "*.bak")), c.succeeds);
    EXPECT_EQ(Log(), Sjis(c.log));
    EXPECT_EQ(Exists(Install(c.linuxName)), c.oddNameLeft);
    EXPECT_EQ(Exists(Install("ok.bak")), c.okLeft);
    EXPECT_EQ(ReadFile(Linux("Apps/up.bak")), "beside the install folder");
}

// 0xFF never occurs in UTF-8, and 0xE3 0x82 is a three-byte character without its last byte; each
// such byte shows as "?". In OverlongDot, a decoder that trusts 0xC0 and keeps the low six bits of
// "n" (0x6E) would get 0x2E, a dot, and so match x.bak; the name must not match, and ok.bak alone
// goes. okLeft follows from the order: "bad" and ".." come before ok.bak and stop the run there,
// while the name starting with 0xE3 comes after it.
INSTANTIATE_TEST_SUITE_P(
    Names, RemoveOddNames,
    ::testing::Values(OddNameCase{"StrayByte", "bad\xFF.bak", false, "C:\\Apps\\T\\bad?.bak を削除\r\n", true, true},
                      OddNameCase{"OverlongDot", "x\xC0nbak", true, "C:\\Apps\\T\\ok.bak を削除\r\n", true, false},
                      OddNameCase{"CutShort", "\xE3\x82.bak", false,
                                  "C:\\Apps\\T\\ok.bak を削除\r\nC:\\Apps\\T\\??.bak を削除\r\n", true, false},
                      OddNameCase{"YenSignIsNoBackslash", "..\xC2\xA5up.bak", false,
                                  "C:\\Apps\\T\\..?up.bak を削除\r\n", true, true},
                      OddNameCase{"JapaneseName", "表.bak", true,
                                  "C:\\Apps\\T\\ok.bak を削除\r\nC:\\Apps\\T\\表.bak を削除\r\n", false, false}),
    [](const auto& info) { return std::string(info.param.title); });

struct MkdirCase {
    const char* title;
    // What stands under the name "plugins" before the step runs, whatever the argument is.
    const char* existing;  // "dir", "file" or ""
    std::string argument;
    bool succeeds;
    // What follows the path in the log; empty on failure, since the path is logged before the
    // attempt and the result only after it.
    std::string logTail;
};

class MakeDirectorySteps : public FileSteps, public ::testing::WithParamInterface<MkdirCase> {};

TEST_P(MakeDirectorySteps, LogsAndReports)
{
    const MkdirCase& c = GetParam();
    if (std::string(c.existing) == "dir")
        MakeDirs(Install("plugins"));
    if (std::string(c.existing) == "file")
        WriteFile(Install("plugins"), "");
    EXPECT_EQ(dlg_->MakeDirectory(target_, Op(OP_MKDIR, c.argument)), c.succeeds);
    EXPECT_EQ(Log(), Sjis("ディレクトリ C:\\Apps\\T\\") + c.argument + Sjis(c.logTail));
}

// A plain file of that name is reported as already existing and counts as success, just like a
// directory. Only the last level is created, so a\b fails without a.
INSTANTIATE_TEST_SUITE_P(Cases, MakeDirectorySteps,
                         ::testing::Values(MkdirCase{"new", "", "plugins", true, " を作成\r\n"},
                                           MkdirCase{"exists", "dir", "plugins", true, " は既に存在\r\n"},
                                           MkdirCase{"file of that name", "file", "plugins", true, " は既に存在\r\n"},
                                           MkdirCase{"parent missing", "", "a\\b", false, ""}),
                         [](const ::testing::TestParamInfo<MkdirCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // "file of that name" becomes file_of_that_name. The cast keeps
                             // isalnum defined for negative char values.
                             std::string name;
                             for (const char* p = info.param.title; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The cases above check only the result and the log; this one looks at the disk.
TEST_F(FileSteps, MakeDirectoryCreatesTheDirectory)
{
    ASSERT_TRUE(dlg_->MakeDirectory(target_, Op(OP_MKDIR, "plugins")));
    struct stat st;
    ASSERT_EQ(stat(Install("plugins").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FileSteps, CopyOverwritesAReadOnlyDestinationAndLeavesItNormal)
{
    WriteFile(Source("files/app.exe"), "new");
    // Windows copies a file's attributes along with it, so the new file would be read-only again
    // even after the old one had been made writable. The attributes therefore need resetting after
    // the copy as well as before it.
    MakeReadOnly(Source("files/app.exe"));
    WriteFile(Install("app.exe"), "old");
    MakeReadOnly(Install("app.exe"));

    EXPECT_TRUE(dlg_->CopyFiles(target_, Op(OP_CP, "files\\app.exe", "")));
    EXPECT_EQ(ReadFile(Install("app.exe")), "new");
    EXPECT_FALSE(ReadOnly(Install("app.exe")));
    EXPECT_EQ(Log(), Sjis("C:\\Updater\\files\\app.exe を C:\\Apps\\T\\app.exe としてコピー\r\n"));
}

TEST_F(FileSteps, CopyWildcardIntoASubdirectory)
{
    WriteFile(Source("files/plugins/a.dll"), "a");
    WriteFile(Source("files/plugins/b.dll"), "b");
    WriteFile(Source("files/plugins/readme.txt"), "r");
    // A directory that matches *.dll; it must be passed over without a log line.
    MakeDirs(Source("files/plugins/sub.dll"));
    MakeDirs(Install("plugins"));

    EXPECT_TRUE(dlg_->CopyFiles(target_, Op(OP_CP, "files\\plugins\\*.dll", "plugins\\")));
    EXPECT_EQ(ReadFile(Install("plugins/a.dll")), "a");
    EXPECT_EQ(ReadFile(Install("plugins/b.dll")), "b");
    EXPECT_FALSE(Exists(Install("plugins/readme.txt")));
    EXPECT_EQ(Log(), Sjis("C:\\Updater\\files\\plugins\\a.dll を C:\\Apps\\T\\plugins\\a.dll としてコピー\r\n"
                          "C:\\Updater\\files\\plugins\\b.dll を C:\\Apps\\T\\plugins\\b.dll としてコピー\r\n"));
}

TEST_F(FileSteps, CopyDestinationWithoutBackslashIsGluedToTheName)
{
    WriteFile(Source("a.dll"), "a");
    // "sub" and "a.dll" simply join to suba.dll in the install folder.
    EXPECT_TRUE(dlg_->CopyFiles(target_, Op(OP_CP, "a.dll", "sub")));
    EXPECT_EQ(ReadFile(Install("suba.dll")), "a");
    EXPECT_EQ(Log(), Sjis("C:\\Updater\\a.dll を C:\\Apps\\T\\suba.dll としてコピー\r\n"));
}

TEST_F(FileSteps, CopyOfAMissingSourceFailsWithThePattern)
{
    // Unlike RM, a CP that matches nothing is a failure, and the log names the pattern in place of
    // a file.
    EXPECT_FALSE(dlg_->CopyFiles(target_, Op(OP_CP, "files\\*.exe", "")));
    EXPECT_EQ(Log(), Sjis("C:\\Updater\\files\\*.exe をコピー\r\n"));
}

TEST_F(FileSteps, CopyMatchingOnlyDirectoriesSucceedsSilently)
{
    MakeDirs(Source("files/only.dir"));
    // A matching directory is enough for the pattern to count as found, so this succeeds although
    // nothing is copied.
    EXPECT_TRUE(dlg_->CopyFiles(target_, Op(OP_CP, "files\\*.dir", "")));
    EXPECT_EQ(Log(), "");
}

TEST_F(FileSteps, CopyFailsWhenTheDestinationIsHeldOpen)
{
    WriteFile(Source("a.dll"), "new");
    WriteFile(Source("b.dll"), "new");
    WriteFile(Install("a.dll"), "old");
    // Sharing for reading only refuses the write access that overwriting needs; b.dll has no
    // obstacle and is missing afterwards only because the step stopped at a.dll.
    HeldOpen held("C:\\Apps\\T\\a.dll");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(dlg_->CopyFiles(target_, Op(OP_CP, "*.dll", "")));
    EXPECT_EQ(ReadFile(Install("a.dll")), "old");
    EXPECT_FALSE(Exists(Install("b.dll"))) << "no further file of the same operation";
    EXPECT_EQ(Log(), Sjis("C:\\Updater\\a.dll を C:\\Apps\\T\\a.dll としてコピー\r\n"));
}

// A path longer than Windows takes is neither cut nor overflowed: the step
// logs the whole path and fails.
TEST_F(FileSteps, OverlongPathFailsWithItsWholeLogLine)
{
    std::string longName(1100, 'd');
    EXPECT_FALSE(dlg_->MakeDirectory(target_, Op(OP_MKDIR, longName)));
    EXPECT_EQ(Log(), Sjis("ディレクトリ C:\\Apps\\T\\") + longName);
}

}  // namespace
