// The face for a person at a terminal: it draws the dialogs with ncursesw
// and turns keys and mouse clicks into window messages.
#pragma once

#include "Face.h"
#include "../../RefreshRule.h"

#include <string>

namespace zev::posix {

class TerminalFace : public Face {
public:
    // A line for standard error once the dialogs have closed and the
    // terminal is given back (so that no drawing wipes it).
    virtual void SayWhenClosed(const std::string& line) = 0;
};

// Sets the character-type locale to a UTF-8 one (the user's, else C.UTF-8,
// and then standard error says that the terminal must show UTF-8 all the
// same), makes Ctrl-C and SIGTERM give the terminal back before they end the
// process, and opens the terminal: standard input and output when both are
// one, else /dev/tty, so that the program's output may go to a pipe or a file.
// Returns null, with the reason as one line in `whyNot`, when there is no
// terminal or $TERM is unknown or cannot move the cursor. The terminal is
// taken over only when the first window is shown, and given back whenever
// no window is shown any more; the text of the last multi-line edit box
// closed (the log) is then written to standard output in UTF-8, where it
// stays in the scrollback or goes on to the pipe.
TerminalFace* CreateTerminalFace(std::string* whyNot);

// The face on a terminal that is open already (`inFd` and `outFd`, which the
// face takes over and closes), with the clock that paces its drawing during
// a run. It touches neither the locale nor the signals, and draws whatever
// $TERM says the terminal is.
TerminalFace* OpenTerminalFace(int inFd, int outFd, const zev::RefreshClock& clock);

}  // namespace zev::posix
