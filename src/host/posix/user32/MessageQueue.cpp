// The thread's message queue. Posted messages come first, in order; then
// the quit request, which PostQuitMessage only flags; then WM_PAINT for a
// window that needs painting. When nothing is left, the face is asked.
#include "Face.h"
#include "WindowModel.h"

namespace zev::posix {

namespace {

// Null until SetFace is called; CurrentFace then substitutes its fallback. The pointer is only
// borrowed: nothing here deletes the face.
Face* g_face = nullptr;

// The face of a program that has none: no one to give input, so waiting
// ends the program (the quit request ends a modal loop with -1).
class NoFace : public Face {
public:
    // Setting the quit flag is what lets GetMessageA's loop end: its next TakeMessage finds
    // WM_QUIT under any filter.
    void WaitForInput() override { PostQuitMessage(0); }
};

bool InRange(UINT message, UINT first, UINT last)
{
    // A range of 0 to 0 means no filter; otherwise both ends are included.
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

bool MatchesWindow(HWND filter, HWND hwnd)
{
    return filter == NULL || filter == hwnd || IsChild(filter, hwnd);
}

bool IsMouseMessage(UINT message)
{
    return message >= 0x0200 && message <= 0x020E;
}

// The mouse reaches the window under it only when that window takes input;
// otherwise the nearest ancestor that does gets it, or none.
HWND MouseTarget(HWND hwnd)
{
    // The climb goes on only from a WS_CHILD window, so a top-level window that takes no input
    // yields NULL rather than passing the click to its owner.
    for (Window* w = FindWindowRecord(hwnd); w != nullptr;
         w = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr) {
        if (AcceptsInput(w->handle))
            return w->handle;
    }
    return NULL;
}

void TrackKeys(const MSG& msg)
{
    if (msg.wParam >= 256)
        return;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        Model().keyDown[msg.wParam] = true;
    else if (msg.message == WM_KEYUP || msg.message == 0x0105 /* WM_SYSKEYUP */)
        Model().keyDown[msg.wParam] = false;
}

// Works on a copy of each entry, so a message that is only peeked at, or filtered out, keeps its
// original address and is resolved afresh next time.
bool TakeMessage(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, UINT remove)
{
    WindowModel& model = Model();
    for (auto it = model.queue.begin(); it != model.queue.end();) {
        MSG msg = *it;
        // Key input gets its window when it is read, not when it is posted, so it follows focus
        // changes made by earlier messages. With no focus it goes to the active window as a system
        // key: WM_KEYDOWN becomes WM_SYSKEYDOWN.
        if (msg.hwnd == KeyboardInputTarget()) {
            msg.hwnd = model.focus;
            if (msg.hwnd == NULL) {
                msg.hwnd = model.active;
                msg.message = msg.message == WM_KEYDOWN ? WM_SYSKEYDOWN : 0x0105 /* WM_SYSKEYUP */;
            }
            if (msg.hwnd == NULL) {
                // With neither focus nor active window the key is dropped for good, even when the
                // caller only peeks.
                it = model.queue.erase(it);
                continue;
            }
        } else if (msg.hwnd != NULL && IsMouseMessage(msg.message)) {
            msg.hwnd = MouseTarget(msg.hwnd);
            if (msg.hwnd == NULL) {
                it = model.queue.erase(it);
                continue;
            }
        }
        // Tested after retargeting, so filters see the final window and message. What does not
        // match stays queued in its place.
        if (!InRange(msg.message, first, last) || !MatchesWindow(hWnd, msg.hwnd)) {
            ++it;
            continue;
        }
        if (remove & PM_REMOVE) {
            model.queue.erase(it);
            // Key state changes when a message is taken, not when it is posted, so GetKeyState
            // agrees with the input the program has read so far.
            TrackKeys(msg);
        }
        *lpMsg = msg;
        return true;
    }

    // The quit request is taken whatever the message range asked for.
    if (model.quitPending) {
        *lpMsg = MSG{NULL, WM_QUIT, static_cast<WPARAM>(model.quitCode), 0, 0, {0, 0}};
        if (remove & PM_REMOVE)
            model.quitPending = false;
        return true;
    }

    if (InRange(WM_PAINT, first, last)) {
        // The first match in model.order wins. needsPaint is not cleared here, even with
        // PM_REMOVE, so WM_PAINT keeps coming until the flag is reset.
        for (HWND each : model.order) {
            Window* w = FindWindowRecord(each);
            if (w != nullptr && w->needsPaint && IsWindowVisible(each) && MatchesWindow(hWnd, each)) {
                *lpMsg = MSG{each, WM_PAINT, 0, 0, 0, {0, 0}};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void SetFace(Face* face)
{
    g_face = face;
}

Face* CurrentFace()
{
    // The fallback means callers never get null and need no check.
    static NoFace none;
    return g_face != nullptr ? g_face : &none;
}

void NotifyWindowsChanged()
{
    CurrentFace()->WindowsChanged();
}

void PostKeyInput(UINT vk, bool down)
{
    Model().queue.push_back(
        MSG{KeyboardInputTarget(), static_cast<UINT>(down ? WM_KEYDOWN : WM_KEYUP), vk, 1, GetTickCount(), {0, 0}});
}

void PostMouseClick(HWND hwnd)
{
    // Both halves carry the window clicked; TakeMessage picks the real receiver for each
    // separately when it is read.
    Model().queue.push_back(MSG{hwnd, WM_LBUTTONDOWN, 0x0001 /* MK_LBUTTON */, 0, GetTickCount(), {0, 0}});
    Model().queue.push_back(MSG{hwnd, WM_LBUTTONUP, 0, 0, GetTickCount(), {0, 0}});
}

}  // namespace zev::posix

using namespace zev::posix;

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return 0;
    // Calls the procedure directly, past the queue, so its result is returned at once.
    WNDPROC proc = w->wndProc != nullptr ? w->wndProc : DefWindowProcA;
    return proc(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted; such a message can be fetched, but DispatchMessageA ignores it.
    if (hWnd != NULL && FindWindowRecordOrFail(hWnd) == nullptr)
        return FALSE;
    Model().queue.push_back(MSG{hWnd, Msg, wParam, lParam, GetTickCount(), {0, 0}});
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    Model().quitPending = true;
    Model().quitCode = nExitCode;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr)
        return FALSE;
    // Polled before the queue is searched, so input posted by the face can be returned by this
    // same call.
    CurrentFace()->PollInput();
    return TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (lpMsg == nullptr)
        return -1;
    if (hWnd != NULL && FindWindowRecordOrFail(hWnd) == nullptr)
        return -1;
    // Input outside the filter stays queued and the face is asked again.
    while (!TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
        CurrentFace()->WaitForInput();
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg == nullptr || lpMsg->message != WM_KEYDOWN)
        return FALSE;
    WPARAM vk = lpMsg->wParam;
    // Zero means no character. Letters depend on the tracked Shift: 'A' (0x41) gives 0x61, 'a',
    // without it. Digits ignore Shift.
    WPARAM ch = 0;
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE)
        ch = vk;
    else if ((vk >= '0' && vk <= '9'))
        ch = vk;
    else if (vk >= 'A' && vk <= 'Z')
        ch = Model().keyDown[VK_SHIFT] ? vk : vk - 'A' + 'a';
    if (ch == 0)
        return FALSE;
    // The character comes next, before any other queued input.
    Model().queue.push_front(MSG{lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam, lpMsg->time, lpMsg->pt});
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    if (lpMsg == nullptr || lpMsg->hwnd == NULL)
        return 0;
    // The window may have been destroyed since the message was fetched.
    if (FindWindowRecordOrFail(lpMsg->hwnd) == nullptr)
        return 0;
    return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= 256)
        return 0;
    return Model().keyDown[nVirtKey] ? static_cast<SHORT>(0x8000) : 0;
}

// Overwrites all 256 keys at once: a byte of 0x81 reads as down, 0x01 as up.
BOOL WINAPI SetKeyboardState(const BYTE* lpKeyState)
{
    if (lpKeyState == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The high bit is "down"; the toggle bit has no use here.
    for (int vk = 0; vk < 256; ++vk)
        Model().keyDown[vk] = (lpKeyState[vk] & 0x80) != 0;
    return TRUE;
}

BOOL WINAPI MessageBeep(UINT)
{
    ++Model().beepCount;
    return TRUE;
}
