// The face for a person at a terminal: it draws the dialogs with ncursesw
// and turns keys and mouse clicks into window messages.
#pragma once

#include "Face.h"

namespace zev::posix {

// Sets the character-type locale to a UTF-8 one (the user's, else C.UTF-8)
// and checks that $TERM can be driven. Returns null when it cannot; the
// terminal is taken over only when the first window is shown, and given
// back whenever no window is shown any more.
Face* CreateTerminalFace();

}  // namespace zev::posix
