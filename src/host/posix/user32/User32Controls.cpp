// The built-in controls of the dialogs: push buttons, edit boxes and static
// texts, as far as the program's dialogs use them.
#include "WindowModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace zev::posix {
// Answers the window messages of the built-in button, edit and static controls. ControlProcedure
// hands out a procedure by class name, and from then on messages drive the control. The procedures
// look up the Window record by handle, keep their state in it (the press, the selection, the first
// visible line, the text limit) and pass on to DefWindowProcA what they do not handle. A button
// reports its click to the parent as WM_COMMAND. A multi-line edit gets Tab, Enter and Esc itself
// and hands them back to its dialog, Enter by way of DialogPressDefault.
void DialogPressDefault(HWND control);
}

using namespace zev::posix;

namespace {

// Looks at the direct parent only, while DialogOf in the dialog code climbs through several
// levels.
bool InDialog(Window* w)
{
    Window* parent = FindWindowRecord(w->parent);
    return (w->style & WS_CHILD) && parent != nullptr && parent->isDialog;
}

// Sends nothing for a top-level button, which has no parent to tell. The parent finds the
// control's id in the low word of wParam and its handle in lParam.
void NotifyClicked(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || !(w->style & WS_CHILD) || w->parent == NULL)
        return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// A click has two halves, down and up, for the mouse and the space bar alike. `pressed` remembers
// the first half, so a release without a press before it reports nothing.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        return 0;
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_BUTTON | ((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
        // As the user's click: a hidden or disabled button takes none.
        if (AcceptsInput(hwnd)) {
            SendMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        // SetFocus sends focus messages, and a handler may destroy this button meanwhile, so the
        // old pointer cannot be used here.
        if ((w = FindWindowRecord(hwnd)) != nullptr)
            w->pressed = true;
        return 0;
    case WM_LBUTTONUP:
        if (w->pressed) {
            // Cleared before the notification, because the parent's handler may destroy the button
            // and leave `w` dangling.
            w->pressed = false;
            NotifyClicked(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            w->pressed = true;
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            if (w->pressed) {
                w->pressed = false;
                NotifyClicked(hwnd);
            }
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // Losing the focus calls off a half-done press: space down, focus away, space up gives no
        // click.
        w->pressed = false;
        break;
    case BM_GETSTATE:
        return (w->pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE:
        // Swaps the button type in the low word and keeps the WS_ bits in the high word:
        // 0x50010000 with wParam 1 becomes 0x50010001.
        w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | static_cast<DWORD>(wParam & 0xFFFF);
        if (lParam)
            InvalidateTree(hwnd);
        return 0;
    case WM_CHAR:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr int kEditLineHeight = 12;  // pixels of one line in the 9-point font

// A box 100 pixels high shows (100 - 4) / 12 = 8 lines. The minimum of 1 keeps paging moving in a
// very small box.
int VisibleLines(Window* w)
{
    int height = w->rect.bottom - w->rect.top - 4;  // the border
    return std::max(1, height / kEditLineHeight);
}

// The line (from 0) that holds the byte at `position`.
int CaretLine(const std::string& text, size_t position)
{
    int line = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos && at + 2 <= position; at = text.find("\r\n", at + 2))
        ++line;
    return line;
}

void ScrollTo(Window* w, int line)
{
    int last = std::max(0, TextLineCount(w) - VisibleLines(w));
    int clamped = std::clamp(line, 0, last);
    if (clamped != w->firstVisibleLine) {
        w->firstVisibleLine = clamped;
        InvalidateTree(w->handle);
        NotifyWindowsChanged();
    }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        return 0;
    bool multiline = (w->style & ES_MULTILINE) != 0;
    switch (msg) {
    case WM_GETDLGCODE:
        // DLGC_WANTALLKEYS is the same bit as DLGC_WANTMESSAGE, so IsDialogMessageA leaves Tab,
        // Enter and Esc to a multi-line edit. For a single-line one it handles them itself.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multiline ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
        // New text puts the caret, and so the view, at its start.
        w->firstVisibleLine = 0;
        w->selStart = w->selEnd = 0;
        // DefWindowProcA stores the text and announces the change, so the view has to be reset
        // before that.
        break;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
            ScrollTo(w, w->firstVisibleLine - 1);
            return 0;
        case VK_DOWN:
            ScrollTo(w, w->firstVisibleLine + 1);
            return 0;
        case VK_PRIOR:
            ScrollTo(w, w->firstVisibleLine - VisibleLines(w));
            return 0;
        case VK_NEXT:
            ScrollTo(w, w->firstVisibleLine + VisibleLines(w));
            return 0;
        case VK_TAB:
            if (multiline && InDialog(w))
                SendMessageA(w->parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return 0;
        case VK_ESCAPE:
            // Posted, so this procedure has returned before the dialog deals with the close.
            if (multiline && InDialog(w))
                PostMessageA(w->parent, WM_CLOSE, 0, 0);
            return 0;
        case VK_RETURN:
            if (multiline && !(w->style & ES_WANTRETURN) && InDialog(w))
                DialogPressDefault(hwnd);
            return 0;
        default:
            break;
        }
        break;
    case WM_CHAR:
        return 0;  // the program's edit boxes are read-only
    case EM_GETLINECOUNT:
        return TextLineCount(w);
    case EM_GETFIRSTVISIBLELINE:
        return w->firstVisibleLine;
    case EM_LINESCROLL:
        if (!multiline)
            return FALSE;
        ScrollTo(w, w->firstVisibleLine + static_cast<int>(lParam));
        return TRUE;
    case EM_SETSEL: {
        // Positions past the end mean the end; a start of -1 only drops the
        // selection, leaving the caret where it was.
        if (static_cast<int>(wParam) == -1) {
            w->selStart = w->selEnd;
            return 0;
        }
        size_t size = w->text.size();
        size_t start = std::min(static_cast<size_t>(static_cast<UINT>(wParam)), size);
        size_t end =
            static_cast<int>(lParam) == -1 ? size : std::min(static_cast<size_t>(static_cast<UINT>(lParam)), size);
        // Puts reversed ends in order: 7 and 3 select bytes 3 to 7.
        w->selStart = std::min(start, end);
        w->selEnd = std::max(start, end);
        return 0;
    }
    case EM_GETSEL:
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(w->selStart);
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(w->selEnd);
        // The packed result has 16 bits for each position; callers with longer texts need the two
        // pointers.
        return w->selEnd > 0xFFFF ? -1 : MAKELONG(w->selStart, w->selEnd);
    case EM_REPLACESEL: {
        // As Windows' edit control: the text goes in at the selection, cut to
        // what the limit leaves room for; the caret ends behind it and is
        // scrolled into view.
        const char* text = reinterpret_cast<const char*>(lParam);
        std::string_view insert = text != nullptr ? text : "";
        size_t kept = w->text.size() - (w->selEnd - w->selStart);
        // With 10 bytes, 3 of them selected, 7 are kept; a limit of 9 leaves room for 2. The test
        // guards the unsigned subtraction, since WM_SETTEXT can store more than the limit.
        size_t room = w->textLimit > kept ? w->textLimit - kept : 0;
        if (insert.size() > room)
            insert = insert.substr(0, room);
        size_t caret = w->selStart + insert.size();
        ReplaceWindowRecordText(w, w->selStart, w->selEnd, insert);
        w->selStart = w->selEnd = caret;
        if (multiline) {
            // At the end of the text the cached line count gives the caret's line without a scan,
            // which keeps repeated appends cheap.
            int caretLine = caret == w->text.size() ? TextLineCount(w) - 1 : CaretLine(w->text, caret);
            if (caretLine < w->firstVisibleLine)
                ScrollTo(w, caretLine);
            else if (caretLine >= w->firstVisibleLine + VisibleLines(w))
                ScrollTo(w, caretLine - VisibleLines(w) + 1);
        }
        return 0;
    }
    case EM_LIMITTEXT:
        // 0 lifts the limit as far as Windows does.
        w->textLimit = wParam != 0 ? static_cast<size_t>(wParam) : (multiline ? SIZE_MAX : 0x7FFFFFFE);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(std::min<size_t>(w->textLimit, 0xFFFFFFFF));
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace zev::posix {

// Matches without regard to case but hands back the table's spelling, which other code compares
// exactly with "Button" or "Static". On no match `canonicalName` stays as it was.
WNDPROC ControlProcedure(const std::string& className, std::string* canonicalName)
{
    struct Known {
        const char* name;
        WNDPROC proc;
    };
    static const Known known[] = {{"Button", ButtonProc}, {"Edit", EditProc}, {"Static", StaticProc}};
    for (const Known& k : known) {
        if (strcasecmp(className.c_str(), k.name) == 0) {
            *canonicalName = k.name;
            return k.proc;
        }
    }
    return nullptr;
}

}  // namespace zev::posix
