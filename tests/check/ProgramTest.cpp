// The zevcheck program as an author runs it: what it prints, its exit
// status, and bad input (no file, no UPDATE in a folder, a binary, a big
// file) that must end in a clear message, never a crash.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/Codes.h"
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
    // The caret stands under the ':' after three double-byte characters.
    EXPECT_EQ(o.out, dir +
                         "/UPDATE:2:1: error: unknown keyword \"CPY\": the updater ignores the line "
                         "(did you mean CP?); comments begin with ;, # or // [unknown-keyword]\n"
                         "    2 | CPY a b\n"
                         "      | ^\n" +
                         dir +
                         "/UPDATE:3:28: error: the shortcut name \"アプリ: 新\" holds ':', which Windows refuses "
                         "in file names: the run fails here [shortcut-name]\n"
                         "    3 | SHORTCUT app.exe \"\" \"アプリ: 新\"\n"
                         "      |                            ^\n" +
                         dir +
                         "/UPDATE: 3 lines, 1 targets, 1 operations (RM 0, MKDIR 0, CP 0, SHORTCUT 1); "
                         "2 errors, 0 warnings\n");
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

    EXPECT_EQ(Run({"--install-dir"}).status, 64) << "an option without its value";
    EXPECT_EQ(Run({"--format=xml"}).status, 64);
    EXPECT_EQ(Run({"--color=sometimes"}).status, 64);
    EXPECT_EQ(Run({"--format=json", "--plan"}).status, 64) << "the plan prints in the gcc form only";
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
    EXPECT_EQ(o.status, 2) << o.err;  // lines the updater ignores are errors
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
    EXPECT_EQ(small.status, 2) << small.err;  // the long lines are ignored: errors
    EXPECT_EQ(big.status, 2) << big.err;
    EXPECT_NE(LastLine(big.out).find(" 1 targets, 1024 operations"), std::string::npos) << LastLine(big.out);
    EXPECT_NE(big.out.find("412 more findings of class line-too-long not shown"), std::string::npos);
    EXPECT_LT(big.maxRssKb - small.maxRssKb, 8 * 1024)
        << "small " << small.maxRssKb << " KB, big " << big.maxRssKb << " KB";
}

}  // namespace

namespace {

const std::string kTwoMistakes = "REG K App \"\"\r\nRM backup/*.bak\r\nCP app.exe sub\r\n";

// Several scripts in one run, a folder among them: each is checked and
// summed up; the worst status counts, and a missing one is named.
TEST_F(Program, SeveralScriptsAndTheWorstStatus)
{
    std::string clean = Folder("clean"), bad = Folder("bad");
    WriteFile(clean + "/UPDATE", kClean);
    WriteFile(clean + "/app.exe", "x");
    WriteFile(bad + "/UPDATE", kTwoMistakes);
    WriteFile(bad + "/app.exe", "x");

    Outcome both = Run({clean, bad + "/UPDATE"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.out.find(clean + "/UPDATE: 2 lines, 1 targets"), std::string::npos) << both.out;
    EXPECT_NE(both.out.find(bad + "/UPDATE:2:10: error:"), std::string::npos) << both.out;
    EXPECT_NE(both.out.find(bad + "/UPDATE: 3 lines, 1 targets"), std::string::npos) << both.out;

    Outcome missing = Run({bad, clean + "/nothing"});
    EXPECT_EQ(missing.status, 66) << "an unreadable script is worse than errors";
    EXPECT_EQ(missing.err, "zevcheck: " + clean + "/nothing: no such file or folder\n");
    EXPECT_NE(missing.out.find(bad + "/UPDATE: 3 lines"), std::string::npos) << "the others are still checked";
}

// "-" reads standard input; CP sources are then looked up in the current folder.
TEST_F(Program, StandardInput)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/app.exe", "x");
    WriteFile(dir + "/script.txt", kTwoMistakes);
    std::string command = "cd '" + dir + "' && '" + ZEVCHECK + "' - < script.txt > out.txt; echo $? > status.txt";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir + "/status.txt"), "2\n");
    std::string out = ReadFile(dir + "/out.txt");
    EXPECT_EQ(out.rfind("<stdin>:2:10: error:", 0), 0u) << out;
    EXPECT_NE(out.find("<stdin>:3:12: warning: the destination \"sub\""), std::string::npos) << out;
    EXPECT_EQ(out.find("[no-source]"), std::string::npos) << "app.exe is in the current folder: " << out;
    EXPECT_NE(out.find("<stdin>: 3 lines, 1 targets"), std::string::npos) << out;
}

