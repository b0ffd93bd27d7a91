// The Linux host's windows: plain records behind opaque handles, one
// thread message queue, the keyboard focus and the active window. user32's
// calls (User32*.cpp, MessageQueue.cpp) work on this state; the faces
// (Headless*.cpp, the terminal) read it.
#pragma once

#include "../../winapi.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zev::posix {

struct Window {
    HWND handle = NULL;
    std::string className;  // as Windows reports it: "#32770", "Button", "Edit", "Static"
    int id = 0;
    std::string text;  // code page 932
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = NULL;                       // for WS_CHILD windows
    HWND owner = NULL;                        // for top-level windows
    std::vector<HWND> children;               // creation order, which is the tab order
    RECT rect = {};                           // pixels: relative to the parent's client area, or the screen
    int iconicWidth = 32, iconicHeight = 32;  // the client area while minimised
    WNDPROC wndProc = nullptr;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    int defId = IDOK;
    HWND savedFocus = NULL;  // the control to focus again when reactivated

    LONG_PTR userData = 0;
    HICON iconBig = NULL, iconSmall = NULL;
    bool needsPaint = false;
    // WM_SETREDRAW FALSE: changes to the window and its children are not
    // drawn, and invalidating them has no effect, until it is turned on.
    bool redrawOff = false;

    // Controls.
    bool pressed = false;      // a button held down by mouse or space bar
    int firstVisibleLine = 0;  // an edit's vertical scroll position
    // Edits: the selection in bytes (start <= end), the most text
    // EM_REPLACESEL may leave (Windows' default before EM_SETLIMITTEXT), and
    // the number of lines, counted once and kept up to date on appends.
    size_t selStart = 0, selEnd = 0;
    size_t textLimit = 32767;
    int lineCount = -1;  // -1: not counted yet

    // Counts the changes of `text` that touched bytes before its old end; a
    // face that has seen the same count knows the text only grew since.
    unsigned textRewrites = 0;
};

struct TextJournalEntry {
    HWND hwnd;
    int id;
    std::string className;
    std::string text;
};

struct DrawIconRecord {
    HWND hwnd = NULL;
    HDC hdc = NULL;
    int x = 0, y = 0;
    HICON icon = NULL;
    int count = 0;  // DrawIcon calls since the model was reset
};

struct WindowModel {
    std::map<HWND, std::unique_ptr<Window>> windows;  // live windows
    std::vector<HWND> order;                          // live windows in creation order
    uintptr_t nextHandle = 0x10000;
    HWND focus = NULL;
    HWND active = NULL;

    std::deque<MSG> queue;
    bool quitPending = false;
    int quitCode = 0;
    bool keyDown[256] = {};

    // Every text set on a control, kept only when a test asks for it: a
    // long run would otherwise keep every version of its log.
    bool keepTextJournal = false;
    std::vector<TextJournalEntry> textJournal;
    DrawIconRecord lastDrawIcon;
    int beepCount = 0;
};

WindowModel& Model();
Window* FindWindowRecord(HWND hwnd);
// The same, for a handle passed to user32: when there is no such window it
// sets ERROR_INVALID_WINDOW_HANDLE as the last error, as Windows does.
Window* FindWindowRecordOrFail(HWND hwnd);

// Dialog units to pixels, with the base units of the 9-point dialog font:
// 6 pixels across and 12 down, so 1 dialog unit is 1.5 pixels both ways.
int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);

// Creates a window record; the caller fills in the rest.
Window* NewWindow(const std::string& className, HWND parent, HWND owner, DWORD style);
// The built-in control procedures; null for a class the host does not know.
WNDPROC ControlProcedure(const std::string& className, std::string* canonicalName);

// True when the window would take mouse and keyboard input: it and every
// window above it are visible and enabled.
bool AcceptsInput(HWND hwnd);
// The top-level window that holds hwnd.
HWND TopLevelOf(HWND hwnd);
// Makes a top-level window the active one. The focus leaves the window
// that was active (a dialog remembers its focused control); a dialog that
// becomes active gets its remembered control back when asked to.
void Activate(HWND top, bool restoreFocus);
// Marks the window and its children for painting.
void InvalidateTree(HWND hwnd);
// Whether WM_SETREDRAW has turned drawing off for the window or a parent.
bool DrawingOff(HWND hwnd);

// Replaces the window's text; every change of a text goes through here.
void SetWindowRecordText(Window* w, std::string text);
// Replaces the bytes [from, to) of the window's text with `insert`.
void ReplaceWindowRecordText(Window* w, size_t from, size_t to, std::string_view insert);
// The lines of the text as an edit box shows them: CR LF ends a line.
int TextLineCount(Window* w);

// Destroys every window and forgets every message, the quit request, the
// journal (which is kept no more until asked for) and the records of drawing.
void ResetModel();

// Tells the current face that something it may show has changed.
void NotifyWindowsChanged();

// Input as the user makes it. A key goes to the window that has the focus
// when the program reads it (as WM_SYSKEYDOWN/UP to the active window when
// none has); a click goes to the window if it takes input by then, or else
// to its nearest ancestor that does.
void PostKeyInput(UINT vk, bool down);
void PostMouseClick(HWND hwnd);

// The handle that marks queued keyboard input until it is read.
inline HWND KeyboardInputTarget()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
}

}  // namespace zev::posix
