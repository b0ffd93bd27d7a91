// The main dialog as the user first sees it: the overview, the count line,
// the focus, the button states and the window icons.
#include <gtest/gtest.h>

#include <string>

#include "support/DialogFixture.h"

namespace {

using zevtest::Sjis;
namespace ht = zev::posix::HeadlessTest;

// Adds nothing to the fixture; it gives these tests their suite name and serves as the base of
// NothingInstalled.
class DialogStart : public zevtest::DialogTest {};

TEST_F(DialogStart, WorkedExample)
{
    // Quotes let a field hold spaces, and each comma in the last field starts a new indented line
    // in the overview. The underscore in Version_1.5 is shown as it is.
    WriteScript("; update script for the sample tools\r\n"
                "REG Software\\Sample\\PhotoTool \"Photo Tool\" \"Image viewer,Version 2.0 to 2.1\"\r\n"
                "CP files\\phototool.exe \"\"\r\n"
                "REG Software\\Sample\\TextPad TextPad Editor,Version_1.5\r\n"
                "CP files\\textpad.exe \"\"\r\n");
    // Only PhotoTool gets an install path, so it is listed with ○ and TextPad with ×, and the
    // status line counts 1.
    SetInstallPath("Software\\Sample\\PhotoTool", "C:\\Apps\\PhotoTool\\phototool.exe");

    CUpdaterDlg dlg;
    std::string caption, log, status;
    int focus = 0;
    bool runEnabled = false, exitEnabled = false;
    HICON big = NULL, small = NULL;
    // The step copies everything into local variables because the controls exist only while the
    // dialog is open. Its last action has to close the dialog so that Run can return.
    INT_PTR result = Run(dlg, {[&] {
                             char buffer[64] = {0};
                             GetWindowTextA(Dialog(), buffer, sizeof buffer);
                             caption = buffer;
                             log = Text(IDC_LOG);
                             status = Text(IDC_STATUS);
                             focus = Focus();
                             runEnabled = Enabled(IDOK);
                             exitEnabled = Enabled(IDCANCEL);
                             big = ht::WindowIcon(Dialog(), ICON_BIG);
                             small = ht::WindowIcon(Dialog(), ICON_SMALL);
                             Click(IDCANCEL);
                         }});

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(caption, "ZEV update");
    EXPECT_EQ(log, Sjis("○ Photo Tool\r\n\tImage viewer\r\n\tVersion 2.0 to 2.1\r\n\r\n"
                        "× TextPad\r\n\tEditor\r\n\tVersion_1.5\r\n"));
    EXPECT_EQ(status, Sjis("アップデート対象ソフトが 1 本インストールされています。"));
    EXPECT_EQ(focus, IDOK);
    EXPECT_TRUE(runEnabled);
    EXPECT_TRUE(exitEnabled);
    EXPECT_NE(big, static_cast<HICON>(NULL));
    EXPECT_EQ(big, small) << "both window icons are the one standard-size icon";
    EXPECT_EQ(zev::posix::IconResourceId(big), IDI_MAIN);
    EXPECT_TRUE(KeyExists("Software\\Sample\\TextPad")) << "detection creates the missing key";
    // Nothing changes on screen after the start: one text each.
    EXPECT_EQ(History(IDC_LOG).size(), 1u);
    EXPECT_EQ(History(IDC_STATUS).size(), 1u);
}

// A script that leaves nothing to update, with the title its test name is made from.
struct NothingInstalledCase {
    const char* title;
    const char* script;
};

class NothingInstalled : public DialogStart, public ::testing::WithParamInterface<NothingInstalledCase> {};

TEST_P(NothingInstalled, RunButtonDisabledAndFocusOnExit)
{
    WriteScript(GetParam().script);
    // Only the third script names this key, and there it must still count as not installed: a
    // program directly in the root of a drive does not make an installed target.
    SetInstallPath("Software\\Zev\\Root", "C:\\root.exe");
    CUpdaterDlg dlg;
    std::string status;
    int focus = 0;
    // Both start as true, so the checks for false below fail if the step never runs.
    bool runEnabled = true, clicked = true;
    Run(dlg, {[&] {
            status = Text(IDC_STATUS);
            focus = Focus();
            runEnabled = Enabled(IDOK);
            // Calls the toolkit's own Click, whose result says whether the button took the click.
            clicked = ht::Click(Dialog(), IDOK);
            Click(IDCANCEL);
        }});
    EXPECT_EQ(status, Sjis("アップデート対象ソフトがインストールされていません。"));
    EXPECT_EQ(focus, IDCANCEL);
    EXPECT_FALSE(runEnabled);
    EXPECT_FALSE(clicked) << "a disabled button takes no click";
    EXPECT_EQ(History(IDC_LOG).size(), 1u) << "no run happened";
}

// Three ways to have nothing to update: no lines, operations without a REG line before them, and
// targets that are not installed.
INSTANTIATE_TEST_SUITE_P(Plans, NothingInstalled,
                         ::testing::Values(NothingInstalledCase{"empty", ""},
                                           NothingInstalledCase{"only operations", "RM a\r\nCP b \"\"\r\n"},
                                           NothingInstalledCase{"targets not installed",
                                                                "REG Software\\Zev\\None A a\r\n"
                                                                "REG Software\\Zev\\Root B b\r\nRM x\r\n"}),
                         [](const ::testing::TestParamInfo<NothingInstalledCase>& info) {
                             // Letters and digits stay and the rest becomes underscores, as
                             // GoogleTest names need: "only operations" gives only_operations.
                             std::string name;
                             for (const char* p = info.param.title; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DialogStart, TabOrderIsRunExitLogReadme)
{
    WriteScript("REG Software\\Zev\\T T t\r\n");
    SetInstallPath("Software\\Zev\\T", "C:\\Apps\\T\\t.exe");
    // Without a readme the README button would be disabled and Tab would pass over it.
    zevtest::WriteFile(UpdaterDir() + "/readme.txt", "read me");
    CUpdaterDlg dlg;
    std::vector<int> order;
    // A pressed key is handled by the message pump between steps, so each step reads the focus
    // that the Tab of the step before has moved.
    Run(dlg, {[&] {
                  order.push_back(Focus());
                  ht::PressKey(VK_TAB);
              },
              [&] {
                  order.push_back(Focus());
                  ht::PressKey(VK_TAB);
              },
              [&] {
                  order.push_back(Focus());
                  ht::PressKey(VK_TAB);
              },
              [&] {
                  order.push_back(Focus());
                  Click(IDCANCEL);
              }});
    EXPECT_EQ(order, (std::vector<int>{IDOK, IDCANCEL, IDC_LOG, IDC_README}));
}

TEST_F(DialogStart, MinimisedDialogDrawsItsIconCentred)
{
    WriteScript("");
    CUpdaterDlg dlg;
    std::vector<ht::DrawnIcon> drawn;
    Run(dlg, {[&] {
            ShowWindow(Dialog(), 6 /* SW_MINIMIZE */);
            // 30 tells truncation from rounding down: -1 / 2 gives 0, not -1. For 29 it is -2 / 2
            // = -1, and for 40 it is 9 / 2 = 4.
            for (int width : {30, 29, 40}) {
                ht::SetIconicClientSize(Dialog(), width, width);
                SendMessageA(Dialog(), WM_PAINT, 0, 0);
                drawn.push_back(ht::LastDrawIcon());
            }
            ShowWindow(Dialog(), 9 /* SW_RESTORE */);
            SendMessageA(Dialog(), WM_PAINT, 0, 0);
            // Reads the last recorded drawing again. If the restored dialog draws no icon, the
            // count is still that of width 40.
            drawn.push_back(ht::LastDrawIcon());
            Click(IDCANCEL);
        }});
    ASSERT_EQ(drawn.size(), 4u);
    // (30 - 32 + 1) / 2 truncates toward zero.
    EXPECT_EQ(drawn[0].x, 0);
    EXPECT_EQ(drawn[0].y, 0);
    EXPECT_EQ(drawn[1].x, -1);
    EXPECT_EQ(drawn[2].x, 4);
    EXPECT_EQ(zev::posix::IconResourceId(drawn[0].icon), IDI_MAIN);
    EXPECT_EQ(drawn[3].count, drawn[2].count) << "not minimised: the system draws nothing itself";
}

TEST_F(DialogStart, DragIconIsTheApplicationIcon)
{
    WriteScript("");
    CUpdaterDlg dlg;
    LRESULT dragIcon = 0;
    HICON big = NULL;
    Run(dlg, {[&] {
            // The message returns the icon handle as an LRESULT, which is cast back before it is
            // compared with the big icon.
            dragIcon = SendMessageA(Dialog(), WM_QUERYDRAGICON, 0, 0);
            big = ht::WindowIcon(Dialog(), ICON_BIG);
            Click(IDCANCEL);
        }});
    EXPECT_EQ(reinterpret_cast<HICON>(dragIcon), big);
}

}  // namespace
