#include "TerminalFace.h"

#include "Encoding.h"
#include "TerminalPager.h"
#include "TerminalScreen.h"
#include "../../RefreshRule.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace zev::posix {

namespace {

constexpr int kEscapeDelayMs = 25;
// After an Esc, how long to wait for the rest of a key's sequence.
constexpr int kEscapeGapMs = 100;
constexpr int kWaitSliceMs = 1000;
constexpr int kHangupRetryMs = 200;
// While the program polls, the screen is drawn at most every 100 ms,
// whatever a draw costs.
constexpr zev::RefreshPacing kRunDrawPacing = {0, 0, 0, 100 * 1000, 100 * 1000};

// Sets a UTF-8 character-type locale: the user's when it is one, else
// C.UTF-8. Returns the user's locale when that is not UTF-8 (the terminal
// is then likely set for another character set), else empty.
std::string UseUtf8Locale()
{
    std::string otherLocale;
    if (const char* name = std::setlocale(LC_CTYPE, ""); name != nullptr) {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
            return otherLocale;
        otherLocale = name;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return otherLocale;
}

// Whether curses has the terminal, for the signal handler.
volatile sig_atomic_t g_inCurses = 0;

// Ctrl-C and SIGTERM: the terminal is given back, then the process ends by
// the signal as it would have without a handler, so that the caller sees
// an interrupted program (a shell's 130 or 143), not a failed update.
void OnInterrupt(int sig)
{
    if (g_inCurses)
        endwin();  // as curses' own handler does; the process ends right after
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as this handler returns
}

// Put in place before curses starts, so that curses leaves out its own
// handler (which ends the process with status 1); a signal that is ignored
// (nohup) stays ignored.
void CatchInterrupts()
{
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction ours = {};
        ours.sa_handler = OnInterrupt;
        sigemptyset(&ours.sa_mask);
        sigaction(sig, &ours, nullptr);
    }
}

bool AnyWindowShown()
{
    for (HWND hwnd : Model().order) {
        const Window* w = FindWindowRecord(hwnd);
        if (w != nullptr && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE))
            return true;
    }
    return false;
}

// Input read earlier that the program has not taken yet. The next key is
// read only after it, so that it goes where the focus is by then.
bool InputQueued()
{
    for (const MSG& msg : Model().queue)
        if (msg.hwnd == KeyboardInputTarget() || (msg.message >= WM_KEYDOWN && msg.message <= 0x0109) ||
            (msg.message >= WM_LBUTTONDOWN && msg.message <= 0x020E))
            return true;
    return false;
}

// The log as a terminal shows it: UTF-8, lines ended by LF; other control
// characters but the tab dropped, as the edit box drops them.
std::string LogForTerminal(const std::string& cp932)
{
    std::string utf8 = Cp932ToUtf8(cp932);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (c >= 0x20 || c == '\t') {
            out += static_cast<char>(c);
        }
    }
    if (out.find_first_not_of(" \t\n") == std::string::npos)
        return std::string();
    if (out.back() != '\n')
        out += '\n';
    return out;
}

