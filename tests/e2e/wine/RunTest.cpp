// Update runs through the real program: what lands on disk, in the Start menu
// and in the log, and how a failure ends a run.
#include "Scenario.h"

#include "support/LnkInfo.h"
#include "support/TestSupport.h"

#include <filesystem>

namespace zevtest {
namespace {

bool IsReadOnly(const std::string& hexAttributes)
{
    return hexAttributes != "none" && hexAttributes != "(none)" && (std::stoul(hexAttributes, nullptr, 16) & 1) != 0;
}

class RunTest : public WineScenario {};

TEST_F(RunTest, RemoveMakeCopyWithWildcardsAndShortcut)
{
    NewApp("Software\\E2E\\RunTool");
    WriteUpdate({"REG Software\\E2E\\RunTool \"Run Tool\" \"e2e run\"", "RM *.bak", "MKDIR plugins",
                 "CP files\\plugins\\*.dll plugins\\", "CP files\\tool.exe \"\"",
                 "SHORTCUT tool.exe \"--start now\" \"ランツール\""});
    WriteC(app_ + "tool.exe", "old");
    WriteC(app_ + "a.bak", "a");
    WriteC(app_ + "b.bak", "b");
    WriteC(app_ + "keep.txt", "keep");
    WriteC(u() + "files\\tool.exe", "new");
    WriteC(u() + "files\\plugins\\one.dll", "one");
    WriteC(u() + "files\\plugins\\two.dll", "two");
    WriteC(u() + "files\\plugins\\notes.txt", "text");
    std::string lnk = ProgramsFolder() + "/ランツール.LNK";
    std::filesystem::remove(lnk);

    AutomateResult r =
        Automate(Join(Register(), {"start", updater_,   "wait", "ZEV update", "click",   "1",   "waittext",
                                   "1002",  RunEnded(), "text", "1001",       "enabled", "1",   "enabled",
                                   "2",     "enabled",  "1003", "click",      "2",       "exit"}));
    EXPECT_TEXT(r.Last("text 1002"), kStatusDone);
    // As shown: the MKDIR result and the SHORTCUT line follow no refresh of their own.
    EXPECT_TEXT(r.Last("text 1001"), "アップデートの開始\r\n\r\n<< Run Tool >>\r\n" + app_ + "a.bak を削除\r\n" + app_ +
                                         "b.bak を削除\r\nディレクトリ " + app_ + "plugins を作成\r\n" + u() +
                                         "files\\plugins\\one.dll を " + app_ + "plugins\\one.dll としてコピー\r\n" +
                                         u() + "files\\plugins\\two.dll を " + app_ +
                                         "plugins\\two.dll としてコピー\r\n" + u() + "files\\tool.exe を " + app_ +
                                         "tool.exe としてコピー\r\n");
    EXPECT_EQ(r.Last("enabled 1"), "0") << "the run button after a success";
    EXPECT_EQ(r.Last("enabled 2"), "1");
    EXPECT_EQ(r.Last("enabled 1003"), "0");
    EXPECT_EQ(r.Last("exit"), "0");

    EXPECT_FALSE(ExistsC(app_ + "a.bak"));
    EXPECT_FALSE(ExistsC(app_ + "b.bak"));
    EXPECT_EQ(ReadC(app_ + "keep.txt"), "keep");
    EXPECT_EQ(ReadC(app_ + "plugins\\one.dll"), "one");
    EXPECT_EQ(ReadC(app_ + "plugins\\two.dll"), "two");
    EXPECT_FALSE(ExistsC(app_ + "plugins\\notes.txt"));
    EXPECT_EQ(ReadC(app_ + "tool.exe"), "new");

    LnkInfoResult link = RunLnkInfo(lnk);
    ASSERT_EQ(link.exitStatus, 0) << lnk << ": " << link.output;
    EXPECT_EQ(LnkInfoField(link.output, "Local path"), app_ + "tool.exe");
    EXPECT_EQ(LnkInfoField(link.output, "Command line arguments"), "--start now");
}

// The first run stops at the missing source; once it is there, the run button
// runs everything again from the first operation.
TEST_F(RunTest, FailedRunStopsAndRunsAgainOnceTheCauseIsGone)
{
    NewApp("Software\\E2E\\FailTool");
    WriteUpdate({"REG Software\\E2E\\FailTool \"Fail Tool\" \"e2e fail\"", "CP files\\tool.exe \"\"",
                 "CP files\\missing.dll \"\"", "CP files\\tool.exe copy2.exe"});
    WriteC(app_ + "tool.exe", "old");
    WriteC(u() + "files\\tool.exe", "new");
    std::string hold = wine_.Temp() + "/hold-fail";
    WineSession::Background automate;
    wine_.AutomateInBackground(
        Join(Register(), {"start", updater_, "wait", "ZEV update", "click", "1", "waittext", "1002", RunEnded(), "text",
                          "1001", "enabled", "1", "enabled", "2",
                          // The click is posted: until the second run starts, the
                          // status still shows the first one's end. Wait for success.
                          "hold", wine_.WindowsPathOf(hold), "click", "1", "waittext", "1002", Hex(kStatusDone), "text",
                          "1001", "enabled", "1", "click", "2", "exit"}),
        &automate);
    if (WaitForLine(hold, 120 * wine_.Slowness()) != "(none)") {
        EXPECT_EQ(ReadC(app_ + "tool.exe"), "new") << "the copy before the failure is done";
        EXPECT_FALSE(ExistsC(app_ + "copy2.exetool.exe")) << "nothing after the failure";
        WriteC(u() + "files\\missing.dll", "dll");
        std::filesystem::remove(hold);
    }
    AutomateResult r = automate.Finish();
    ASSERT_EQ(r.exitStatus, 0) << r.Errors() << "\n" << r.output;

    EXPECT_TEXT(r.First("text 1002"), kStatusFailed);
    EXPECT_TEXT(r.First("text 1001"), "アップデートの開始\r\n\r\n<< Fail Tool >>\r\n" + u() + "files\\tool.exe を " +
                                          app_ + "tool.exe としてコピー\r\n" + u() +
                                          "files\\missing.dll をコピー\r\n→ 失敗");
    EXPECT_EQ(r.First("enabled 1"), "1") << "the run button after a failure";
    EXPECT_EQ(r.First("enabled 2"), "1");

    EXPECT_TEXT(r.Last("text 1002"), kStatusDone);
    EXPECT_TEXT(r.Last("text 1001"), "アップデートの開始\r\n\r\n<< Fail Tool >>\r\n" + u() + "files\\tool.exe を " +
                                         app_ + "tool.exe としてコピー\r\n" + u() + "files\\missing.dll を " + app_ +
                                         "missing.dll としてコピー\r\n" + u() + "files\\tool.exe を " + app_ +
                                         "copy2.exetool.exe としてコピー\r\n");
    EXPECT_EQ(r.Last("enabled 1"), "0");
    EXPECT_EQ(ReadC(app_ + "missing.dll"), "dll");
    EXPECT_EQ(ReadC(app_ + "copy2.exetool.exe"), "new");
    EXPECT_EQ(r.Last("exit"), "0") << "the last run succeeded";
}

TEST_F(RunTest, FailedLastRunEndsWithOne)
{
    NewApp("Software\\E2E\\FailExit");
    WriteUpdate({"REG Software\\E2E\\FailExit \"Fail Exit\" \"e2e\"", "CP files\\missing.dll \"\""});
    AutomateResult r = Automate(Join(Register(), {"start", updater_, "wait", "ZEV update", "click", "1", "waittext",
                                                  "1002", RunEnded(), "click", "2", "exit"}));
    EXPECT_TEXT(r.Last("text 1002"), kStatusFailed);
    EXPECT_EQ(r.Last("exit"), "1");
}

// The marker follows the path on the MKDIR line itself: that step leaves its line open.
TEST_F(RunTest, MkdirFailureMarkerFollowsThePath)
{
    NewApp("Software\\E2E\\MkdirTool");
    WriteUpdate({"REG Software\\E2E\\MkdirTool \"Mkdir Tool\" \"e2e\"", "MKDIR missing\\sub", "CP files\\a.dll \"\""});
    WriteC(u() + "files\\a.dll", "a");
    AutomateResult r = Automate(Join(Register(), {"start", updater_, "wait", "ZEV update", "click", "1", "waittext",
                                                  "1002", RunEnded(), "text", "1001", "click", "2", "exit"}));
    EXPECT_TEXT(r.Last("text 1002"), kStatusFailed);
    EXPECT_TEXT(r.Last("text 1001"),
                "アップデートの開始\r\n\r\n<< Mkdir Tool >>\r\nディレクトリ " + app_ + "missing\\sub→ 失敗");
    EXPECT_FALSE(ExistsC(app_ + "a.dll")) << "nothing after the failure";
    EXPECT_EQ(r.Last("exit"), "1");
}

// RM deletes read-only files; CP leaves every copy with normal attributes,
// whatever the source's were (a copy takes its source's attributes).
TEST_F(RunTest, ReadOnlyFilesAreRemovedAndCopiesEndNormal)
{
    NewApp("Software\\E2E\\ReadOnly");
    WriteUpdate({"REG Software\\E2E\\ReadOnly \"Read Only\" \"e2e\"", "RM *.bak", "CP files\\*.dll \"\""});
    WriteC(app_ + "one.bak", "1");
    WriteC(app_ + "two.bak", "2");
    WriteC(app_ + "old.dll", "old");
    WriteC(u() + "files\\old.dll", "new");
    WriteC(u() + "files\\ro.dll", "ro");
    const std::string readOnly = "1";
    AutomateResult r = Automate(Join(Register(), {"setattrib",
                                                  app_ + "one.bak",
                                                  readOnly,
                                                  "setattrib",
                                                  app_ + "two.bak",
                                                  readOnly,
                                                  "setattrib",
                                                  app_ + "old.dll",
                                                  readOnly,
                                                  "setattrib",
                                                  u() + "files\\ro.dll",
                                                  readOnly,
                                                  "attrib",
                                                  app_ + "one.bak",
                                                  "attrib",
                                                  u() + "files\\ro.dll",
                                                  "start",
                                                  updater_,
                                                  "wait",
                                                  "ZEV update",
                                                  "click",
                                                  "1",
                                                  "waittext",
                                                  "1002",
                                                  RunEnded(),
                                                  "text",
                                                  "1001",
                                                  "click",
                                                  "2",
                                                  "exit",
                                                  "attrib",
                                                  app_ + "one.bak",
                                                  "attrib",
                                                  app_ + "two.bak",
                                                  "attrib",
                                                  app_ + "old.dll",
                                                  "attrib",
                                                  app_ + "ro.dll",
                                                  "attrib",
                                                  u() + "files\\ro.dll"}));
    ASSERT_TRUE(IsReadOnly(r.First("attrib " + app_ + "one.bak"))) << "the set-up made no read-only file";
    EXPECT_TEXT(r.Last("text 1002"), kStatusDone) << Unhex(r.Last("text 1001"));
    EXPECT_EQ(r.Last("attrib " + app_ + "one.bak"), "none");
    EXPECT_EQ(r.Last("attrib " + app_ + "two.bak"), "none");
    EXPECT_EQ(ReadC(app_ + "old.dll"), "new");
    EXPECT_EQ(ReadC(app_ + "ro.dll"), "ro");
    // FILE_ATTRIBUTE_NORMAL reads back as a plain file: no read-only bit.
    for (const char* copied : {"old.dll", "ro.dll"}) {
        std::string a = r.Last("attrib " + app_ + copied);
        ASSERT_NE(a, "none") << copied;
        EXPECT_FALSE(IsReadOnly(a)) << copied << " is read-only after the copy: " << a;
    }
    EXPECT_TRUE(IsReadOnly(r.Last("attrib " + u() + "files\\ro.dll"))) << "the source stays as it was";
}

// A REG line the program cannot read whole (a NUL, or over 1023 bytes) still
// ends the target above it: the RM meant for B never runs in A's folder, B is
// neither listed nor touched, and the run ends in success.
struct UnreadLine {
    const char* label;
    std::string line;  // REG B's line, without its line end
};

class UnreadRegLine : public WineScenario, public ::testing::WithParamInterface<UnreadLine> {};

TEST_P(UnreadRegLine, LeavesTheProgramAboveAlone)
{
    NewApp("Software\\E2E\\UnreadA");
    std::string other = app_.substr(0, app_.size() - 1) + "_B\\";
    FreshFolder(other);
    WriteC(u() + "UPDATE",
           "REG Software\\E2E\\UnreadA A \"\"\r\nCP files\\a.txt \"\"\r\n" + GetParam().line + "\r\nRM *.dll\r\n");
    WriteC(u() + "files\\a.txt", "new");
    WriteC(app_ + "keep.dll", "keep");
    WriteC(other + "old.dll", "old");

    AutomateResult r = Automate(Join(Register(), {"regset",
                                                  "Software\\E2E\\UnreadB",
                                                  "ExecuteProgram",
                                                  other + "b.exe",
                                                  "start",
                                                  updater_,
                                                  "wait",
                                                  "ZEV update",
                                                  "text",
                                                  "1001",
                                                  "text",
                                                  "1002",
                                                  "click",
                                                  "1",
                                                  "waittext",
                                                  "1002",
                                                  RunEnded(),
                                                  "text",
                                                  "1001",
                                                  "click",
                                                  "2",
                                                  "exit"}));
    EXPECT_TEXT(r.First("text 1001"), "○ A\r\n");
    EXPECT_TEXT(r.First("text 1002"), "アップデート対象ソフトが 1 本インストールされています。");
    EXPECT_TEXT(r.Last("text 1002"), kStatusDone);
    EXPECT_TEXT(r.Last("text 1001"),
                "アップデートの開始\r\n\r\n<< A >>\r\n" + u() + "files\\a.txt を " + app_ + "a.txt としてコピー\r\n");
    EXPECT_EQ(r.Last("exit"), "0");
    EXPECT_EQ(ReadC(app_ + "keep.dll"), "keep");
    EXPECT_EQ(ReadC(app_ + "a.txt"), "new");
    EXPECT_EQ(ReadC(other + "old.dll"), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnreadRegLine,
    ::testing::Values(UnreadLine{"Nul", std::string("REG Software\\E2E\\UnreadB B \"x\0y\"", 32)},
                      UnreadLine{"Over1023Bytes", "REG Software\\E2E\\UnreadB B " + std::string(1100, 'd')}),
    [](const ::testing::TestParamInfo<UnreadLine>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zevtest
