// The built program as a process, placed beside its UPDATE as it ships and
// driven through the headless face: what it shows and how it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

// Runs the built zevupdate binary as a child process in a test prefix and judges it by its output,
// its exit status and the files it leaves. Fixtures lay out the UPDATE script, user.reg and the
// install folders. RunProgram then hands over a whole command list and waits for the end, while
// OpenProgram keeps pipes to the program, so that a test can look at the prefix between two
// commands. Both start it with the variables from environ, changed by Environment to point at the
// prefix and, on request, the headless face.
extern char** environ;

namespace {

using zevtest::ReadFile;
using zevtest::Sjis;
using zevtest::WriteFile;

// status keeps -1 when the program could not be started or was ended by a signal; an exit status
// is 0 to 255, so no expected value matches it.
struct Outcome {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string out, err;
};

class Program : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        dir_ = Linux("Updater");
        MakeDirs(dir_);
        // Each test gets a copy of the binary in its own C:\Updater, so the UPDATE beside it
        // belongs to that test alone. copy_file also copies the permission bits, which keeps the
        // copy executable.
        std::filesystem::copy_file(ZEV_BINARY, dir_ + "/zevupdate");
    }

    // Ours, without any ZEVUPDATE_ setting, and the program's own.
    std::vector<std::string> Environment(bool headless) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // rfind with position 0 matches at the start alone. Settings of the person running the
            // tests are dropped, so they can neither change a run nor stand twice beside the two
            // added below.
            if (v.rfind("ZEVUPDATE_", 0) != 0)
                env.push_back(v);
        }
        env.push_back("ZEVUPDATE_PREFIX=" + prefix_);
        if (headless)
            env.push_back("ZEVUPDATE_FACE=headless");
        return env;
    }

    // Runs the program with the given commands on standard input.
    // With `fileSizeLimit`, the program runs under that file size limit (ulimit -f).
    Outcome RunProgram(const std::string& commands, bool headless = true, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        WriteFile(prefix_ + "/commands", commands);
        std::string outPath = prefix_ + "/out", errPath = prefix_ + "/err";

        std::vector<std::string> env = Environment(headless);
        std::vector<char*> envp;
        // envp points into the strings of env, so env is complete before this loop and must stay
        // unchanged until the spawn.
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (prefix_ + "/commands").c_str(), O_RDONLY, 0);
        // Output goes to files because nobody reads while the program runs; a full pipe would
        // block it until the time limit.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = dir_ + "/zevupdate";
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        Outcome outcome;
        struct rlimit ownLimit;
        getrlimit(RLIMIT_FSIZE, &ownLimit);
        if (fileSizeLimit != RLIM_INFINITY) {
            // Only the soft limit is lowered. The hard limit stays, since a process without
            // privileges could not raise it again.
            struct rlimit limit = {fileSizeLimit, ownLimit.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);  // inherited by the program; ours again right after
        }
        int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        // Restored at once, also when the spawn failed, so that the test's own files are not cut
        // at the limit.
        setrlimit(RLIMIT_FSIZE, &ownLimit);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error instead of setting errno. The function leaves here because
        // pid then names no child to wait for.
        if (spawned != 0) {
            ADD_FAILURE() << "could not start " << program;
            return outcome;
        }

        int wstatus = 0;
        // With WNOHANG, 0 means still running. waited adds up the 10 ms sleeps, so 60000 is about
        // a minute.
        for (int waited = 0; waitpid(pid, &wstatus, WNOHANG) == 0; waited += 10) {
            if (waited > 60000) {
                kill(pid, SIGKILL);
                waitpid(pid, &wstatus, 0);
                ADD_FAILURE() << "the program did not end";
                break;
            }
            struct timespec ten = {0, 10 * 1000 * 1000};
            nanosleep(&ten, nullptr);
        }
        if (WIFEXITED(wstatus))
            outcome.status = WEXITSTATUS(wstatus);
        outcome.out = ReadFile(outPath);
        outcome.err = ReadFile(errPath);
        return outcome;
    }

    // Taken as raw bytes: scripts are in code page 932, so tests with Japanese text pass it
    // through Sjis first.
    void WriteScript(const std::string& bytes) { WriteFile(dir_ + "/UPDATE", bytes); }
    void WriteUserReg(const std::string& utf8) { WriteFile(prefix_ + "/user.reg", "REGEDIT4\n\n" + utf8); }

    std::string dir_;
};

