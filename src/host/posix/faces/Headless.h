// The headless faces of the Linux window model.
//
// The test face runs in the test program itself: GoogleTest cases give it
// idle steps, and drive and inspect the dialogs through HeadlessTest.
// Resetting the window model makes it the face in use.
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

#include "../../winapi.h"
#include "Face.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zev::posix {

Face* HeadlessTestFace();
std::unique_ptr<Face> MakeHeadlessProcessFace(std::istream& in, std::ostream& out, std::ostream& err);

// The resource id of an icon handle from LoadIconA, or 0.
int IconResourceId(HICON icon);

namespace HeadlessTest {

// Destroys every window, empties the queue, drops the quit request, the
// text history (and stops keeping it), the drawing records, the idle steps, the poll and paint hooks, and
// makes the test face current. Call it at the start of every test.
void ResetWindowModel();

// Each time the program waits on an empty queue, the next step runs. When
// none is left and nothing was posted, the face posts the quit request
// (ending a modal loop with -1) and notes that it ran out.
void SetIdleSteps(std::vector<std::function<void()>> steps);
bool RanOutOfSteps();
int StepsTaken();

// Runs at every PeekMessageA, i.e. while the program polls in the middle
// of its work (for example between the steps of an update run).
void SetPollHook(std::function<void()> hook);
// Runs as each window's paint begins (BeginPaint), with the window.
void SetPaintHook(std::function<void(HWND)> hook);

// The dialog the user is looking at: the active window, or else the newest
// visible dialog; NULL when there is none.
HWND ActiveDialog();
// A top-level window by its caption (code page 932), or NULL.
HWND FindWindowByCaption(const char* cp932);

std::string ControlText(HWND dlg, int id);  // code page 932; empty when absent
bool ControlEnabled(HWND dlg, int id);      // false when absent
bool ControlVisible(HWND dlg, int id);      // with its dialog; false when absent
int FocusedControlId();                     // 0 when no control has the focus

// Clicks the control as the user would: only an enabled control on a
// visible, enabled dialog takes the click. Returns whether it was posted.
bool Click(HWND dlg, int id);
// Presses and releases a key, with Shift held when asked. The key goes to
// whatever has the focus when the program reads it.
void PressKey(UINT vk, bool shift = false);

// Starts keeping the history of control texts (ResetWindowModel stops it):
// the program itself keeps only each control's current text.
void KeepTextHistory();
// Every text shown by any control with this id since KeepTextHistory, oldest
// first: one entry per change, whether by WM_SETTEXT or EM_REPLACESEL.
std::vector<std::string> TextHistory(int ctrlId);
void ClearTextHistory();

struct DrawnIcon {
    HWND hwnd = NULL;
    int x = 0, y = 0;
    HICON icon = NULL;
    int count = 0;  // DrawIcon calls since the reset
};
DrawnIcon LastDrawIcon();

// The client area a minimised window reports (32 × 32 unless set).
void SetIconicClientSize(HWND hwnd, int width, int height);
// The icons set with WM_SETICON.
HICON WindowIcon(HWND hwnd, int which);
// MessageBeep calls since the reset (a refused Enter or Esc beeps).
int BeepCount();

}  // namespace HeadlessTest

}  // namespace zev::posix
