// The headless faces of the Linux window model.
//
// The test face runs in the test program itself: GoogleTest cases (and
// zevtry) give it idle steps, and drive and inspect the dialogs through
// HeadlessTest (host/HeadlessTest.h). Resetting the window model makes it the
// face in use.
//
// The process face serves end-to-end tests of the built program
// (ZEVUPDATE_FACE=headless): whenever the program waits for input it reads
// commands, one per line:
//   dump            print the active dialog: a line `dialog "<caption>"`,
//                   one line per control `<id> <class> enabled|disabled
//                   focus|- "<text>"`, then `end` (texts in UTF-8, with \\,
//                   \", \r, \n and \t escaped)
//   click <id>      click the control as the user would
//   key <name>      press a key: tab, shift-tab, enter, esc, space, up,
//                   down, left, right, pageup, pagedown, f1
//   wait            let the program handle one more message
// Commands are read only while the program waits for input, never while it
// merely polls (PeekMessageA) in the middle of its work. At the end of the
// input the face presses Esc; if the program still waits, it closes the
// active dialog (WM_CLOSE), and then posts the quit request.
#pragma once

#include "../../HeadlessTest.h"
#include "../../winapi.h"
#include "Face.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zev::posix {

std::unique_ptr<Face> MakeHeadlessProcessFace(std::istream& in, std::ostream& out, std::ostream& err);

// The resource id of an icon handle from LoadIconA, or 0.
int IconResourceId(HICON icon);

}  // namespace zev::posix
