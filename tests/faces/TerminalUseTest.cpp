// What a terminal user expects of the program around the dialog: keys that
// do not end it by accident, terminals it cannot drive refused, the log kept
// after it, the readme in a pager, any terminal size, --help and --version,
// wrong command lines refused, Ctrl-C, a locale that is not UTF-8.
#include "SampleSession.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace zevtest {
namespace {

using TerminalUseTest = SampleSessionTest;

const char kLongLogLine[] =
    "C:\\ZevUpdate\\files\\phototool\\plugins\\frames.dll を C:\\Program Files\\PhotoTool\\plugins\\frames.dll "
    "としてコピー";

TEST_F(TerminalUseTest, KeysOfOtherSequencesNeverEndTheDialogButALoneEscDoes)
{
    // tmux sends Home as ESC [ 1 ~, which xterm-256color does not list;
    // Alt+x is ESC x; F-keys are ESC O P or ESC [ 15 ~ and up.
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        fs::remove(status_);
        Prepare();
        Start(80, 16, std::string("TERM=") + term);
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
        ASSERT_EQ(FocusedButton(), "アップデート実行");
        session_->SendKeys(
            {"Home", "End", "M-x", "M-Home", "C-End", "F1", "F2", "F5", "F12", "Insert", "DC", "PageUp"});
        // Tab is read after them: once it has moved the focus, they have
        // all been handled.
        session_->SendKeys({"Tab"});
        ASSERT_TRUE(WaitForFocus("終了")) << session_->Screen();
        EXPECT_EQ(ReadFile(status_), "");
        screen = session_->Screen();
        EXPECT_TRUE(Contains(screen, kInstalledStatus)) << screen;
        EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));  // nothing ran

        // Home and End, as this terminal sends them, scroll the log box.
        session_->SendKeys({"BTab"});
        ASSERT_TRUE(WaitForFocus("アップデート実行"));
        RunUpdate();
        session_->SendKeys({"Tab", "Tab"});
        ASSERT_TRUE(WaitForFocus("none"));
        session_->SendKeys({"End"});
        ASSERT_TRUE(session_->WaitFor(
            [](const std::string& s) {
                return Contains(s, "│C:\\ZevUpdate\\files\\phototool\\plugins\\frames.dll を C:\\") &&
                       !Contains(s, "アップデートの開始");
            },
            &screen))
            << screen;
        session_->SendKeys({"Home"});
        ASSERT_TRUE(session_->WaitForText("│アップデートの開始 ", &screen)) << screen;

        session_->SendKeys({"Escape"});
        EXPECT_EQ(WaitForFileLine(status_), "0");
        session_.reset();
    }
}

TEST_F(TerminalUseTest, TerminalsThatCannotShowTheDialogAreRefused)
{
    struct Case {
        const char* settings;
        const char* said;
    };
    const Case cases[] = {
        {"TERM=dumb", "(TERM=dumb): it cannot move the cursor"},
        {"TERM=zev-no-such-terminal", "(TERM=zev-no-such-terminal): the type is unknown"},
        {"-u TERM", "(TERM=): the type is unknown"},
    };
    std::string registry = ReadFile(prefix_ + "/user.reg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove(status_);
        std::string err = dir_ + "/err";
        Start(100, 30, c.settings, "2>" + ShellQuote(err));
        EXPECT_EQ(WaitForFileLine(status_), "2");
        std::string message = ReadFile(err);
        EXPECT_TRUE(Contains(message, c.said)) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        session_.reset();
    }
    // Nothing was touched: not even the registry keys a start creates.
    EXPECT_EQ(ReadFile(prefix_ + "/user.reg"), registry);
}

TEST_F(TerminalUseTest, TheLogStaysOnTheTerminalAfterTheDialogCloses)
{
    StartAndWaitForOverview(140, 40);
    session_->SendKeys({"Enter"});
    std::string screen;
    ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    ASSERT_TRUE(session_->WaitForText("ZEV-DONE", &screen)) << screen;
    EXPECT_FALSE(Contains(screen, "ZEV update")) << screen;
    // The log, line by line, with the shell's line after it.
    size_t start = screen.find("アップデートの開始\n\n<< フォトツール >>\nC:\\Program Files\\PhotoTool\\");
    size_t last = screen.find(std::string(kLongLogLine) + "\n");
    size_t done = screen.find("ZEV-DONE");
    ASSERT_NE(start, std::string::npos) << screen;
    ASSERT_NE(last, std::string::npos) << screen;
    EXPECT_LT(start, last);
    EXPECT_LT(last, done);
}

