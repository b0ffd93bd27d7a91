// zevtry on update folders written by hand: what it shows of a run, and that
// it reads, never writes, the folders it is given.
#include "gen/GenFixture.h"

namespace zevtest {
namespace {

struct FailingRun {
    const char* m_name;
    const char* m_script;  // UTF-8; converted to code page 932
    const char* m_failedAt;
};

const FailingRun kFailingRuns[] = {
    {"a copy without its source",
     "REG Software\\Zev\\App App Tool\r\nRM *.bak\r\nCP files\\app.exe \"\"\r\nCP files\\gone.dll \"\"\r\n"
     "CP files\\app.exe copy_\r\n",
     "result: failed at: C:\\Update\\files\\gone.dll をコピー"},
    {"a folder without its parent",
     "REG Software\\Zev\\App App Tool\r\nMKDIR プラグイン\\深い\r\nCP files\\app.exe \"\"\r\n",
     "result: failed at: ディレクトリ C:\\Program Files\\App\\プラグイン\\深い"},
};

void PrintTo(const FailingRun& value, std::ostream* os)
{
    *os << value.m_name;
}

class FailingRunTest : public GenTryTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(FailingRunTest, ReportsTheFailingStepAndLeavesItsInputsAlone)
{
    const FailingRun& failing = GetParam();
    std::string oldTree = MakeTree("old", {{"app.exe", "v1", true}, {"a.bak", "b"}, {"sub/"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", Sjis(failing.m_script));
    auto oldBefore = Snapshot(oldTree);
    auto updateBefore = Snapshot(update);

    ProgramResult run = Run(ZEVTRY, {update, oldTree});
    EXPECT_EQ(run.m_status, 1) << run.m_out << run.m_err;
    EXPECT_NE(run.m_out.find(failing.m_failedAt), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("status: アップデートに失敗しました。"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("→ 失敗"), std::string::npos) << run.m_out;
    EXPECT_EQ(Snapshot(oldTree), oldBefore);
    EXPECT_EQ(Snapshot(update), updateBefore);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FailingRunTest, ::testing::ValuesIn(kFailingRuns),
                         [](const ::testing::TestParamInfo<FailingRun>& info) {
                             std::string name = info.param.m_name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The work done before the failure shows in the difference.
TEST_F(GenTryTest, TheDifferenceHoldsWhatRanBeforeAFailure)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"a.bak", "b"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nRM *.bak\r\nCP files\\app.exe \"\"\r\nCP files\\x \"\"\r\n");
    ProgramResult run = Run(ZEVTRY, {update, oldTree});
    EXPECT_EQ(run.m_status, 1);
    EXPECT_NE(run.m_out.find("changes:\n  ~ file app.exe\n  - file a.bak\n"), std::string::npos) << run.m_out;
}

TEST_F(GenTryTest, ShortcutsAndRegistryKeysShowInTheDifference)
{
    std::string oldTree = MakeTree("old", {{"tool.exe", "v1"}, {"other.exe", "o"}});
    std::string update = MakeTree("update", {{"files/tool.exe", "v2"}, {"zevupdate", "the program"}});
    WriteFile(update + "/UPDATE", Sjis("REG Software\\Zev\\Tool ツール Tool\r\n"
                                       "CP files\\tool.exe \"\"\r\n"
                                       "SHORTCUT tool.exe \"--fresh\" \"ツール 2\"\r\n"
                                       "REG Software\\Zev\\Elsewhere Other Other\r\n"
                                       "CP files\\nothing \"\"\r\n"));
    auto oldBefore = Snapshot(oldTree);
    auto updateBefore = Snapshot(update);

    ProgramResult run = Run(ZEVTRY, {update, oldTree});
    EXPECT_EQ(run.m_status, 0) << run.m_out << run.m_err;
    // The program is the shortcut's target.
    EXPECT_NE(run.m_out.find("installed: HKEY_CURRENT_USER\\Software\\Zev\\Tool ExecuteProgram = "
                             "C:\\Program Files\\App\\tool.exe\n"),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("result: succeeded"), std::string::npos);
    // The shortcut's log line comes after the last refresh of the log box.
    EXPECT_NE(run.m_out.find("  (in the log, not shown before the run ended:)\n  ショートカット ツール 2 を作成\n"),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("  ~ file tool.exe\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  + shortcut ツール 2.LNK\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  + registry key HKEY_CURRENT_USER\\Software\\Zev\\Tool (set up by zevtry)\n"),
              std::string::npos)
        << run.m_out;
    // Detection creates the key of a program that is not installed.
    EXPECT_NE(run.m_out.find("  + registry key HKEY_CURRENT_USER\\Software\\Zev\\Elsewhere\n"), std::string::npos)
        << run.m_out;
    EXPECT_EQ(Snapshot(oldTree), oldBefore);
    EXPECT_EQ(Snapshot(update), updateBefore);
}

TEST_F(GenTryTest, ExpectNamesEveryDifference)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"a.bak", "b"}, {"Doc.txt", "d"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nCP files\\app.exe \"\"\r\n");
    std::string expected = MakeTree("new", {{"app.exe", "v3"}, {"DOC.txt", "d"}, {"lib/"}});

    ProgramResult run = Run(ZEVTRY, {"--expect", expected, update, oldTree});
    EXPECT_EQ(run.m_status, 3) << run.m_out << run.m_err;
    EXPECT_NE(run.m_out.find("in 4 places:\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  other content: file app.exe\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  unexpected file a.bak\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  file Doc.txt is named DOC.txt there\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  missing folder lib\n"), std::string::npos) << run.m_out;
}

struct Unusable {
    const char* m_name;
    std::vector<std::string> m_extra;
    const char* m_script;
    const char* m_message;
};

const Unusable kUnusable[] = {
    {"no REG line", {}, "CP files\\app.exe \"\"\r\n", "the script names no program"},
    {"no program to guess", {}, "REG K\\A A A\r\n", "which file is the program? Give --exe NAME"},
    {"an unknown option", {"--frobnicate"}, "REG K\\A A A\r\n", "unknown option"},
};

TEST_F(GenTryTest, WhatCannotBeTriedIsAUsageError)
{
    std::string oldTree = MakeTree("old", {{"a.exe", "1"}, {"b.exe", "2"}});
    for (const Unusable& unusable : kUnusable) {
        SCOPED_TRACE(unusable.m_name);
        std::string update = MakeTree("update", {});
        WriteFile(update + "/UPDATE", unusable.m_script);
        std::vector<std::string> args = unusable.m_extra;
        args.push_back(update);
        args.push_back(oldTree);
        ProgramResult run = Run(ZEVTRY, args);
        EXPECT_EQ(run.m_status, 2);
        EXPECT_NE(run.m_err.find(unusable.m_message), std::string::npos) << run.m_err;
    }
}

}  // namespace
}  // namespace zevtest