// Colour only when asked or on a terminal; NO_COLOR and a file turn it off.
TEST_F(Program, ColourOnlyWhenWanted)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/UPDATE", kTwoMistakes);
    WriteFile(dir + "/app.exe", "x");
    Outcome plain = Run({dir});
    EXPECT_EQ(plain.out.find('\033'), std::string::npos) << "not a terminal";
    Outcome always = Run({"--color=always", dir});
    EXPECT_NE(always.out.find("\033[1;31merror:\033[0m"), std::string::npos) << always.out;
    EXPECT_NE(always.out.find("\033[1;35mwarning:\033[0m"), std::string::npos) << always.out;

    // On a terminal (script(1) gives one), unless NO_COLOR is set.
    if (system("command -v script > /dev/null") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    auto onTerminal = [&](const std::string& env) {
        std::string command =
            "cd '" + dir + "' && " + env + " script -qec \"'" + ZEVCHECK + "' UPDATE\" /dev/null > tty.txt 2>&1";
        EXPECT_EQ(system(command.c_str()), 512) << "exit status 2 through script";
        return ReadFile(dir + "/tty.txt");
    };
    EXPECT_NE(onTerminal("env -u NO_COLOR TERM=xterm").find("\033[1;31merror:"), std::string::npos);
    EXPECT_EQ(onTerminal("NO_COLOR=1 TERM=xterm").find('\033'), std::string::npos);
}

// --explain CODE has a text for every code: its meaning, why, a wrong and a
// right line. Without a code it still prints the plan, as --plan does.
TEST_F(Program, ExplainEveryCode)
{
    for (int i = 0; i < kFindingCodeCount; i++) {
        const FindingCode& code = kFindingCodes[i];
        Outcome o = Run({"--explain", code.m_id});
        EXPECT_EQ(o.status, 0) << code.m_id;
        EXPECT_EQ(o.out.rfind(std::string(code.m_id) + " (" + code.m_severities + ")\n", 0), 0u) << o.out;
        for (const char* part : {code.m_meaning, code.m_why, "\nWrong:\n    ", "\nRight:\n    "})
            EXPECT_NE(o.out.find(part), std::string::npos) << code.m_id << " lacks " << part;
        EXPECT_GT(strlen(code.m_meaning), 10u) << code.m_id;
        EXPECT_STRNE(code.m_wrong, code.m_right) << code.m_id;
        EXPECT_EQ(Run({std::string("--explain=") + code.m_id}).out, o.out);
    }
    Outcome unknown = Run({"--explain", "no-such-code"});
    EXPECT_EQ(unknown.status, 64);
    EXPECT_NE(unknown.err.find("no code no-such-code"), std::string::npos) << unknown.err;

    std::string dir = Folder("u");
    WriteFile(dir + "/UPDATE", kClean);
    WriteFile(dir + "/app.exe", "x");
    Outcome plan = Run({"--plan", dir});
    EXPECT_NE(plan.out.find("/UPDATE:2:   CP \"app.exe\" to \"\" (1 file)\n"), std::string::npos) << plan.out;
    EXPECT_EQ(Run({"--explain", dir}).out, plan.out);
}

}  // namespace

namespace {

class Formats : public Program {
protected:
    // The status of validate.py over a document; skips the test without it,
    // except in CI, where a missing validator is a missing install step.
    // Debian's python runs it: python3-jsonschema is installed for that one,
    // and a python3 earlier on the PATH (pyenv, a venv) may lack it.
    int Validate(const std::string& schema, const std::string& document)
    {
        std::string command = "/usr/bin/python3 '" + std::string(ZEV_SOURCE_DIR) +
                              "/tests/check/schemas/validate.py' '" + schema + "' '" + document + "' 2> '" + prefix_ +
                              "/validate.txt'";
        int status = system(command.c_str());
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (status != 0 && (status != 77 || getenv("CI") != NULL))
            ADD_FAILURE() << ReadFile(prefix_ + "/validate.txt");
        return status;
    }

    // validate-sarif.sh over a log: 0 valid, 77 without a validator (the
    // script fails instead in CI), else the findings are a failure.
    int ValidateSarif(const std::string& log)
    {
        std::string path = prefix_ + "/log" + std::to_string(++logs_) + ".sarif";
        WriteFile(path, log);
        std::string command = "'" + std::string(ZEV_SOURCE_DIR) + "/tests/check/schemas/validate-sarif.sh' '" + path +
                              "' > '" + prefix_ + "/validate-sarif.txt' 2>&1";
        int status = system(command.c_str());
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (status != 0 && status != 77)
            ADD_FAILURE() << ReadFile(prefix_ + "/validate-sarif.txt");
        return status;
    }

