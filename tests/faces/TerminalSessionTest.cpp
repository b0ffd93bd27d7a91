// The program as a user meets it: the bundled sample laid out by
// scripts/run-sample.sh, the dialog in a tmux pseudo-terminal.
#include "SampleSession.h"

namespace zevtest {
namespace {

using TerminalSessionTest = SampleSessionTest;

TEST_F(TerminalSessionTest, ShowsTheOverviewAndStatusAndEscEndsWithStatusZero)
{
    StartAndWaitForOverview();
    std::string screen = session_->Screen();
    // The caption in the frame, the overview in the log box with its tabs
    // expanded to column 8, the status line and the three buttons.
    EXPECT_TRUE(Contains(screen, "─ ZEV update ─")) << screen;
    EXPECT_TRUE(Contains(screen, "│○ フォトツール ")) << screen;
    EXPECT_TRUE(Contains(screen, "│        写真の表示・編集ソフト ")) << screen;
    EXPECT_TRUE(Contains(screen, "│        バージョン 2.0 → 2.1 ")) << screen;
    EXPECT_TRUE(Contains(screen, "│× テキストパッド ")) << screen;
    EXPECT_TRUE(Contains(screen, "│        テキストエディタ ")) << screen;
    // From left to right: run (the default, marked < >), README, exit.
    std::string buttons = LineWith(screen, "README");
    size_t run = buttons.find("アップデート実行"), readme = buttons.find("README"), exit = buttons.find("終了");
    ASSERT_NE(run, std::string::npos) << screen;
    size_t mark = buttons.find_last_not_of(' ', run - 1);
    ASSERT_NE(mark, std::string::npos) << screen;
    EXPECT_EQ(buttons[mark], '<') << screen;
    EXPECT_LT(run, readme);
    EXPECT_LT(readme, exit);
    // The status line lies between the log box and the buttons.
    EXPECT_LT(screen.find("× テキストパッド"), screen.find(kInstalledStatus));
    EXPECT_LT(screen.find(kInstalledStatus), screen.find("README"));
    EXPECT_EQ(FocusedButton(), "アップデート実行");

    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    // The terminal is given back: the shell's line follows, the dialog is gone.
    EXPECT_TRUE(session_->WaitFor(
        [](const std::string& s) { return Contains(s, "ZEV-DONE") && !Contains(s, "ZEV update"); }, &screen))
        << screen;
    // Nothing was updated.
    EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));
}

TEST_F(TerminalSessionTest, EnterRunsTheUpdateAndTheLogScrollsToItsLastLines)
{
    StartAndWaitForOverview();
    RunUpdate();
    std::string screen = session_->Screen();
    EXPECT_TRUE(Contains(screen, "│アップデートの開始 ")) << screen;
    EXPECT_TRUE(Contains(screen, "│<< フォトツール >> ")) << screen;
    EXPECT_TRUE(Contains(screen, "│C:\\Program Files\\PhotoTool\\cache.bak を削除 ")) << screen;
    EXPECT_TRUE(Contains(screen, "│ディレクトリ C:\\Program Files\\PhotoTool\\plugins を作成 ")) << screen;

    // The files are on disk.
    EXPECT_EQ(ReadFile(PhotoTool() + "/phototool.exe").substr(0, 13), "PhotoTool 2.1");
    EXPECT_TRUE(Exists(PhotoTool() + "/plugins/filters.dll"));
    EXPECT_TRUE(Exists(PhotoTool() + "/plugins/frames.dll"));
    EXPECT_FALSE(Exists(PhotoTool() + "/cache.bak"));
    EXPECT_FALSE(Exists(PhotoTool() + "/settings.bak"));
    bool linkFound = false;
    for (const auto& entry : fs::recursive_directory_iterator(prefix_ + "/drive_c/users"))
        linkFound = linkFound || entry.path().filename() == "フォトツール.LNK";
    EXPECT_TRUE(linkFound);
    EXPECT_FALSE(Exists(prefix_ + "/drive_c/Program Files/TextPad"));

    // A smaller terminal: the dialog is drawn again, and the log box now
    // shows only the start of the log.
    session_->Resize(80, 16);
    ASSERT_TRUE(session_->WaitFor(
        [](const std::string& s) {
            return Contains(s, kFinishedStatus) && Contains(s, "│アップデートの開始 ") && !Contains(s, "frames.dll") &&
                   Contains(s, "└");
        },
        &screen))
        << screen;

    // Tab into the log box (by way of the exit button), End to its end.
    session_->SendKeys({"Tab"});
    ASSERT_TRUE(WaitForFocus("終了"));
    session_->SendKeys({"Tab"});
    ASSERT_TRUE(WaitForFocus("none"));
    session_->SendKeys({"End"});
    ASSERT_TRUE(session_->WaitFor(
        [](const std::string& s) {
            return Contains(s, "│C:\\ZevUpdate\\files\\phototool\\plugins\\frames.dll を C:\\") &&
                   !Contains(s, "アップデートの開始");
        },
        &screen))
        << screen;
    EXPECT_TRUE(Contains(screen, "│C:\\ZevUpdate\\files\\phototool\\plugins\\filters.dll を C:\\")) << screen;

    // Lines longer than the box scroll sideways.
    EXPECT_FALSE(Contains(screen, "frames.dll としてコピー")) << screen;
    for (int i = 0; i < 20 && !Contains(session_->Screen(), "frames.dll としてコピー"); ++i)
        session_->SendKeys({"Right"});
    EXPECT_TRUE(session_->WaitForText("frames.dll としてコピー", &screen)) << screen;

    // PgUp and Home go back.
    session_->SendKeys({"Home"});
    EXPECT_TRUE(session_->WaitForText("│アップデートの開始 ", &screen)) << screen;

    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
}

