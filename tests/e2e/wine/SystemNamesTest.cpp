// Names the system hands over that code page 932 cannot hold, as the
// Windows program meets them on a user's machine. Through the ANSI calls, best
// fit made x¥y.log (U+00A5) the path x\y.log and C:\apps\...\Café the folder
// Cafe: a run deleted files no line names and ended as a success. Each name is
// now exact or refused: the step that meets it fails visibly, the program
// whose folder has no exact form is not installed, and the look-alikes stay.
#include "Scenario.h"

namespace zevtest {
namespace {

class SystemNamesTest : public WineScenario {};

TEST_F(SystemNamesTest, FoundNameWithoutAnExactFormFailsItsStep)
{
    NewApp("Software\\E2E\\BestFit");
    WriteUpdate({"REG Software\\E2E\\BestFit \"Best Fit\" \"\"", "RM *.log", "CP after.txt \"\""});
    WriteC(app_ + "x\u00a5y.log", "mine");
    WriteC(app_ + "x\\y.log", "in x");
    WriteC(u() + "after.txt", "after");

    AutomateResult r = Automate(Join(Register(), {"start", updater_, "wait", "ZEV update", "click", "1", "waittext",
                                                  "1002", RunEnded(), "text", "1001", "click", "2", "exit"}));
    EXPECT_TEXT(r.Last("text 1002"), kStatusFailed);
    EXPECT_TEXT(r.Last("text 1001"),
                "アップデートの開始\r\n\r\n<< Best Fit >>\r\n" + app_ + "x?y.log を削除\r\n→ 失敗");
    EXPECT_EQ(r.Last("exit"), "1");
    EXPECT_EQ(ReadC(app_ + "x\\y.log"), "in x");
    EXPECT_EQ(ReadC(app_ + "x\u00a5y.log"), "mine");
    EXPECT_FALSE(ExistsC(app_ + "after.txt")) << "the run stopped at the failure";
}

TEST_F(SystemNamesTest, InstallFolderWithoutAnExactFormIsNotInstalled)
{
    NewApp("Software\\E2E\\Cafe");
    const std::string cafe = app_ + "Caf\u00e9\\";
    WriteC(cafe + "app.exe", "app");
    WriteC(cafe + "old.dll", "old");
    WriteC(app_ + "Cafe\\keep.dll", "keep");
    WriteUpdate({"REG Software\\E2E\\Cafe Cafe \"\"", "RM *.dll"});
    ASSERT_EQ(wine_.RunWine({"reg", "add", "HKCU\\Software\\E2E\\Cafe", "/v", "ExecuteProgram", "/t", "REG_SZ", "/d",
                             cafe + "app.exe", "/f"}),
              0);

    AutomateResult r = Automate({"start", updater_, "wait", "ZEV update", "text", "1001", "text", "1002", "enabled",
                                 "1", "click", "2", "exit"});
    EXPECT_TEXT(r.Last("text 1001"), "× Cafe\r\n");
    EXPECT_TEXT(r.Last("text 1002"), "アップデート対象ソフトがインストールされていません。");
    EXPECT_EQ(r.Last("enabled 1"), "0");
    EXPECT_EQ(r.Last("exit"), "0");
    EXPECT_EQ(ReadC(app_ + "Cafe\\keep.dll"), "keep");
    EXPECT_EQ(ReadC(cafe + "old.dll"), "old");
}

}  // namespace
}  // namespace zevtest