TEST_F(TerminalUseTest, WithOutputRedirectedTheDialogUsesTheTerminalAndTheLogGoesToTheOutput)
{
    std::string out = dir_ + "/out";
    Start(100, 30, "", "| cat >" + ShellQuote(out));
    std::string screen;
    ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
    session_->SendKeys({"Enter"});
    ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
    std::string log = ReadFile(out);
    // UTF-8, LF line ends, nothing of the drawing.
    EXPECT_EQ(log.rfind("アップデートの開始\n\n<< フォトツール >>\n", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, std::string("\n") + kLongLogLine + "\n")) << log;
    EXPECT_FALSE(Contains(log, "\r")) << log;
    EXPECT_FALSE(Contains(log, "\x1b")) << log;
    EXPECT_EQ(log.back(), '\n');
}

TEST_F(TerminalUseTest, WithoutAnOpenerTheReadmeIsPagedAndTheDialogComesBack)
{
    // A PATH without xdg-open: only the pagers.
    std::string bin = dir_ + "/bin";
    fs::create_directories(bin);
    for (const char* tool : {"less", "more"})
        fs::create_symlink(CommandOutput(std::string("command -v ") + tool + " | tr -d '\\n'"), bin + "/" + tool);
    struct Case {
        const char* pager;  // $PAGER, or null for none
        const char* shown;  // the readme's first line as the pager shows it
    };
    const Case cases[] = {
        {nullptr, "ZEV update サンプル — フォトツール 2.1"},
        {"less -N", "      1 ZEV update サンプル — フォトツール 2.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pager != nullptr ? c.pager : "no PAGER");
        fs::remove(status_);
        std::string settings = "-u ZEVUPDATE_OPEN -u LESS -u PAGER PATH=" + ShellQuote(bin);
        if (c.pager != nullptr)
            settings += " PAGER=" + ShellQuote(c.pager);
        Start(100, 30, settings);
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
        // Run, exit, log box, README.
        session_->SendKeys({"Tab", "Tab", "Tab"});
        ASSERT_TRUE(WaitForFocus("README"));
        session_->SendKeys({"Enter"});
        ASSERT_TRUE(session_->WaitForText(c.shown, &screen)) << screen;
        EXPECT_FALSE(Contains(screen, "─ ZEV update ─")) << screen;
        session_->SendKeys({"q"});
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
        EXPECT_TRUE(Contains(screen, "│○ フォトツール ")) << screen;
        EXPECT_EQ(FocusedButton(), "README");
        session_->SendKeys({"Escape"});
        EXPECT_EQ(WaitForFileLine(status_), "0");
        session_.reset();
    }
}

TEST_F(TerminalUseTest, TheDialogGrowsWithTheTerminalAndSaysWhenItIsTooSmall)
{
    StartAndWaitForOverview(100, 30);
    session_->SendKeys({"Enter"});
    std::string screen;
    ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    // 100 columns cut the longest line of the log; 200 show it whole, with
    // the status line and the buttons still below the log box.
    EXPECT_FALSE(Contains(screen, kLongLogLine)) << screen;
    session_->Resize(200, 50);
    // The whole redrawn screen: a look in the middle of the redraw may show
    // the log box without what lies below it yet.
    ASSERT_TRUE(session_->WaitFor(
        [](const std::string& s) {
            return Contains(s, kLongLogLine) && Contains(s, kFinishedStatus) && Contains(s, "README");
        },
        &screen))
        << screen;
    EXPECT_LT(screen.find(kLongLogLine), screen.find(kFinishedStatus));
    EXPECT_LT(screen.find(kFinishedStatus), screen.find("README"));

    // 30 x 8: one line that says so, and nothing of the dialog.
    session_->Resize(30, 8);
    ASSERT_TRUE(session_->WaitFor(
        [](const std::string& s) { return Contains(s, "terminal too small (") && !Contains(s, "README"); }, &screen))
        << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '('), 1) << screen;

    // Big enough again: the dialog is back as it was.
    session_->Resize(100, 30);
    ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    EXPECT_FALSE(Contains(screen, "too small")) << screen;
    session_->SendKeys({"Escape"});
    EXPECT_EQ(WaitForFileLine(status_), "0");
}

TEST_F(TerminalUseTest, HelpAndVersionAnswerAndTouchNothing)
{
    struct Case {
        const char* option;
        const char* said;
    };
    const Case cases[] = {
        {"--help", "Usage: zevupdate [--help | --version]\n"},
        {"--version", "zevupdate 1.0.0.1\n"},
    };
    std::string registry = ReadFile(prefix_ + "/user.reg");
    std::string freshPrefix = dir_ + "/never-made";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        for (const std::string& prefix : {prefix_, freshPrefix}) {
            // No terminal needed either.
            std::string out = dir_ + "/out";
            std::string command = "setsid -w env -u ZEVUPDATE_FACE ZEVUPDATE_PREFIX=" + ShellQuote(prefix) + " " +
                                  ShellQuote(Updater() + "/zevupdate") + " " + c.option + " </dev/null >" +
                                  ShellQuote(out) + " 2>&1";
            EXPECT_EQ(system(command.c_str()), 0);
            std::string said = ReadFile(out);
            EXPECT_EQ(said.substr(0, strlen(c.said)), c.said) << said;
        }
    }
    EXPECT_EQ(ReadFile(prefix_ + "/user.reg"), registry);
    EXPECT_FALSE(Exists(freshPrefix));
    EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));
}