    static std::string JsonQuoted(const std::string& text) { return "\"" + text + "\""; }

    int logs_ = 0;

    // Two scripts: one clean, one with findings whose messages hold quotes,
    // backslashes, Japanese and a control character.
    std::vector<std::string> Scripts()
    {
        std::string clean = Folder("clean"), bad = Folder("bad");
        WriteFile(clean + "/UPDATE", kClean);
        WriteFile(clean + "/app.exe", "x");
        WriteFile(bad + "/UPDATE", Sjis("REG K \"アプリ\" \"\"\r\nSHORTCUT アプリ/app.exe \"\" \"ア:\x01\"\r\n") +
                                       std::string("RM a\0b\r\nCP app.exe sub\r\n", 24));
        return {clean, bad};
    }
};

TEST_F(Formats, JsonHasItsDocumentedShape)
{
    std::vector<std::string> dirs = Scripts();
    Outcome o = Run({"--format=json", dirs[0], dirs[1]});
    EXPECT_EQ(o.status, 2);
    WriteFile(prefix_ + "/out.json", o.out);
    if (Validate(std::string(ZEV_SOURCE_DIR) + "/docs/zevcheck-json.schema.json", prefix_ + "/out.json") == 77)
        GTEST_SKIP() << "python3-jsonschema is not installed";
    // The slash stands after three double-byte characters: byte 16.
    EXPECT_NE(o.out.find("{\"file\": \"" + dirs[1] +
                         "/UPDATE\", \"line\": 2, \"column\": 16, \"severity\": \"error\", \"code\": "
                         "\"slash-separator\", \"message\": \"the program \\\"アプリ/app.exe\\\" uses '/' between "
                         "folders: the updater splits paths only at '\\\\'"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"line\": 3, \"column\": 5, \"severity\": \"error\", \"code\": \"nul-byte\""),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("{\"file\": \"" + dirs[0] +
                         "/UPDATE\", \"lines\": 2, \"targets\": 1, \"operations\": {\"RM\": 0, \"MKDIR\": 0, "
                         "\"CP\": 1, \"SHORTCUT\": 0}, \"errors\": 0, \"warnings\": 0, \"notShown\": 0}"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"errors\": 4,\n  \"warnings\": 1\n}\n"), std::string::npos) << o.out;

    // A clean run is a valid document too.
    Outcome clean = Run({"--format=json", dirs[0]});
    EXPECT_EQ(clean.status, 0);
    WriteFile(prefix_ + "/clean.json", clean.out);
    EXPECT_EQ(Validate(std::string(ZEV_SOURCE_DIR) + "/docs/zevcheck-json.schema.json", prefix_ + "/clean.json"), 0);
}

// Every SARIF log a test makes passes the schema and the SARIF multitool's
// rules, its own and GitHub's, without an error or a warning.
TEST_F(Formats, SarifValidatesAgainstTheSchemaAndTheMultitool)
{
    std::vector<std::string> dirs = Scripts();
    Outcome o = Run({"--format=sarif", "--base-dir", prefix_, dirs[0], dirs[1]});
    EXPECT_EQ(o.status, 2);
    if (ValidateSarif(o.out) == 77)
        GTEST_SKIP() << "a SARIF validator is not installed";
    // Columns in characters: the slash is the 13th character of line 2.
    EXPECT_NE(o.out.find("{\"ruleId\": \"slash-separator\", \"ruleIndex\": " +
                         std::to_string(FindFindingCode("slash-separator") - kFindingCodes) + ", \"level\": \"error\""),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"columnKind\": \"unicodeCodePoints\""), std::string::npos);
    EXPECT_NE(o.out.find("\"informationUri\": \"file:///"), std::string::npos) << o.out;

    Outcome clean = Run({"--format=sarif", dirs[0]});
    EXPECT_EQ(ValidateSarif(clean.out), 0);
    EXPECT_NE(clean.out.find("\"results\": [],"), std::string::npos) << clean.out;
}

