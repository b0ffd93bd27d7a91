// The curses side of the terminal face: drawing the laid-out dialogs and
// turning what the terminal reads into window messages.
#pragma once

#include "TerminalView.h"

#include <cwchar>
#include <functional>
#include <string>

namespace zev::posix {

// Draws the dialogs of the last Layout onto the curses screen (not yet
// refreshed).
void DrawDialogs(const TerminalView& view);

// Draws, instead of the dialogs, the one line that says the screen is too
// small for them and what size they need.
void DrawTooSmall(const TerminalView& view);

// A mouse button held down on a window, waiting for its release.
struct MouseState {
    HWND pressed = NULL;
};

enum class InputResult {
    kIgnored,   // nothing the dialogs take
    kPosted,    // messages are queued for the program
    kScrolled,  // the face moved an edit box's view
    kResized,   // the terminal changed size
};

// One key as wget_wch returns it: `isKeyCode` for KEY_* codes.
InputResult HandleInput(TerminalView& view, MouseState& mouse, bool isKeyCode, wint_t key);

// What the characters after an Esc (27) mean, once enough of them are read.
struct EscapeMeaning {
    enum Kind {
        kNeedMore,    // could still be the start of a longer sequence
        kLoneEscape,  // the Esc key itself
        kKey,         // a key the dialogs take: `keyCode` is its KEY_* code
        kIgnored,     // any other key (Alt+key, F-keys, modified keys, mouse reports)
    } kind;
    int keyCode = 0;
};
// `rest` is what followed the Esc; `complete` says that nothing more came
// in time. Terminals send many sequences that their terminfo entry does
// not list (tmux sends ESC [ 1 ~ for Home whatever $TERM says), so the
// common ones are known here, and anything else is passed over whole.
EscapeMeaning DecodeEscape(const std::wstring& rest, bool complete);

// Reads what follows an Esc that curses returned on its own, with `next`
// (false when nothing more comes in time, `isKeyCode` as for HandleInput),
// and handles it: only an Esc that nothing follows is the Esc key.
InputResult HandleEscape(TerminalView& view, MouseState& mouse,
                         const std::function<bool(bool* isKeyCode, wint_t* key)>& next);

}  // namespace zev::posix