TEST_F(Program, MissingScriptShowsTheErrorAndExitsWithZero)
{
    Outcome o = RunProgram("dump\nclick 1\n");
    // A missing script is no failed update: the program ends with 0, while 1 stands for a failed
    // last run and 2 for a start without a terminal.
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("dialog \"error\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"設定ファイルが見つかりません。\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("1 Button enabled focus \"OK\""), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("ZEV update"), std::string::npos) << "no main dialog: " << o.out;
}

TEST_F(Program, MissingScriptAlsoEndsOnEsc)
{
    Outcome o = RunProgram("key esc\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(Program, RunsTheUpdateAndExitsWithZero)
{
    // CP belongs to the REG line above it. None has no key in user.reg, so it is listed with × and
    // its key is created.
    WriteScript(Sjis("REG Software\\Zev\\写真 写真ツール \"画像,表示\"\r\nCP files\\*.dll \"\"\r\n"
                     "REG Software\\Zev\\None None \"\"\r\n"));
    WriteFile(dir_ + "/files/a.dll", "a");
    WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\写真]\n\"ExecuteProgram\"=\"C:\\\\写真\\\\photo.exe\"\n");
    MakeDirs(Linux("写真"));

    // Control 1 starts the update, wait holds the commands back until it is over, and control 2
    // ends the program. The second dump therefore shows the final status line.
    Outcome o = RunProgram("dump\nclick 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("dialog \"ZEV update\""), std::string::npos) << o.out;
    // The description is split at its comma into one indented line each. The dump writes line ends
    // and tabs as escapes, hence the doubled backslashes here.
    EXPECT_NE(o.out.find("\"○ 写真ツール\\r\\n\\t画像\\r\\n\\t表示\\r\\n\\r\\n× None\\r\\n\""), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"アップデート対象ソフトが 1 本インストールされています。\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデートを終了しました。\""), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(Linux("写真/a.dll")), "a");
    EXPECT_NE(ReadFile(prefix_ + "/user.reg").find("[HKEY_CURRENT_USER\\Software\\Zev\\None]"), std::string::npos)
        << "detection created the missing key";
}

TEST_F(Program, ExitsWithOneWhenTheLastRunFailed)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP missing.dll \"\"\r\n");
    WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\A\\\\a.exe\"\n");
    MakeDirs(Linux("A"));
    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_NE(o.out.find("\"アップデートに失敗しました。\""), std::string::npos) << o.out;
    EXPECT_EQ(o.status, 1) << o.err;
}

// A user.reg the program cannot read: the dialog shows what it shows for a
// missing entry, stderr says which file and line is at fault, and the file
// stays byte for byte as the person left it.
struct BrokenHive {
    const char* label;
    const char* text;  // after the REGEDIT4 line
    int line;
};

class BrokenHiveProgram : public Program, public ::testing::WithParamInterface<BrokenHive> {};

