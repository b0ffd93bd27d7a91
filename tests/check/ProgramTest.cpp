// The zevcheck program as an author runs it: what it prints, its exit
// status, and bad input (no file, no UPDATE in a folder, a binary, a big
// file) that must end in a clear message, never a crash.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace {

using zevtest::ReadFile;
using zevtest::Sjis;
using zevtest::WriteFile;

struct Outcome {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out, err;
    long maxRssKb = 0;
};

class Program : public zevtest::PrefixTest {
protected:
    Outcome Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), ZEVCHECK);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::string outPath = prefix_ + "/out.txt", errPath = prefix_ + "/err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome o;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return o;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        struct rusage usage = {};
        wait4(pid, &status, 0, &usage);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = ReadFile(outPath);
        o.err = ReadFile(errPath);
        o.maxRssKb = usage.ru_maxrss;
        return o;
    }

    std::string Folder(const std::string& name)
    {
        std::string dir = DriveC() + "/" + name;
        MakeDirs(dir);
        return dir;
    }

    static std::string LastLine(const std::string& text)
    {
        size_t end = text.find_last_not_of('\n');
        if (end == std::string::npos)
            return "";
        size_t start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1,
                           end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
};

TEST_F(Program, FindingsInCompilerFormAndUtf8)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/UPDATE", Sjis("REG Software\\Zev\\App \"アプリ\" \"\"\r\nCPY a b\r\n"
                                    "SHORTCUT app.exe \"\" \"アプリ: 新\"\r\n"));
    Outcome o = Run({dir + "/UPDATE"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, dir +
                         "/UPDATE:2: warning: unknown keyword \"CPY\": the updater ignores the line "
                         "(did you mean CP?) [unknown-keyword]\n" +
                         dir +
                         "/UPDATE:3: error: the shortcut name \"アプリ: 新\" holds ':', which Windows refuses "
                         "in file names: the run fails here [shortcut-name]\n" +
                         dir +
                         "/UPDATE: 3 lines, 1 targets, 1 operations (RM 0, MKDIR 0, CP 0, SHORTCUT 1); "
                         "1 errors, 1 warnings\n");
    EXPECT_EQ(o.err, "");
}

struct StatusCase {
    const char* title;
    std::string script;
    std::vector<std::string> options;
    int status;
};

class ExitStatus : public Program, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, Documented)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/UPDATE", GetParam().script);
    WriteFile(dir + "/app.exe", "x");
    std::vector<std::string> args = GetParam().options;
    args.push_back(dir);  // the folder that holds UPDATE
    Outcome o = Run(args);
    EXPECT_EQ(o.status, GetParam().status) << o.out << o.err;
}

const std::string kClean = "REG K App \"\"\r\nCP app.exe \"\"\r\n";
const std::string kWarning = "REG K App \"\"\r\nCP app.exe \"\" extra\r\n";
const std::string kError = "REG K App \"\"\r\nCP none.exe \"\"\r\n";
const std::string kIgnoredReg = kClean + std::string("REG K2 B \0\r\nRM *.dll\r\n", 22);

INSTANTIATE_TEST_SUITE_P(
    Statuses, ExitStatus,
    ::testing::Values(StatusCase{"clean", kClean, {}, 0}, StatusCase{"clean_strict", kClean, {"--strict"}, 0},
                      StatusCase{"warnings", kWarning, {}, 0}, StatusCase{"warnings_strict", kWarning, {"--strict"}, 1},
                      StatusCase{"errors", kError, {}, 2}, StatusCase{"errors_strict", kError, {"--strict"}, 2},
                      StatusCase{"ignored_reg_line", kIgnoredReg, {}, 2},
                      StatusCase{"unknown_option", kClean, {"--bogus"}, 64}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.title); });

TEST_F(Program, HelpVersionAndUsage)
{
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: zevcheck"), std::string::npos);
    EXPECT_NE(help.out.find("64 usage"), std::string::npos);

    Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zevcheck ", 0), 0u) << version.out;

    Outcome two = Run({"a", "b"});
    EXPECT_EQ(two.status, 64);
    EXPECT_NE(two.err.find("usage:"), std::string::npos);
    EXPECT_EQ(Run({"--install-dir"}).status, 64) << "an option without its value";
}

TEST_F(Program, MissingInputIsAClearMessage)
{
    std::string empty = Folder("empty");
    Outcome missing = Run({empty + "/nothing"});
    EXPECT_EQ(missing.status, 66);
    EXPECT_EQ(missing.err, "zevcheck: " + empty + "/nothing: no such file or folder\n");

    Outcome noUpdate = Run({empty});
    EXPECT_EQ(noUpdate.status, 66);
    EXPECT_EQ(noUpdate.err, "zevcheck: " + empty + ": the folder holds no UPDATE file\n");
    EXPECT_EQ(noUpdate.out, "");

    // A device would be read for ever.
    Outcome device = Run({"/dev/zero"});
    EXPECT_EQ(device.status, 66);
    EXPECT_EQ(device.err, "zevcheck: /dev/zero is not a plain file\n");
}

TEST_F(Program, MaxPathAgainstTheInstallDirGiven)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/UPDATE", "REG K App \"\"\r\nMKDIR " + std::string(150, 'a') + "\r\n");
    EXPECT_EQ(Run({dir}).status, 0);  // 64 + 150 bytes fit
    Outcome o = Run({"--install-dir", "C:\\" + std::string(120, 'd'), dir});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.out.find("install folder given (124 bytes)"), std::string::npos) << o.out;
}

// A program file is no script: it gets findings, not a crash.
TEST_F(Program, BinaryFileGetsFindings)
{
    std::string dir = Folder("u");
    std::filesystem::copy_file(ZEVCHECK, dir + "/UPDATE");
    Outcome o = Run({dir});
    EXPECT_EQ(o.status, 0) << o.err;  // warnings only: nothing in it would run
    EXPECT_NE(o.out.find("[nul-byte]"), std::string::npos);
    EXPECT_NE(LastLine(o.out).find(" 0 targets"), std::string::npos) << LastLine(o.out);
}

// The file is streamed: a script many times larger than the first does not
// take more memory. (A growth check, not a timing.)
TEST_F(Program, BigFileInBoundedMemory)
{
    std::string dir = Folder("u");
    // Blocks of two RM lines and a 64 KB line the updater ignores.
    auto write = [&](const std::string& path, int blocks) {
        std::ofstream f(path, std::ios::binary);
        f << "REG K App \"\"\r\n";
        std::string line = "RM " + std::string(60, 'x') + "\r\n";
        std::string longLine(64 << 10, 'y');
        for (int n = 0; n < blocks; n++)
            f << line << line << longLine << "\r\n";
    };
    write(dir + "/small", 16);  // 1 MB
    write(dir + "/big", 512);   // 32 MB
    Outcome small = Run({dir + "/small"});
    Outcome big = Run({dir + "/big"});
    EXPECT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(big.status, 0) << big.err;
    EXPECT_NE(LastLine(big.out).find(" 1 targets, 1024 operations"), std::string::npos) << LastLine(big.out);
    EXPECT_NE(big.out.find("412 more findings of class line-too-long not shown"), std::string::npos);
    EXPECT_LT(big.maxRssKb - small.maxRssKb, 8 * 1024)
        << "small " << small.maxRssKb << " KB, big " << big.maxRssKb << " KB";
}

}  // namespace
