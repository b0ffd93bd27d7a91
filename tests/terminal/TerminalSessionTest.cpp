// The program as a user meets it: the bundled sample laid out by
// scripts/run-sample.sh, the dialog in a tmux pseudo-terminal.
#include "TmuxSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include <stdlib.h>

namespace zevtest {
namespace {

namespace fs = std::filesystem;

const char kInstalledStatus[] = "アップデート対象ソフトが 1 本インストールされています。";
const char kFinishedStatus[] = "アップデートを終了しました。";

std::string ProgramUnderTest()
{
    // A locally patched build can be tried with ZEV_TEST_BINARY.
    const char* chosen = getenv("ZEV_TEST_BINARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : ZEV_BINARY;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The line of the screen that holds `part`, or empty.
std::string LineWith(const std::string& screen, const std::string& part)
{
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line))
        if (Contains(line, part))
            return line;
    return std::string();
}

class TerminalSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zevterm-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        prefix_ = dir_ + "/prefix";
        status_ = dir_ + "/status";
        std::string prepare = "ZEVUPDATE_PROGRAM=" + ShellQuote(ProgramUnderTest()) +
                              " ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                              ShellQuote(std::string(ZEV_SOURCE_DIR) + "/scripts/run-sample.sh") + " --prepare-only";
        ASSERT_EQ(system(prepare.c_str()), 0) << prepare;
        ASSERT_TRUE(fs::exists(Updater() + "/UPDATE"));
    }