TEST_P(BrokenHiveProgram, SaysWhereOnStderrAndLeavesTheFile)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nREG Software\\Zev\\B B \"\"\r\n");
    WriteUserReg(GetParam().text);
    const std::string before = ReadFile(prefix_ + "/user.reg");

    Outcome o = RunProgram("dump\nclick 2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"× A\\r\\n\\r\\n× B\\r\\n\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデート対象ソフトがインストールされていません。\""), std::string::npos) << o.out;
    std::string where = prefix_ + "/user.reg:" + std::to_string(GetParam().line) + ":";
    EXPECT_NE(o.err.find(where), std::string::npos) << o.err;
    // Both targets are looked up in the unreadable hive, yet the message may appear a single time.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "said once: " << o.err;
    EXPECT_EQ(ReadFile(prefix_ + "/user.reg"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenHiveProgram,
    ::testing::Values(BrokenHive{"ValueWithoutKey", "\"ExecuteProgram\"=\"C:\\\\A\\\\a.exe\"\n", 3},
                      BrokenHive{"UnclosedString",
                                 "[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\n\n\"ExecuteProgram\"=\"C:\\\\A\n", 6},
                      BrokenHive{"OtherRoot", "[HKEY_LOCAL_MACHINE\\Software\\Zev\\A]\n", 3}),
    [](const auto& info) { return std::string(info.param.label); });

// An UPDATE that is no plain file is a missing script, at once.
struct SpecialScript {
    const char* label;
    // A function without a return value, as the ASSERT macros in it need; the lambdas below
    // capture nothing and so convert to the pointer.
    void (*make)(const std::string& path);
};

class SpecialScriptProgram : public Program, public ::testing::WithParamInterface<SpecialScript> {};

TEST_P(SpecialScriptProgram, ShowsTheMissingScriptError)
{
    // Reading the FIFO would block with no writer, and /dev/zero has no end. A program that tried
    // either would run into the time limit of RunProgram.
    GetParam().make(dir_ + "/UPDATE");
    Outcome o = RunProgram("dump\nclick 1\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"設定ファイルが見つかりません。\""), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialScriptProgram,
    ::testing::Values(SpecialScript{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
                      SpecialScript{"LinkToDevZero",
                                    [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
                      SpecialScript{"Folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }}),
    [](const auto& info) { return std::string(info.param.label); });

// File steps that cannot be done as written fail with their log line; the
// old file stays, and nothing is left beside it.
class CopyStepProgram : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\A\\\\a.exe\"\n");
        MakeDirs(Linux("A"));
        WriteFile(Linux("A/a.dll"), "old");
    }

    bool LeftoversIn(const std::string& dir)
    {
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind(".zevcopy.", 0) == 0)
                return true;
        return false;
    }
};

TEST_F(CopyStepProgram, FifoSourceFailsTheStep)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.dll \"\"\r\n");
    ASSERT_EQ(mkfifo((dir_ + "/a.dll").c_str(), 0644), 0);
    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.out.find("a.dll を C:\\\\A\\\\a.dll としてコピー"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデートに失敗しました。\""), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("zevupdate: C:\\A\\a.dll: cannot be copied from "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("a.dll: Access is denied (ERROR_ACCESS_DENIED)\n"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(Linux("A/a.dll")), "old");
}

TEST_F(CopyStepProgram, FileSizeLimitFailsTheStepNotTheProgram)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.dll \"\"\r\n");
    // 2 MiB against a limit of 1 MiB: the write breaks off partway. Passing the limit raises
    // SIGXFSZ, which ends a process by default, so status 1 instead of -1 shows the program took
    // it as an error.
    WriteFile(dir_ + "/a.dll", std::string(2 * 1024 * 1024, 'N'));
    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n", true, 1024 * 1024);
    EXPECT_EQ(o.status, 1) << "ended by a signal? " << o.err;
    EXPECT_NE(o.out.find("a.dll を C:\\\\A\\\\a.dll としてコピー"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデートに失敗しました。\""), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("a.dll: File too large (ERROR_FILE_TOO_LARGE)\n"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(Linux("A/a.dll")), "old");
    EXPECT_FALSE(LeftoversIn(Linux("A")));
}

// The log names the step; stderr says what the system said of it.
TEST_F(CopyStepProgram, AFolderThatCannotBeMadeIsExplainedOnStderr)
{
    // The folder sub does not exist, and the step makes just the last level, so creating deep
    // fails with a missing path.
    WriteScript("REG Software\\Zev\\A A \"\"\r\nMKDIR sub\\deep\r\n");
    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.out.find("ディレクトリ C:\\\\A\\\\sub\\\\deep→ 失敗"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "zevupdate: C:\\A\\sub\\deep: the folder cannot be created: No such file or directory "
                     "(ERROR_PATH_NOT_FOUND)\n");
}

