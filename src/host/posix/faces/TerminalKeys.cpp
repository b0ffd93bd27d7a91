// Keys and mouse buttons as the dialogs take them on Windows: each key is
// queued as WM_KEYDOWN / WM_KEYUP for the window that has the focus when the
// program reads it, so the dialog manager does Tab, Shift-Tab, Enter, Esc
// and Space itself. Only the scrolling of an edit box that has the focus
// is done here, because the face alone knows how many rows it shows.
#include "TerminalScreen.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace zev::posix {

namespace {

constexpr wint_t kEscape = 27;

// Where a key goes: the focus, as the queue decides when the program reads
// it. When no window has the focus (the run disables the button that had
// it), Windows would send the keys to the dialog as system keys, which the
// dialog ignores until it is activated again; a terminal has no such
// activation, so the keys go to the dialog itself, as if it had the focus:
// Tab then moves into it, Esc presses the exit button and Enter the default
// button, while it is enabled.
void PostKey(UINT vk, bool down)
{
    HWND active = Model().active;
    if (Model().focus == NULL && active != NULL && AcceptsInput(active)) {
        PostMessageA(active, down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 1 : 0xC0000001);
        return;
    }
    PostKeyInput(vk, down);
}

void PressKey(UINT vk, bool shift = false)
{
    if (shift)
        PostKey(VK_SHIFT, true);
    PostKey(vk, true);
    PostKey(vk, false);
    if (shift)
        PostKey(VK_SHIFT, false);
}

// A navigation key: scrolls the focused edit box, or else goes to the
// program like any key (on a button, the arrows move within its group).
InputResult ScrollOrPress(TerminalView& view, UINT vk, EditScroll how)
{
    HWND focus = Model().focus;
    if (focus != NULL && view.ViewOf(focus) != nullptr)
        return view.Scroll(focus, how) ? InputResult::kScrolled : InputResult::kIgnored;
    PressKey(vk);
    return InputResult::kPosted;
}

InputResult HandleMouse(TerminalView& view, MouseState& mouse)
{
    MEVENT event;
    if (getmouse(&event) != OK)
        return InputResult::kIgnored;
    if (event.bstate & BUTTON4_PRESSED) {
        HWND edit = view.EditAt(event.y, event.x);
        return edit != NULL && view.Scroll(edit, EditScroll::WheelUp) ? InputResult::kScrolled : InputResult::kIgnored;
    }
    if (event.bstate & BUTTON5_PRESSED) {
        HWND edit = view.EditAt(event.y, event.x);
        return edit != NULL && view.Scroll(edit, EditScroll::WheelDown) ? InputResult::kScrolled
                                                                        : InputResult::kIgnored;
    }
    HWND under = view.WindowAt(event.y, event.x);
    if (event.bstate & BUTTON1_PRESSED) {
        mouse.pressed = under;
        return InputResult::kIgnored;
    }
    bool click = false;
    if (event.bstate & BUTTON1_RELEASED) {
        click = under != NULL && under == mouse.pressed;
        mouse.pressed = NULL;
    }
    if (event.bstate & BUTTON1_CLICKED)
        click = under != NULL;
    if (!click)
        return InputResult::kIgnored;
    // A disabled control passes the click on, as the queue decides.
    PostMouseClick(under);
    return InputResult::kPosted;
}

InputResult HandleKeyCode(TerminalView& view, MouseState& mouse, wint_t key)
{
    switch (key) {
    case KEY_RESIZE:
        return InputResult::kResized;
    case KEY_MOUSE:
        return HandleMouse(view, mouse);
    case KEY_BTAB:
        PressKey(VK_TAB, true);
        return InputResult::kPosted;
    case KEY_ENTER:
        PressKey(VK_RETURN);
        return InputResult::kPosted;
    case KEY_F(1):
        PressKey(VK_F1);
        return InputResult::kPosted;
    case KEY_UP:
        return ScrollOrPress(view, VK_UP, EditScroll::LineUp);
    case KEY_DOWN:
        return ScrollOrPress(view, VK_DOWN, EditScroll::LineDown);
    case KEY_LEFT:
        return ScrollOrPress(view, VK_LEFT, EditScroll::Left);
    case KEY_RIGHT:
        return ScrollOrPress(view, VK_RIGHT, EditScroll::Right);
    case KEY_PPAGE:
        return ScrollOrPress(view, VK_PRIOR, EditScroll::PageUp);
    case KEY_NPAGE:
        return ScrollOrPress(view, VK_NEXT, EditScroll::PageDown);
    case KEY_HOME:
        return ScrollOrPress(view, VK_HOME, EditScroll::Top);
    case KEY_END:
        return ScrollOrPress(view, VK_END, EditScroll::Bottom);
    default:
        return InputResult::kIgnored;
    }
}

// Control Sequence Introducer: ESC [ parameters intermediates final.
EscapeMeaning DecodeCsi(const std::wstring& rest, bool complete)
{
    EscapeMeaning ignored{EscapeMeaning::kIgnored};
    // X10 mouse report: ESC [ M and three bytes (when curses does not know it).
    if (rest.size() >= 2 && rest[1] == L'M') {
        if (rest.size() < 5 && !complete)
            return EscapeMeaning{EscapeMeaning::kNeedMore};
        return ignored;
    }
    size_t i = 1;
    while (i < rest.size() && rest[i] >= 0x30 && rest[i] <= 0x3F)
        ++i;
    std::wstring params = rest.substr(1, i - 1);
    while (i < rest.size() && rest[i] >= 0x20 && rest[i] <= 0x2F)
        ++i;
    if (i == rest.size())
        return complete ? ignored : EscapeMeaning{EscapeMeaning::kNeedMore};
    wchar_t final = rest[i];
    if (final < 0x40 || final > 0x7E || i + 1 != rest.size())
        return ignored;  // not a sequence after all: Alt+[ and what came next
    // A second parameter is a modifier (Shift, Alt, Ctrl): not a key the
    // dialogs take.
    if (params.find(L';') != std::wstring::npos || params.find_first_of(L"<=>?") != std::wstring::npos)
        return ignored;
    auto key = [](int code) { return EscapeMeaning{EscapeMeaning::kKey, code}; };
    switch (final) {
    case L'A':
        return key(KEY_UP);
    case L'B':
        return key(KEY_DOWN);
    case L'C':
        return key(KEY_RIGHT);
    case L'D':
        return key(KEY_LEFT);
    case L'H':
        return key(KEY_HOME);
    case L'F':
        return key(KEY_END);
    case L'Z':
        return key(KEY_BTAB);
    case L'~':
        if (params == L"1" || params == L"7")
            return key(KEY_HOME);
        if (params == L"4" || params == L"8")
            return key(KEY_END);
        if (params == L"5")
            return key(KEY_PPAGE);
        if (params == L"6")
            return key(KEY_NPAGE);
        return ignored;  // Insert, Delete, F5 and up
    default:
        return ignored;
    }
}

// Single Shift Three: ESC O and one character.
EscapeMeaning DecodeSs3(const std::wstring& rest, bool complete)
{
    if (rest.size() < 2)
        return complete ? EscapeMeaning{EscapeMeaning::kIgnored} : EscapeMeaning{EscapeMeaning::kNeedMore};
    auto key = [](int code) { return EscapeMeaning{EscapeMeaning::kKey, code}; };
    switch (rest[1]) {
    case L'A':
        return key(KEY_UP);
    case L'B':
        return key(KEY_DOWN);
    case L'C':
        return key(KEY_RIGHT);
    case L'D':
        return key(KEY_LEFT);
    case L'H':
        return key(KEY_HOME);
    case L'F':
        return key(KEY_END);
    case L'M':
        return key(KEY_ENTER);
    case L'P':
        return key(KEY_F(1));
    default:
        return EscapeMeaning{EscapeMeaning::kIgnored};
    }
}

}  // namespace

