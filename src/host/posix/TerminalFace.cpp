#include "TerminalFace.h"

#include "TerminalScreen.h"

#include <chrono>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace zev::posix {

namespace {

constexpr int kEscapeDelayMs = 25;
constexpr int kWaitSliceMs = 1000;
constexpr int kHangupRetryMs = 200;
constexpr int kRunDrawIntervalMs = 100;

bool UseUtf8Locale()
{
    if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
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

class TerminalFace final : public Face {
public:
    ~TerminalFace() override
    {
        Leave();
        if (screen_ != nullptr)
            delscreen(screen_);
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
            pollfd fd = {STDIN_FILENO, POLLIN, 0};
            if (poll(&fd, 1, kWaitSliceMs) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
                hungUp_ = true;
        }
    }

    // The program polls at every step of a run, which may be thousands a
    // second: the screen is drawn at most every kRunDrawIntervalMs then,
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
        if (inCurses_ && !AnyWindowShown())
            Leave();
    }

private:
    bool Enter()
    {
        if (inCurses_)
            return true;
        if (screen_ == nullptr) {
            screen_ = newterm(nullptr, stdout, stdin);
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
        dirty_ = true;
        return true;
    }

    void Leave()
    {
        if (!inCurses_)
            return;
        endwin();
        inCurses_ = false;
    }

    void DrawIfDirty()
    {
        if (!dirty_ || hungUp_)
            return;
        if (!AnyWindowShown()) {
            Leave();
            dirty_ = false;
            return;
        }
        if (!Enter())
            return;
        view_.Layout(LINES, COLS);
        werase(stdscr);
        DrawDialogs(view_);
        wrefresh(stdscr);
        dirty_ = false;
        lastDraw_ = std::chrono::steady_clock::now();
    }

    void DrawIfDue()
    {
        if (!dirty_)
            return;
        auto now = std::chrono::steady_clock::now();
        if (now - lastDraw_ < std::chrono::milliseconds(kRunDrawIntervalMs))
            return;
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

    SCREEN* screen_ = nullptr;
    bool inCurses_ = false;
    bool dirty_ = true;
    bool hungUp_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
    TerminalView view_;
    MouseState mouse_;
};

}  // namespace

Face* CreateTerminalFace()
{
    UseUtf8Locale();
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return nullptr;
    del_curterm(cur_term);  // only a check: the screen makes its own
    return new TerminalFace();
}

}  // namespace zev::posix