TEST_F(CopyStepProgram, LinkInTheTargetsPlaceIsReplacedNotWrittenThrough)
{
    std::string outside = prefix_ + "/outside.dll";  // not below any drive
    WriteFile(outside, "outside");
    // Read-only, so that the checks below can tell whether the step changed the mode of the link's
    // target as well as its bytes.
    ASSERT_EQ(chmod(outside.c_str(), 0444), 0);
    ASSERT_EQ(unlink(Linux("A/a.dll").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), Linux("A/a.dll").c_str()), 0);
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.dll \"\"\r\n");
    WriteFile(dir_ + "/a.dll", "new");

    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(outside), "outside");
    struct stat st;
    ASSERT_EQ(stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // lstat looks at the name itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(Linux("A/a.dll").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(Linux("A/a.dll")), "new");
}

// A REG line the updater cannot read whole still ends the target above it:
// the RM meant for B never runs on A's folder, and B is neither listed nor
// touched.
struct UnreadRegLine {
    const char* label;
    std::string line;  // REG B's line, without its line end
};

class UnreadRegProgram : public Program, public ::testing::WithParamInterface<UnreadRegLine> {};

TEST_P(UnreadRegProgram, LeavesTheTargetAboveAlone)
{
    // If the unread line were merely skipped, RM would count as a step of A and delete keep.dll;
    // if B were taken up after all, its old.dll would go.
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.txt \"\"\r\n" + GetParam().line + "\r\nRM *.dll\r\n");
    WriteFile(dir_ + "/a.txt", "new");
    WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\Apps\\\\A\\\\a.exe\"\n\n"
                 "[HKEY_CURRENT_USER\\Software\\Zev\\B]\n\"ExecuteProgram\"=\"C:\\\\Apps\\\\B\\\\b.exe\"\n");
    MakeDirs(Linux("Apps/A"));
    MakeDirs(Linux("Apps/B"));
    WriteFile(Linux("Apps/A/keep.dll"), "keep");
    WriteFile(Linux("Apps/B/old.dll"), "old");

    Outcome o = RunProgram("dump\nclick 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"○ A\\r\\n\""), std::string::npos) << "A alone is listed: " << o.out;
    EXPECT_NE(o.out.find("\"アップデート対象ソフトが 1 本インストールされています。\""), std::string::npos) << o.out;
    // Matched from the opening to the closing quote of the log, so an extra line anywhere in it
    // fails the test.
    EXPECT_NE(o.out.find("\"アップデートの開始\\r\\n\\r\\n<< A >>\\r\\nC:\\\\Updater\\\\a.txt を "
                         "C:\\\\Apps\\\\A\\\\a.txt としてコピー\\r\\n\""),
              std::string::npos)
        << "no line but A's copy: " << o.out;
    EXPECT_NE(o.out.find("\"アップデートを終了しました。\""), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(Linux("Apps/A/keep.dll")), "keep");
    EXPECT_EQ(ReadFile(Linux("Apps/A/a.txt")), "new");
    EXPECT_EQ(ReadFile(Linux("Apps/B/old.dll")), "old");
}

// The first line is 26 bytes long with the NUL in 24th place; without the count the string would
// stop before it, after 23 bytes. The second has 21 bytes in front of 1100 letters, 1121 in all.
INSTANTIATE_TEST_SUITE_P(Lines, UnreadRegProgram,
                         ::testing::Values(UnreadRegLine{"Nul", std::string("REG Software\\Zev\\B B \"x\0y\"", 26)},
                                           UnreadRegLine{"Over1023Bytes",
                                                         "REG Software\\Zev\\B B " + std::string(1100, 'd')}),
                         [](const auto& info) { return std::string(info.param.label); });

// ------------------------------------------------------------ names