// Scripts are named relative to the base folder, SRCROOT: the current one,
// or the one --base-dir names; a script given by its absolute path too, and
// one outside the base by "..".
TEST_F(Formats, SarifNamesScriptsRelativeToTheBase)
{
    std::vector<std::string> dirs = Scripts();  // DriveC()/clean, DriveC()/bad
    std::string out = prefix_ + "/sarif.txt";
    std::string command =
        "cd '" + DriveC() + "' && '" + ZEVCHECK + "' --format=sarif bad '" + dirs[1] + "/UPDATE' > '" + out + "'";
    EXPECT_EQ(system(command.c_str()), 2 << 8);
    std::string inCurrent = ReadFile(out);
    EXPECT_NE(inCurrent.find("\"originalUriBaseIds\": {\"SRCROOT\": {\"uri\": \"file://" + DriveC() + "/\"}}"),
              std::string::npos)
        << inCurrent;
    EXPECT_NE(inCurrent.find("{\"artifactLocation\": {\"uri\": \"bad/UPDATE\", \"uriBaseId\": \"SRCROOT\"}, "
                             "\"region\": {\"startLine\": 2, \"startColumn\": 13}}"),
              std::string::npos)
        << inCurrent;
    EXPECT_EQ(inCurrent.find("\"uri\": \"/"), std::string::npos) << "no absolute path as a URI: " << inCurrent;
    EXPECT_EQ(inCurrent.find("\"uri\": \"file:///" + DriveC().substr(1) + "/bad"), std::string::npos);

    Outcome given = Run({"--format=sarif", "--base-dir", dirs[0], dirs[1] + "/"});
    EXPECT_NE(given.out.find("\"uri\": \"file://" + dirs[0] + "/\""), std::string::npos) << given.out;
    EXPECT_NE(given.out.find("{\"uri\": \"../bad/UPDATE\", \"uriBaseId\": \"SRCROOT\"}"), std::string::npos)
        << given.out;
    if (ValidateSarif(inCurrent) == 77)
        GTEST_SKIP() << "a SARIF validator is not installed";
    EXPECT_EQ(ValidateSarif(given.out), 0);
}

// A script that cannot be read makes the run unsuccessful, with a
// notification that names it; the JSON lists it among the files with its
// error. The other scripts are still checked.
TEST_F(Formats, UnreadableScriptIsNamedInSarifAndJson)
{
    std::vector<std::string> dirs = Scripts();
    std::string missing = dirs[0] + "/nothing";
    Outcome sarif = Run({"--format=sarif", "--base-dir", dirs[0], missing, dirs[1]});
    EXPECT_EQ(sarif.status, 66);
    EXPECT_NE(sarif.out.find("\"invocations\": [{\"executionSuccessful\": false, \"toolExecutionNotifications\": [\n"
                             "      {\"level\": \"error\", \"message\": {\"text\": \"" +
                             missing +
                             ": no such file or folder\"}, \"locations\": [{\"physicalLocation\": "
                             "{\"artifactLocation\": {\"uri\": \"nothing\", \"uriBaseId\": \"SRCROOT\"}}}]}"),
              std::string::npos)
        << sarif.out;
    EXPECT_NE(sarif.out.find("\"ruleId\": \"slash-separator\""), std::string::npos) << "the other script is checked";

    Outcome json = Run({"--format=json", missing, dirs[0] + "/", dirs[1]});
    EXPECT_EQ(json.status, 66);
    EXPECT_NE(json.out.find("\"files\": [\n    {\"file\": " + JsonQuoted(missing) +
                            ", \"error\": \"no such file or folder\"},\n    {\"file\": " +
                            JsonQuoted(dirs[0] + "/UPDATE") + ", \"lines\": 2,"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"file\": " + JsonQuoted(dirs[1] + "/UPDATE") + ", \"lines\": 4,"), std::string::npos)
        << json.out;
    WriteFile(prefix_ + "/unreadable.json", json.out);
    int status =
        Validate(std::string(ZEV_SOURCE_DIR) + "/docs/zevcheck-json.schema.json", prefix_ + "/unreadable.json");
    if (status == 77 || ValidateSarif(sarif.out) == 77)
        GTEST_SKIP() << "a validator is not installed";
    EXPECT_EQ(status, 0);
}

// A finding keeps its fingerprint when lines come before it; two alike
// findings on two alike lines still have fingerprints of their own.
TEST_F(Formats, SarifFingerprintsFollowTheLine)
{
    std::string dir = Folder("u");
    WriteFile(dir + "/app.exe", "x");
    auto fingerprints = [&](const std::string& script) {
        WriteFile(dir + "/UPDATE", script);
        std::string out = Run({"--format=sarif", dir}).out;
        ValidateSarif(out);  // a log that does not pass fails the test there
        std::vector<std::string> found;
        const std::string key = "\"zevcheckFinding/v1\": \"";
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
            found.push_back(out.substr(at + key.size(), 16));
        return found;
    };
    std::vector<std::string> before = fingerprints("REG K App \"\"\r\nRM a/b\r\nRM a/b\r\n");
    std::vector<std::string> after =
        fingerprints("REG K App \"\"\r\nCP app.exe \"\"\r\n; a comment\r\nRM a/b\r\nRM a/b\r\n");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[0], before[1]);
    EXPECT_EQ(after, before);
}

}  // namespace