void WriteAllOf(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Writes all of `text`, or as much as the reader takes: a reader that has
// gone (`zevupdate | head`) must not end the program with SIGPIPE.
void WriteAll(int fd, const std::string& text)
{
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    WriteAllOf(fd, text);
    sigaction(SIGPIPE, &old, nullptr);
}

// The terminal the face draws on: standard input and output, or /dev/tty.
struct Tty {
    int inFd = STDIN_FILENO;
    int outFd = STDOUT_FILENO;
    FILE* in = stdin;
    FILE* out = stdout;
    bool opened = false;  // our own streams, closed with the face
};

class TerminalFaceImpl final : public TerminalFace {
public:
    TerminalFaceImpl(const Tty& tty, const zev::RefreshClock& clock) : tty_(tty), drawPace_(kRunDrawPacing, clock) {}

    ~TerminalFaceImpl() override
    {
        Leave();
        if (screen_ != nullptr)
            delscreen(screen_);
        if (tty_.opened) {
            std::fclose(tty_.in);
            std::fclose(tty_.out);
        }
    }

    void SayWhenClosed(const std::string& line) override { closingNote_ = line; }

    void WindowDestroying(HWND hwnd) override
    {
        const Window* w = FindWindowRecord(hwnd);
        if (w != nullptr && w->className == "Edit" && (w->style & ES_MULTILINE))
            closedLog_ = w->text;
    }

    bool ShowDocument(const std::string& linuxPath) override
    {
        if (hungUp_)
            return false;
        bool wasInCurses = inCurses_;
        Leave();
        bool shown = RunPager(linuxPath, tty_.inFd, tty_.outFd);
        if (wasInCurses && AnyWindowShown())
            Enter();
        dirty_ = true;
        return shown;
    }

    void WaitForInput() override
    {
        if (!Enter())
            return HangUp();
        while (true) {
            DrawIfDirty();
            if (hungUp_)
                return HangUp();
            InputResult result;
            if (ReadOne(&result)) {
                if (result == InputResult::kPosted)
                    return;
                continue;
            }
            pollfd fd = {tty_.inFd, POLLIN, 0};
            if (poll(&fd, 1, kWaitSliceMs) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
                hungUp_ = true;
        }
    }

    // The program polls at every step of a run, which may be thousands a
    // second: the screen is drawn at most every so often then (kRunDrawPacing),
    // while keys are still read at every poll and a scroll is drawn at once.
    void PollInput() override
    {
        DrawIfDue();
        if (!inCurses_ || hungUp_ || InputQueued())
            return;
        // Scrolling and resizing are done here; stop at the first key that
        // the program has to see.
        InputResult result;
        while (ReadOne(&result) && result != InputResult::kPosted)
            DrawIfDirty();
    }

    void WindowsChanged() override
    {
        dirty_ = true;
        // Give the terminal back as soon as nothing is shown: the program
        // may end right after (ExitProcess runs no clean-up).
        if (!AnyWindowShown())
            CloseScreen();
    }

private:
    bool Enter()
    {
        if (inCurses_)
            return true;
        if (screen_ == nullptr) {
            screen_ = newterm(nullptr, tty_.out, tty_.in);
            if (screen_ == nullptr)
                return false;
            set_term(screen_);
            cbreak();
            noecho();
            nonl();
            intrflush(stdscr, FALSE);
            keypad(stdscr, TRUE);
            nodelay(stdscr, TRUE);
            set_escdelay(kEscapeDelayMs);
            curs_set(0);
            mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED,
                      nullptr);
            mouseinterval(0);
        } else {
            // Back from endwin: the next refresh restores the screen.
            clearok(curscr, TRUE);
        }
        inCurses_ = true;
        g_inCurses = 1;
        shownOnce_ = true;
        dirty_ = true;
        return true;
    }

    void Leave()
    {
        if (!inCurses_)
            return;
        g_inCurses = 0;
        endwin();
        inCurses_ = false;
    }

    // Nothing is shown any more: the terminal is given back, and what is to
    // be kept is written where it stays.
    void CloseScreen()
    {
        Leave();
        if (!shownOnce_)
            return;
        if (!closingNote_.empty()) {
            WriteAll(STDERR_FILENO, closingNote_ + "\n");
            closingNote_.clear();
        }
        std::string log = LogForTerminal(closedLog_);
        closedLog_.clear();
        if (!log.empty()) {
            std::fflush(stdout);
            WriteAll(STDOUT_FILENO, log);
        }
    }

    void DrawIfDirty()
    {
        if (!dirty_ || hungUp_)
            return;
        if (!AnyWindowShown()) {
            CloseScreen();
            dirty_ = false;
            return;
        }
        if (!Enter())
            return;
        uint64_t started = drawPace_.ShowStarts();
        view_.Layout(LINES, COLS);
        werase(stdscr);
        if (view_.TooSmall())
            DrawTooSmall(view_);
        else
            DrawDialogs(view_);
        wrefresh(stdscr);
        dirty_ = false;
        drawPace_.Shown(started);
    }

    void DrawIfDue()
    {
        if (dirty_ && drawPace_.Due())
            DrawIfDirty();
    }

    // Takes one key or mouse event if one is waiting.
    bool ReadOne(InputResult* result)
    {
        wint_t key = 0;
        int status = wget_wch(stdscr, &key);
        if (status == ERR)
            return false;
        if (view_.Dialogs().empty())
            view_.Layout(LINES, COLS);
        if (status != KEY_CODE_YES && key == 27)
            *result = HandleEscape(view_, mouse_, [](bool* isKeyCode, wint_t* next) {
                wtimeout(stdscr, kEscapeGapMs);
                int got = wget_wch(stdscr, next);
                nodelay(stdscr, TRUE);
                *isKeyCode = got == KEY_CODE_YES;
                return got != ERR;
            });
        else
            *result = HandleInput(view_, mouse_, status == KEY_CODE_YES, key);
        if (*result == InputResult::kResized)
            clearok(curscr, TRUE);
        if (*result == InputResult::kResized || *result == InputResult::kScrolled)
            dirty_ = true;
        return true;
    }

    // The terminal has gone: close the dialog as soon as it lets itself be
    // closed (its exit button may be disabled during a run).
    void HangUp()
    {
        hungUp_ = true;
        Leave();
        usleep(kHangupRetryMs * 1000);
        if (Model().active != NULL)
            PostMessageA(Model().active, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
    }

    Tty tty_;
    SCREEN* screen_ = nullptr;
    bool inCurses_ = false;
    bool shownOnce_ = false;
    std::string closingNote_;
    std::string closedLog_;
    bool dirty_ = true;
    bool hungUp_ = false;
    zev::RefreshRule drawPace_;
    TerminalView view_;
    MouseState mouse_;
};

}  // namespace

TerminalFace* CreateTerminalFace(std::string* whyNot)
{
    std::string otherLocale = UseUtf8Locale();
    Tty tty;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        int second = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
        if (fd < 0 || second < 0) {
            if (fd >= 0)
                close(fd);
            *whyNot = "zevupdate: needs a terminal (or ZEVUPDATE_FACE=headless for commands on standard input)";
            return nullptr;
        }
        tty.inFd = fd;
        tty.outFd = second;
        tty.in = fdopen(fd, "r");
        tty.out = fdopen(second, "w");
        tty.opened = true;
    }
    const char* term = std::getenv("TERM");
    std::string termName = term != nullptr ? term : "";
    int error = 0;
    bool known = !termName.empty() && setupterm(nullptr, tty.outFd, &error) == OK;
    bool usable = false;
    if (known) {
        // A terminal that cannot move its cursor (dumb, a printing one)
        // cannot show a dialog.
        const char* cup = tigetstr("cup");
        usable = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && tigetflag("hc") <= 0;
        del_curterm(cur_term);  // only a check: the screen makes its own
    }
    if (!usable) {
        *whyNot = "zevupdate: cannot draw the dialog on this terminal (TERM=" + termName +
                  "): " + (known ? "it cannot move the cursor" : "the type is unknown") +
                  "; set TERM to the terminal's type, for example xterm-256color";
        if (tty.opened) {
            std::fclose(tty.in);
            std::fclose(tty.out);
        }
        return nullptr;
    }
    // Said before the dialog takes the screen, so that it is there after
    // the dialog however the program ends.
    if (!otherLocale.empty())
        WriteAll(STDERR_FILENO, "zevupdate: the locale (" + otherLocale +
                                    ") is not UTF-8, yet the dialog and its log are written in UTF-8: "
                                    "the terminal must show UTF-8 (LANG=C.UTF-8, for example)\n");
    CatchInterrupts();
    return new TerminalFaceImpl(tty, zev::PerformanceCounterClock());
}

TerminalFace* OpenTerminalFace(int inFd, int outFd, const zev::RefreshClock& clock)
{
    Tty tty;
    tty.inFd = inFd;
    tty.outFd = outFd;
    tty.in = fdopen(inFd, "r");
    tty.out = fdopen(outFd, "w");
    tty.opened = true;
    if (tty.in == nullptr || tty.out == nullptr) {
        if (tty.in != nullptr)
            std::fclose(tty.in);
        if (tty.out != nullptr)
            std::fclose(tty.out);
        return nullptr;
    }
    return new TerminalFaceImpl(tty, clock);
}

}  // namespace zev::posix