// Names the system hands over that a Windows path cannot hold as they are: a
// Linux name with a backslash (what unzip makes of an archive written on
// Windows) and a registry path with a character code page 932 lacks. None
// leads a step to another file; each run ends visibly, never as a success
// that touched what no line names. Another program lives beside A in
// C:\Apps\Other, and each script goes on after the step that meets the name.
class SystemNamesProgram : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\Apps\\\\A\\\\a.exe\"\n");
        MakeDirs(Linux("Apps/A"));
        MakeDirs(Linux("Apps/Other"));
        WriteFile(Linux("Apps/Other/important.dat"), "other");
        WriteFile(dir_ + "/after.txt", "after");
    }
};

TEST_F(SystemNamesProgram, BackslashInAnInstalledNameIsNoPath)
{
    // One file name on Linux, not three levels. Read as a Windows path from C:\Apps\A it would
    // lead to C:\Apps\Other\important.dat, and x\y.dat below would lead to y.dat in folder x.
    WriteFile(Linux("Apps/A/..\\Other\\important.dat"), "mine");
    MakeDirs(Linux("Apps/A/x"));
    WriteFile(Linux("Apps/A/x/y.dat"), "in x");
    WriteFile(Linux("Apps/A/x\\y.dat"), "mine");
    WriteScript("REG Software\\Zev\\A A \"\"\r\nRM *.dat\r\nCP after.txt \"\"\r\n");

    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 1) << o.err;
    // The log shows a question mark for each backslash in the name, so the line cannot be taken
    // for a path to Other.
    EXPECT_NE(o.out.find("C:\\\\Apps\\\\A\\\\..?Other?important.dat を削除\\r\\n→ 失敗"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデートに失敗しました。\""), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(Linux("Apps/Other/important.dat")), "other");
    EXPECT_EQ(ReadFile(Linux("Apps/A/x/y.dat")), "in x");
    EXPECT_EQ(ReadFile(Linux("Apps/A/..\\Other\\important.dat")), "mine");
    EXPECT_FALSE(std::filesystem::exists(Linux("Apps/A/after.txt"))) << "the run stopped at the failure";
}

TEST_F(SystemNamesProgram, BackslashInASourceNameIsNoPath)
{
    WriteFile(dir_ + "/files/..\\Other\\important.dat", "from the update");
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\nCP after.txt \"\"\r\n");

    Outcome o = RunProgram("click 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(
        o.out.find("C:\\\\Updater\\\\files\\\\..?Other?important.dat を C:\\\\Apps\\\\A\\\\..?Other?important.dat "
                   "としてコピー\\r\\n→ 失敗"),
        std::string::npos)
        << o.out;
    EXPECT_EQ(ReadFile(Linux("Apps/Other/important.dat")), "other");
    EXPECT_FALSE(std::filesystem::exists(Linux("Apps/A/after.txt"))) << "the run stopped at the failure";
}

// ExecuteProgram names C:\Apps\Café, which code page 932 cannot hold: best
// fit would make it C:\Apps\Cafe, another program's folder. B above it is
// updated; A is listed as not installed, stderr says why, and Cafe's files
// stay.
TEST_F(SystemNamesProgram, InstallFolderWithoutAnExactFormIsNotInstalled)
{
    WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\B]\n\"ExecuteProgram\"=\"C:\\\\Apps\\\\B\\\\b.exe\"\n\n"
                 "[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\Apps\\\\Café\\\\a.exe\"\n");
    MakeDirs(Linux("Apps/B"));
    MakeDirs(Linux("Apps/Café"));
    MakeDirs(Linux("Apps/Cafe"));
    // Both folders hold a .dll that RM *.dll would delete, so a wrong turn to either one is seen.
    WriteFile(Linux("Apps/Cafe/keep.dll"), "keep");
    WriteFile(Linux("Apps/Café/old.dll"), "old");
    WriteScript("REG Software\\Zev\\B B \"\"\r\nCP after.txt \"\"\r\n"
                "REG Software\\Zev\\A A \"\"\r\nRM *.dll\r\nCP after.txt \"\"\r\n");

    Outcome o = RunProgram("dump\nclick 1\nwait\ndump\nclick 2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"○ B\\r\\n\\r\\n× A\\r\\n\""), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("Café"), std::string::npos) << "stderr says which value: " << o.err;
    EXPECT_EQ(ReadFile(Linux("Apps/B/after.txt")), "after");
    EXPECT_EQ(ReadFile(Linux("Apps/Cafe/keep.dll")), "keep");
    EXPECT_EQ(ReadFile(Linux("Apps/Café/old.dll")), "old");
    EXPECT_FALSE(std::filesystem::exists(Linux("Apps/Cafe/after.txt")));
    EXPECT_FALSE(std::filesystem::exists(Linux("Apps/Café/after.txt")));
}