    void TearDown() override
    {
        session_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Updater() const { return prefix_ + "/drive_c/ZevUpdate"; }
    std::string PhotoTool() const { return prefix_ + "/drive_c/Program Files/PhotoTool"; }

    // Starts the laid-out program in a terminal; its exit status goes to
    // status_, and the pane then waits so that the screen can be read.
    void Start(int columns, int rows)
    {
        std::string command = "env -u ZEVUPDATE_FACE ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                              ShellQuote(Updater() + "/zevupdate") + "; echo $? > " + ShellQuote(status_) +
                              "; echo ZEV-DONE; exec cat";
        session_ = std::make_unique<TmuxSession>(columns, rows, command);
        ASSERT_TRUE(session_->started()) << "tmux could not start a session";
    }

    void StartAndWaitForOverview(int columns = 100, int rows = 30)
    {
        Start(columns, rows);
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
    }

    void RunUpdate()
    {
        session_->SendKeys({"Enter"});
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    }

    // Which of the three buttons is drawn in reverse video (has the focus).
    std::string FocusedButton() const
    {
        std::string reversed = ReverseVideoText(session_->ScreenWithAttributes());
        std::string found;
        for (const char* caption : {"アップデート実行", "終了", "README"})
            if (Contains(reversed, caption))
                found += found.empty() ? caption : std::string(" + ") + caption;
        return found.empty() ? "none" : found;
    }

    // Clicks on the middle of a text of the screen with the left button, as
    // an xterm reports it (press, then release).
    void Click(const std::string& screen, const std::string& text)
    {
        size_t at = screen.find(text);
        ASSERT_NE(at, std::string::npos) << screen;
        size_t lineStart = screen.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        int row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<long>(lineStart), '\n'));
        int column = 0;
        for (size_t i = lineStart; i < at; ++i) {
            unsigned char c = static_cast<unsigned char>(screen[i]);
            if ((c & 0xC0) != 0x80)
                column += c >= 0xE3 ? 2 : 1;  // kana and kanji take two cells; box lines one
        }
        column += 1;
        std::string where = std::string(1, static_cast<char>(33 + column)) + static_cast<char>(33 + row);
        session_->SendLiteral("\x1b[M " + where);
        session_->SendLiteral("\x1b[M#" + where);
    }

    bool WaitForFocus(const std::string& expected) const
    {
        return session_->WaitFor([&](const std::string&) { return FocusedButton() == expected; });
    }

    std::string dir_, prefix_, status_;
    std::unique_ptr<TmuxSession> session_;
};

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
    size_t run = buttons.find("<アップデート実行"), readme = buttons.find("README"), exit = buttons.find("終了");
    ASSERT_NE(run, std::string::npos) << screen;
    EXPECT_LT(run, readme);
    EXPECT_LT(readme, exit);
    // The status line lies between the log box and the buttons.
    EXPECT_LT(screen.find("× テキストパッド"), screen.find(kInstalledStatus));
    EXPECT_LT(screen.find(kInstalledStatus), screen.find("README"));
    EXPECT_EQ(FocusedButton(), "アップデート実行");

    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    // The terminal is given back: the shell's line follows, the dialog is gone.
    EXPECT_TRUE(session_->WaitFor([](const std::string& s) {
        return Contains(s, "ZEV-DONE") && !Contains(s, "ZEV update");
    }, &screen)) << screen;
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
    session_->Resize(100, 16);
    ASSERT_TRUE(session_->WaitFor([](const std::string& s) {
        return Contains(s, kFinishedStatus) && Contains(s, "│アップデートの開始 ") &&
               !Contains(s, "frames.dll") && Contains(s, "└");
    }, &screen)) << screen;

    // Tab into the log box (by way of the exit button), End to its end.
    session_->SendKeys({"Tab"});
    ASSERT_TRUE(WaitForFocus("終了"));
    session_->SendKeys({"Tab"});
    ASSERT_TRUE(WaitForFocus("none"));
    session_->SendKeys({"End"});
    ASSERT_TRUE(session_->WaitFor([](const std::string& s) {
        return Contains(s, "│C:\\ZevUpdate\\files\\phototool\\plugins\\frames.dll を C:\\") &&
               !Contains(s, "アップデートの開始");
    }, &screen)) << screen;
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
        EXPECT_TRUE(WaitForFocus(expected)) << "after Shift-Tab, expected " << expected << ", shown "
                                            << FocusedButton();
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
    Start(100, 30);
    std::string screen;
    ASSERT_TRUE(session_->WaitForText("設定ファイルが見つかりません。", &screen)) << screen;
    EXPECT_TRUE(Contains(screen, "─ error ─")) << screen;
    EXPECT_TRUE(Contains(ReverseVideoText(session_->ScreenWithAttributes()), "OK")) << screen;
    EXPECT_FALSE(Contains(screen, "ZEV update")) << screen;
    session_->SendKeys({"Enter"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    // The process ended at once, yet the terminal was given back.
    EXPECT_TRUE(session_->WaitFor([](const std::string& s) {
        return Contains(s, "ZEV-DONE") && !Contains(s, "設定ファイル");
    }, &screen)) << screen;
}

TEST_F(TerminalSessionTest, WithoutATerminalItSaysSoAndFails)
{
    struct Case {
        const char* name;
        bool inTmux;  // standard input a terminal, standard output a file
    };
    for (const Case& c : {Case{"no terminal at all", false}, Case{"output to a file", true}}) {
        SCOPED_TRACE(c.name);
        std::string out = dir_ + "/out", err = dir_ + "/err";
        fs::remove(status_);
        std::string command = "env -u ZEVUPDATE_FACE ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                              ShellQuote(Updater() + "/zevupdate") + (c.inTmux ? "" : " </dev/null") + " >" +
                              ShellQuote(out) + " 2>" + ShellQuote(err) + "; echo $? > " + ShellQuote(status_);
        if (c.inTmux) {
            session_ = std::make_unique<TmuxSession>(100, 30, command + "; exec cat");
            ASSERT_TRUE(session_->started());
        } else {
            ASSERT_EQ(system(command.c_str()), 0);
        }
        std::string status = WaitForFileLine(status_);
        EXPECT_NE(status, "0");
        EXPECT_NE(status, "(none)");
        std::string message = ReadFile(err);
        EXPECT_TRUE(Contains(message, "terminal")) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(ReadFile(out), "");
        session_.reset();
    }
    // It did not start: the sample is untouched.
    EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));
}

}  // namespace
}  // namespace zevtest
