// The curses side of the terminal face: drawing the laid-out dialogs and
// turning what the terminal reads into window messages.
#pragma once

#include "TerminalView.h"

#include <cwchar>

namespace zev::posix {

// Draws the dialogs of the last Layout onto the curses screen (not yet
// refreshed).
void DrawDialogs(const TerminalView& view);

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

}  // namespace zev::posix