TEST_F(Program, RefusesToRunOutsideATerminal)
{
    Outcome o = RunProgram("", false);
    EXPECT_EQ(o.status, 2);
    EXPECT_FALSE(o.err.empty());
    // The first newline must be the last byte. On empty text both sides would be npos, which is
    // why emptiness is ruled out first.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
}

// ------------------------------------------------------------ registry

// The program while its dialog is open: started with pipes, so that a test
// can look at the prefix between two commands, as another process would.
class OpenProgram : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        // With the signal ignored, a write to a closed pipe returns an error, which the ASSERT in
        // Send reports; by default it would end the whole test process.
        signal(SIGPIPE, SIG_IGN);  // a program that is gone refuses its commands, nothing more
        WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.dll \"\"\r\nREG Software\\Zev\\New New \"\"\r\n");
        WriteUserReg(kInstalledA);
        MakeDirs(Linux("A"));
        WriteFile(dir_ + "/a.dll", "new");
    }

    void TearDown() override
    {
        // Still set when a test left before Wait. The check matters: kill with -1 would signal
        // every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0)
            close(in_);
        if (out_ >= 0)
            close(out_);
        Program::TearDown();
    }

    void Start()
    {
        int in[2], out[2];
        // Close-on-exec keeps the raw pipe ends out of the program; the copies made on 0 and 1
        // lose the flag. If the program held in[1] itself, it would never see the end of its
        // input.
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        std::vector<std::string> env = Environment(true);
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (prefix_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = dir_ + "/zevupdate";
        char* argv[] = {program.data(), nullptr};
        int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // With the program's ends closed here, its death is seen as a hang-up on out_. Both own
        // ends are stored before the ASSERT, so TearDown closes them after a failed spawn too.
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        ASSERT_EQ(spawned, 0) << "could not start " << program;
    }

    void Send(const std::string& commands)
    {
        ASSERT_EQ(write(in_, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
    }

    // Sends "dump" and returns the dump, once the program has answered it:
    // the program then waits for its next command.
    std::string Dump()
    {
        Send("dump\n");
        std::string dump;
        // A read can stop anywhere, so the loop tests the end of everything collected. The length
        // check comes first because size() - 4 would wrap around on shorter text.
        for (int waited = 0; dump.size() < 4 || dump.compare(dump.size() - 4, 4, "end\n") != 0;) {
            struct pollfd p = {out_, POLLIN, 0};
            // waited grows by 100 each round, even if poll returns early, so about 300 rounds are
            // the limit.
            if (waited > 30000 || poll(&p, 1, 100) < 0) {
                ADD_FAILURE() << "no dump: " << dump;
                return dump;
            }
            waited += 100;
            char buf[4096];
            // read is called after poll has reported something, so it does not block. n is 0 after
            // a plain timeout, and the loop goes on; 0 together with a hang-up is the end of the
            // output.
            ssize_t n = (p.revents & (POLLIN | POLLHUP)) ? read(out_, buf, sizeof buf) : 0;
            if (n < 0 || (n == 0 && (p.revents & POLLHUP))) {
                ADD_FAILURE() << "the program ended: " << dump;
                return dump;
            }
            dump.append(buf, static_cast<size_t>(n));
        }
        return dump;
    }

    int Wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Cleared so that TearDown does not signal a process number the system may have given to
        // another process.
        pid_ = -1;
        return status;
    }

    std::string UserReg() const { return ReadFile(prefix_ + "/user.reg"); }

    // Serves as input and as search text, so it must be spelled just as the program writes it
    // back.
    static constexpr const char* kInstalledA =
        "[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\A\\\\a.exe\"\n";
    static constexpr const char* kNewKey = "[HKEY_CURRENT_USER\\Software\\Zev\\New]\n";
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};

TEST_F(OpenProgram, KeyDetectionCreatedIsInUserRegWhileTheDialogIsOpen)
{
    Start();
    std::string shown = Dump();
    EXPECT_NE(shown.find("\"○ A\\r\\n\\r\\n× New\\r\\n\""), std::string::npos) << shown;
    // The answered dump proves that detection is over, so the file can be read without a race; no
    // button has been pressed.
    EXPECT_NE(UserReg().find(kNewKey), std::string::npos) << "before anything is pressed: " << UserReg();

    Send("click 1\nwait\n");
    shown = Dump();
    EXPECT_NE(shown.find("\"アップデートを終了しました。\""), std::string::npos) << shown;
    EXPECT_EQ(ReadFile(Linux("A/a.dll")), "new");
    EXPECT_NE(UserReg().find(kNewKey), std::string::npos) << "after the run: " << UserReg();
    EXPECT_NE(UserReg().find(kInstalledA), std::string::npos) << UserReg();

    Send("click 2\n");
    int status = Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(prefix_ + "/err"), "");
}