TEST_F(TerminalSessionTest, DisabledRunButtonIgnoresEnterSpaceAndClick)
{
    StartAndWaitForOverview();
    RunUpdate();
    // A second run would copy this file again; the log would lose its RM lines.
    fs::remove(PhotoTool() + "/plugins/frames.dll");
    std::string screen = session_->Screen();
    std::string buttons = LineWith(screen, "README");
    ASSERT_FALSE(buttons.empty()) << screen;

    session_->SendKeys({"Enter"});
    session_->SendKeys({"Space"});
    Click(screen, "アップデート実行");
    // Tab is read after them: once it has moved the focus, they have been handled.
    session_->SendKeys({"Tab"});
    ASSERT_TRUE(WaitForFocus("終了"));

    screen = session_->Screen();
    EXPECT_TRUE(Contains(screen, kFinishedStatus)) << screen;
    EXPECT_TRUE(Contains(screen, "cache.bak を削除")) << screen;
    EXPECT_FALSE(Exists(PhotoTool() + "/plugins/frames.dll"));

    // Enter on the focused exit button ends the program.
    session_->SendKeys({"Enter"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
}

TEST_F(TerminalSessionTest, AClickOnTheExitButtonEndsTheProgram)
{
    StartAndWaitForOverview();
    Click(session_->Screen(), "終了");
    EXPECT_EQ(WaitForFileLine(status_), "0");
}

TEST_F(TerminalSessionTest, TabAndShiftTabFollowTheTabOrder)
{
    StartAndWaitForOverview();
    ASSERT_EQ(FocusedButton(), "アップデート実行");
    // Run, exit, log box, README, and round again.
    const char* order[] = {"終了", "none", "README", "アップデート実行", "終了"};
    for (const char* expected : order) {
        session_->SendKeys({"Tab"});
        EXPECT_TRUE(WaitForFocus(expected)) << "after Tab, expected " << expected << ", shown " << FocusedButton();
    }
    const char* backwards[] = {"アップデート実行", "README", "none"};
    for (const char* expected : backwards) {
        session_->SendKeys({"BTab"});
        EXPECT_TRUE(WaitForFocus(expected))
            << "after Shift-Tab, expected " << expected << ", shown " << FocusedButton();
    }
    // Space presses the focused button: here the exit button.
    session_->SendKeys({"BTab"});
    ASSERT_TRUE(WaitForFocus("終了"));
    session_->SendKeys({"Space"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
}

TEST_F(TerminalSessionTest, MissingScriptShowsTheErrorDialogAndEndsCleanly)
{
    fs::remove(Updater() + "/UPDATE");
    std::string err = dir_ + "/err";
    Start(100, 30, "", "2>" + ShellQuote(err));
    std::string screen;
    ASSERT_TRUE(session_->WaitForText("設定ファイルが見つかりません。", &screen)) << screen;
    EXPECT_TRUE(Contains(screen, "─ error ─")) << screen;
    EXPECT_TRUE(Contains(ReverseVideoText(session_->ScreenWithAttributes()), "OK")) << screen;
    EXPECT_FALSE(Contains(screen, "ZEV update")) << screen;
    session_->SendKeys({"Enter"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    // The process ended at once, yet the terminal was given back.
    EXPECT_TRUE(session_->WaitFor(
        [](const std::string& s) { return Contains(s, "ZEV-DONE") && !Contains(s, "設定ファイル"); }, &screen))
        << screen;
    // Standard error names the file it looked for.
    EXPECT_EQ(ReadFile(err),
              "zevupdate: no UPDATE script at " + Updater() + "/UPDATE (the program reads the UPDATE beside itself)\n");
}

TEST_F(TerminalSessionTest, WithoutATerminalItSaysSoAndFails)
{
    // No terminal at all: not on its standard streams, and no controlling
    // terminal to open /dev/tty on.
    std::string out = dir_ + "/out", err = dir_ + "/err";
    std::string command = "setsid -w env -u ZEVUPDATE_FACE ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                          ShellQuote(Updater() + "/zevupdate") + " </dev/null >" + ShellQuote(out) + " 2>" +
                          ShellQuote(err) + "; echo $? > " + ShellQuote(status_);
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(WaitForFileLine(status_), "2");
    std::string message = ReadFile(err);
    EXPECT_TRUE(Contains(message, "needs a terminal")) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(ReadFile(out), "");
    // It did not start: the sample is untouched.
    EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));
}

}  // namespace
}  // namespace zevtest
