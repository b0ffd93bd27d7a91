// The dialogs as they open: the overview, the error dialog, the resources and
// the start-up's DLL search rule.
#include "Scenario.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zevtest {
namespace {

class DialogTest : public WineScenario {};

// The dialog is centred on the 1024 x 768 screen (template position 0, 0, no owner).
void ExpectCentred(const std::string& rect)
{
    std::istringstream in(rect);
    long l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(in >> l >> t >> r >> b) << "no window rectangle: " << rect;
    EXPECT_LE(std::labs(l + r - 1024), 2) << rect;
    EXPECT_LE(std::labs(t + b - 768), 2) << rect;
}

TEST_F(DialogTest, ResourcesAreExactlyTheTestedOnes)
{
    std::string exe = wine_.WindowsPathOf(wine_.Host(updater_ + "\\zevupdate.exe"));
    const std::string resName = "/src/" + wine_.lane().program + ".res";
    std::string res = wine_.Host("zevupdate.res");
    std::filesystem::copy_file(wine_.lane().build + resName, res, std::filesystem::copy_options::overwrite_existing);
    AutomateResult r = Automate({"resources", exe, wine_.WindowsPathOf(res), "version", exe, "acp"});
    // The lane's system code page: what the program must not depend on.
    EXPECT_EQ(r.Last("acp"), wine_.lane().locale.empty() ? "932" : "1252");
    EXPECT_EQ(r.Last("resources"), "7");
    EXPECT_EQ(r.Last("version"), "1.0.0.1 type 1 os 4");
    EXPECT_EQ(r.Last("translation"), "0411 04b0");
    EXPECT_TEXT(r.Last("string FileVersion"), "1, 0, 0, 1");
    EXPECT_TEXT(r.Last("string ProductName"), "zevupdate");
    EXPECT_TEXT(r.Last("string OriginalFilename"), "zevupdate.exe");
    // Both programs link the same resources.
    if (!wine_.lane().other.empty()) {
        EXPECT_TRUE(ReadFile(wine_.lane().other + resName) == ReadFile(res))
            << wine_.lane().other << resName << " differs";
    }
}

TEST_F(DialogTest, OverviewStatusFocusAndTheCreatedKey)
{
    WriteUpdate({"; update script for the sample tools", "RM old.txt",
                 "REG Software\\Sample\\PhotoTool \"Photo Tool\" \"Image viewer,Version 2.0 to 2.1\"", "RM *.bak",
                 "MKDIR plugins", "CP files\\phototool.exe \"\"", "cp files\\plugins\\*.dll plugins\\", "",
                 "NOTE lines like this one add nothing", "SHORTCUT phototool.exe \"\" \"Photo Tool\"",
                 "REG Software\\Sample\\TextPad TextPad Editor,Version_1.5", "CP files\\textpad.exe \"\""});
    std::string hold = wine_.Temp() + "/hold-example";
    WineSession::Background automate;
    wine_.AutomateInBackground({"regset",
                                "Software\\Sample\\PhotoTool",
                                "ExecuteProgram",
                                "C:\\Apps\\PhotoTool\\phototool.exe",
                                "regdelete",
                                "Software\\Sample\\TextPad",
                                "start",
                                updater_,
                                "wait",
                                "ZEV update",
                                "windows",
                                "controls",
                                "text",
                                "1001",
                                "focus",
                                "rect",
                                "hold",
                                wine_.WindowsPathOf(hold),
                                "click",
                                "2",
                                "exit",
                                "regkey",
                                "Software\\Sample\\TextPad",
                                "regvalue",
                                "Software\\Sample\\TextPad",
                                "ExecuteProgram"},
                               &automate);
    // Meanwhile the dialog is on the screen: its picture has text, frame, icon and buttons.
    std::string rect = WaitForLine(hold, 120 * wine_.Slowness());
    if (rect != "(none)") {
        std::istringstream in(rect);
        long l = 0, t = 0, r = 0, b = 0;
        in >> l >> t >> r >> b;
        std::string png = wine_.Temp() + "/screenshot.png";
        std::string crop =
            std::to_string(r - l) + "x" + std::to_string(b - t) + "+" + std::to_string(l) + "+" + std::to_string(t);
        int rc = WaitProcess(
            SpawnProcess({"import", "-display", wine_.Display(), "-window", "root", "-crop", crop, "+repage", png},
                         wine_.Temp() + "/import.out", wine_.Temp() + "/import.err"),
            60);
        EXPECT_EQ(rc, 0) << ReadFile(wine_.Temp() + "/import.err");
        rc = WaitProcess(SpawnProcess({"identify", "-format", "%wx%h %k", png}, wine_.Temp() + "/identify.out",
                                      wine_.Temp() + "/identify.err"),
                         60);
        std::istringstream id(ReadFile(wine_.Temp() + "/identify.out"));
        std::string size;
        int colours = 0;
        id >> size >> colours;
        EXPECT_EQ(size, std::to_string(r - l) + "x" + std::to_string(b - t));
        EXPECT_GE(colours, 16) << "a blank or black capture has a handful of colours";
        if (const char* keep = std::getenv("ZEV_E2E_SCREENSHOT"))
            std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(hold);
    }
    AutomateResult r = automate.Finish();
    ASSERT_EQ(r.exitStatus, 0) << r.Errors() << "\n" << r.output;

    EXPECT_TEXT(r.Last("text 1001"), "○ Photo Tool\r\n\tImage viewer\r\n\tVersion 2.0 to 2.1\r\n\r\n× TextPad\r\n"
                                     "\tEditor\r\n\tVersion_1.5\r\n");
    EXPECT_EQ(r.Last("control 1002 Static 1 1"), Hex("アップデート対象ソフトが 1 本インストールされています。"));
    EXPECT_EQ(r.Last("focus"), "1");
    EXPECT_EQ(r.Last("control 1 Button"), "1 1 " + Hex("アップデート実行"));
    EXPECT_EQ(r.Last("control 2 Button"), "1 1 " + Hex("終了"));
    EXPECT_EQ(r.Last("control 1003 Button"), "0 1 " + Hex("README")) << "no readme: disabled";
    EXPECT_EQ(r.Count("control"), 5);
    EXPECT_EQ(r.Count("window"), 2) << "one top-level window (printed by wait and by windows)";
    ExpectCentred(r.Last("rect"));
    EXPECT_EQ(r.Last("exit"), "0");
    // The key of a program that is not installed is created, and stays empty.
    EXPECT_EQ(r.Last("reg Software\\Sample\\TextPad"), "present");
    EXPECT_EQ(r.Last("regvalue Software\\Sample\\TextPad ExecuteProgram"), "absent");
}

TEST_F(DialogTest, MissingScriptShowsTheErrorDialogAndEndsWithZero)
{
    AutomateResult r =
        Automate({"start", updater_, "wait", "error", "windows", "controls", "rect", "click", "1", "exit"});
    EXPECT_EQ(r.Count("window"), 2) << "only the error window: " << r.output;
    EXPECT_EQ(r.Last("window"), Hex("error"));
    EXPECT_EQ(r.Last("control 1 Button"), "1 1 " + Hex("OK"));
    EXPECT_EQ(r.Last("control 65535 Static"), "1 1 " + Hex("設定ファイルが見つかりません。"));
    EXPECT_EQ(r.Count("control"), 2);
    ExpectCentred(r.Last("rect"));
    EXPECT_EQ(r.Last("exit"), "0");
}

TEST_F(DialogTest, NothingInstalledDisablesTheRunButtonAndFocusesExit)
{
    WriteUpdate({"REG Software\\E2E\\NotThere \"Not There\" \"absent,tool\"", "CP files\\tool.exe \"\""});
    AutomateResult r =
        Automate({"regdelete", "Software\\E2E\\NotThere", "start", updater_, "wait", "ZEV update", "text", "1001",
                  "text", "1002", "enabled", "1", "enabled", "2", "focus", "click", "2", "exit"});
    EXPECT_TEXT(r.Last("text 1001"), "× Not There\r\n\tabsent\r\n\ttool\r\n");
    EXPECT_TEXT(r.Last("text 1002"), "アップデート対象ソフトがインストールされていません。");
    EXPECT_EQ(r.Last("enabled 1"), "0");
    EXPECT_EQ(r.Last("enabled 2"), "1");
    EXPECT_EQ(r.Last("focus"), "2");
    EXPECT_EQ(r.Last("exit"), "0");
}

// Updaters run from download folders: DLLs come from System32 only, from the start.
TEST_F(DialogTest, DllsAreSearchedInTheSystemFolderOnly)
{
    AutomateResult r = Automate({"start", updater_, "wait", "error", "click", "1", "exit"}, true);
    EXPECT_NE(r.errors.find("Call KERNEL32.SetDefaultDllDirectories(00000800)"), std::string::npos)
        << "SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) was not called";
    EXPECT_EQ(r.Last("exit"), "0");
}

}  // namespace
}  // namespace zevtest