// Ended from outside while its dialog is open, before anything is pressed.
class KilledOpenProgram : public OpenProgram, public ::testing::WithParamInterface<int> {};

TEST_P(KilledOpenProgram, LeavesTheKeyItCreated)
{
    Start();
    // Waits until the dialog is up; a signal sent earlier could arrive before the key was created.
    Dump();
    ASSERT_EQ(kill(pid_, GetParam()), 0);
    int status = Wait();
    // Accepts death by the signal as well as a non-zero exit, as a program may catch SIGTERM.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by the signal: " << status;
    EXPECT_NE(UserReg().find(kNewKey), std::string::npos) << UserReg();
    EXPECT_NE(UserReg().find(kInstalledA), std::string::npos) << UserReg();
}

// SIGKILL cannot be caught, so in that case nothing can be saved at the end: the key must be on
// disk already.
INSTANTIATE_TEST_SUITE_P(Signals, KilledOpenProgram, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Sigterm" : "Sigkill"); });

// A user.reg that cannot be written (here the disk is full: the new file may
// grow no larger than the old one): the key is not created, as on Windows,
// stderr says which file and why, and the file stays as it was.
TEST_F(Program, RegistryWriteThatFailsIsSaidAndTheFileIsKept)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.dll \"\"\r\nREG Software\\Zev\\New New \"\"\r\n");
    // The long value makes the old file, and so the limit, over 64 KiB. The limit holds for every
    // file the program writes, and this leaves room for its output and for a.dll.
    WriteUserReg("[HKEY_CURRENT_USER\\Software\\Zev\\A]\n\"ExecuteProgram\"=\"C:\\\\A\\\\a.exe\"\n\"Notes\"=\"" +
                 std::string(64 * 1024, 'n') + "\"\n");
    MakeDirs(Linux("A"));
    WriteFile(dir_ + "/a.dll", "new");
    const std::string before = ReadFile(prefix_ + "/user.reg");

    // The new text has one more key header than the old, so it passes the limit before it is
    // complete.
    Outcome o = RunProgram("dump\nclick 1\nwait\ndump\nclick 2\n", true, before.size());
    EXPECT_NE(o.out.find("\"○ A\\r\\n\\r\\n× New\\r\\n\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデート対象ソフトが 1 本インストールされています。\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"アップデートを終了しました。\""), std::string::npos) << o.out;
    EXPECT_EQ(ReadFile(Linux("A/a.dll")), "new");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "zevupdate: " + prefix_ + "/user.reg.tmp: " + strerror(EFBIG) +
                         "; the registry change is not saved, and user.reg is left as it was\n");
    EXPECT_EQ(ReadFile(prefix_ + "/user.reg"), before);
    EXPECT_FALSE(zevtest::Exists(prefix_ + "/user.reg.tmp"));
}

}  // namespace
