// The built-in controls of the dialogs: push buttons, edit boxes and static
// texts, as far as the program's dialogs use them.
#include "WindowModel.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace zev::posix {
void DialogPressDefault(HWND control);
}

using namespace zev::posix;

namespace {

bool InDialog(Window* w)
{
    Window* parent = FindWindowRecord(w->parent);
    return (w->style & WS_CHILD) && parent != nullptr && parent->isDialog;
}

void NotifyClicked(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || !(w->style & WS_CHILD) || w->parent == NULL)
        return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        return 0;
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_BUTTON |
               ((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
        // As the user's click: a hidden or disabled button takes none.
        if (AcceptsInput(hwnd)) {
            SendMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if ((w = FindWindowRecord(hwnd)) != nullptr)
            w->pressed = true;
        return 0;
    case WM_LBUTTONUP:
        if (w->pressed) {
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
        w->pressed = false;
        break;
    case BM_GETSTATE:
        return (w->pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE:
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

int LineCount(const std::string& text)
{
    int lines = 1;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

int VisibleLines(Window* w)
{
    int height = w->rect.bottom - w->rect.top - 4;  // the border
    return std::max(1, height / kEditLineHeight);
}

void ScrollTo(Window* w, int line)
{
    int last = std::max(0, LineCount(w->text) - VisibleLines(w));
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
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multiline ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
        // New text puts the caret, and so the view, at its start.
        w->firstVisibleLine = 0;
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
        return LineCount(w->text);
    case EM_GETFIRSTVISIBLELINE:
        return w->firstVisibleLine;
    case EM_LINESCROLL:
        if (!multiline)
            return FALSE;
        ScrollTo(w, w->firstVisibleLine + static_cast<int>(lParam));
        return TRUE;
    case EM_SETSEL:
        return 0;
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