TEST_F(TerminalUseTest, WrongCommandLinesAreRefusedWithTheUsage)
{
    struct Case {
        const char* arguments;
        const char* said;  // the first line on standard error
    };
    const Case cases[] = {
        {"--bogus", "zevupdate: unknown option '--bogus'"},
        {"-h", "zevupdate: unknown option '-h'"},
        {"-", "zevupdate: unknown option '-'"},
        {"--help=all", "zevupdate: unknown option '--help=all'"},
        {"--version --bogus", "zevupdate: unknown option '--bogus'"},
        {"UPDATE", "zevupdate: unexpected argument 'UPDATE': the program reads the UPDATE beside itself"},
        {"--help extra", "zevupdate: unexpected argument 'extra': the program reads the UPDATE beside itself"},
        {"--help --version", "zevupdate: --help must be the only argument"},
    };
    std::string registry = ReadFile(prefix_ + "/user.reg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // No terminal: a program that took the command line would say it
        // needs one and end with 2.
        std::string out = dir_ + "/out", err = dir_ + "/err";
        std::string command = "setsid -w env -u ZEVUPDATE_FACE ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                              ShellQuote(Updater() + "/zevupdate") + " " + c.arguments + " </dev/null >" +
                              ShellQuote(out) + " 2>" + ShellQuote(err);
        int status = system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 64);
        EXPECT_EQ(ReadFile(out), "");
        std::string said = ReadFile(err);
        std::string expected = std::string(c.said) + "\n\nUsage: zevupdate [--help | --version]\n";
        EXPECT_EQ(said.substr(0, expected.size()), expected) << said;
        EXPECT_TRUE(Contains(said, "64 for a wrong command line")) << said;
    }
    EXPECT_EQ(ReadFile(prefix_ + "/user.reg"), registry);
    EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));
}

// Ctrl-C and SIGTERM end the program by their signal, so that a shell sees
// an interrupted program and not a failed update (1); the terminal is given
// back first.
TEST_F(TerminalUseTest, CtrlCAndSigtermEndTheProgramByTheirSignal)
{
    struct Case {
        const char* name;
        const char* key;  // a key for the terminal, or none for SIGTERM
        const char* status;
    };
    const Case cases[] = {
        {"Ctrl-C", "C-c", "130"},
        {"SIGTERM", nullptr, "143"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(status_);
        StartAndWaitForOverview();
        ASSERT_EQ(session_->Display("#{alternate_on}"), "1");
        if (c.key != nullptr) {
            session_->SendKeys({c.key});
        } else {
            // The pane's shell runs the program as its one child.
            std::string pid = CommandOutput("pgrep -P " + session_->Display("#{pane_pid}"));
            ASSERT_GT(atoi(pid.c_str()), 1) << pid;
            ASSERT_EQ(kill(atoi(pid.c_str()), SIGTERM), 0);
        }
        EXPECT_EQ(WaitForFileLine(status_), c.status);
        std::string screen;
        EXPECT_TRUE(session_->WaitFor([](const std::string& s) { return Contains(s, "ZEV-DONE"); }, &screen)) << screen;
        EXPECT_FALSE(Contains(screen, "ZEV update")) << screen;
        EXPECT_EQ(session_->Display("#{alternate_on}"), "0");
        EXPECT_TRUE(Exists(PhotoTool() + "/cache.bak"));  // nothing ran
        session_.reset();
    }
}

// The dialog is drawn in UTF-8 whatever the locale: a locale that is not
// UTF-8 is named on standard error, where it stays after the dialog.
TEST_F(TerminalUseTest, ALocaleThatIsNotUtf8IsNamedAndTheDialogStillShows)
{
    struct Case {
        const char* settings;
        const char* said;
    };
    const Case cases[] = {
        {"LC_ALL=C", "zevupdate: the locale (C) is not UTF-8, yet the dialog and its log are written in UTF-8: the "
                     "terminal must show UTF-8 (LANG=C.UTF-8, for example)\n"},
        {"-u LC_ALL LANG=ja_JP.UTF-8 LC_CTYPE=C", "zevupdate: the locale (C) is not UTF-8, yet the dialog and its "
                                                  "log are written in UTF-8: the terminal must show UTF-8 "
                                                  "(LANG=C.UTF-8, for example)\n"},
        {"LC_ALL=C.UTF-8", ""},
        {"-u LC_ALL LANG=ja_JP.UTF-8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove(status_);
        std::string err = dir_ + "/err";
        Start(100, 30, c.settings, "2>" + ShellQuote(err));
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
        session_->SendKeys({"Escape"});
        EXPECT_EQ(WaitForFileLine(status_), "0");
        EXPECT_EQ(ReadFile(err), c.said);
        session_.reset();
    }
}

}  // namespace
}  // namespace zevtest