EscapeMeaning DecodeEscape(const std::wstring& rest, bool complete)
{
    if (rest.empty())
        return complete ? EscapeMeaning{EscapeMeaning::kLoneEscape} : EscapeMeaning{EscapeMeaning::kNeedMore};
    if (rest[0] == L'[')
        return DecodeCsi(rest, complete);
    if (rest[0] == L'O')
        return DecodeSs3(rest, complete);
    if (rest[0] == kEscape) {
        // Esc twice is Esc; Esc before a sequence is Alt with that key.
        EscapeMeaning inner = DecodeEscape(rest.substr(1), complete);
        if (inner.kind == EscapeMeaning::kNeedMore || inner.kind == EscapeMeaning::kLoneEscape)
            return inner;
        return EscapeMeaning{EscapeMeaning::kIgnored};
    }
    return EscapeMeaning{EscapeMeaning::kIgnored};  // Alt with a key
}

InputResult HandleEscape(TerminalView& view, MouseState& mouse,
                         const std::function<bool(bool* isKeyCode, wint_t* key)>& next)
{
    std::wstring rest;
    EscapeMeaning meaning = DecodeEscape(rest, false);
    while (meaning.kind == EscapeMeaning::kNeedMore) {
        bool isKeyCode = false;
        wint_t key = 0;
        if (!next(&isKeyCode, &key)) {
            meaning = DecodeEscape(rest, true);
            break;
        }
        if (isKeyCode) {
            // Alt with a key curses knows; a resize is still a resize.
            return key == KEY_RESIZE ? InputResult::kResized : InputResult::kIgnored;
        }
        rest.push_back(static_cast<wchar_t>(key));
        meaning = DecodeEscape(rest, false);
    }
    switch (meaning.kind) {
    case EscapeMeaning::kLoneEscape:
        return HandleInput(view, mouse, false, kEscape);
    case EscapeMeaning::kKey:
        return HandleInput(view, mouse, true, static_cast<wint_t>(meaning.keyCode));
    default:
        return InputResult::kIgnored;
    }
}

InputResult HandleInput(TerminalView& view, MouseState& mouse, bool isKeyCode, wint_t key)
{
    if (isKeyCode)
        return HandleKeyCode(view, mouse, key);
    if (key == L'\t') {
        PressKey(VK_TAB);
    } else if (key == L'\r' || key == L'\n') {
        PressKey(VK_RETURN);
    } else if (key == kEscape) {
        PressKey(VK_ESCAPE);
    } else if (key == L' ') {
        PressKey(VK_SPACE);
    } else if (key >= L'a' && key <= L'z') {
        PressKey(static_cast<UINT>(key - L'a' + 'A'));
    } else if (key >= L'A' && key <= L'Z') {
        PressKey(static_cast<UINT>(key), true);
    } else if (key >= L'0' && key <= L'9') {
        PressKey(static_cast<UINT>(key));
    } else {
        return InputResult::kIgnored;
    }
    return InputResult::kPosted;
}

}  // namespace zev::posix
