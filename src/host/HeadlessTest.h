// The driver of the headless test face (host/posix/faces): a test, or
// zevtry, runs the program's dialogs in its own process and drives and
// inspects them as a user would, with no display. Linux host only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winapi.h"

namespace zev::posix {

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
