// Window objects. A window owned by an object (a dialog) maps to it
// permanently; other windows (controls found by id) get a temporary wrapper
// that lives until the windows are gone.
#include "Toolkit.h"

#include <map>
#include <memory>

namespace {

// Does not own the objects. As a local static it is built on first use, so it also serves callers
// that run during static initialisation.
std::map<HWND, CWnd*>& PermanentMap()
{
    static std::map<HWND, CWnd*> map;
    return map;
}

struct TempWrapperDeleter {
    void operator()(CWnd* pWnd) const
    {
        pWnd->m_hWnd = NULL;  // a wrapper never destroys the window it names
        delete pWnd;
    }
};

// Owns the wrappers, at most one per handle, so repeated lookups of a control give the same
// pointer.
std::map<HWND, std::unique_ptr<CWnd, TempWrapperDeleter>>& TempMap()
{
    static std::map<HWND, std::unique_ptr<CWnd, TempWrapperDeleter>> map;
    return map;
}

}  // namespace

// Pointers that FromHandle gave out for windows now gone are dangling after this call.
void AfxDeleteTempMap()
{
    auto& temps = TempMap();
    for (auto it = temps.begin(); it != temps.end();) {
        if (!::IsWindow(it->first))
            it = temps.erase(it);
        else
            ++it;
    }
}

size_t AfxTempMapCount()
{
    return TempMap().size();
}

CWnd::~CWnd()
{
    CWinThread* pThread = AfxGetThread();
    // The message pump calls through m_pMainWnd, so it must not keep a pointer to a freed object.
    if (pThread != NULL && pThread->m_pMainWnd == this)
        pThread->m_pMainWnd = NULL;
    // Only the object registered for the window destroys it.
    if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this) {
        HWND hWnd = m_hWnd;
        // Detach first: messages sent during DestroyWindow then no longer find this half-destroyed
        // object in the map.
        Detach();
        ::DestroyWindow(hWnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto& permanent = PermanentMap();
    auto it = permanent.find(hWnd);
    return it != permanent.end() ? it->second : NULL;
}

// Prefers the owning object, then an existing wrapper, and only then makes one. A null handle
// gives NULL, so GetDlgItem returns NULL for an unknown id.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    if (CWnd* pWnd = FromHandlePermanent(hWnd))
        return pWnd;
    auto& temps = TempMap();
    auto it = temps.find(hWnd);
    if (it != temps.end())
        return it->second.get();
    CWnd* pWnd = new CWnd;
    pWnd->m_hWnd = hWnd;
    temps.emplace(hWnd, std::unique_ptr<CWnd, TempWrapperDeleter>(pWnd));
    return pWnd;
}

// Refuses a null handle and an object that already has a window. Wrapper pointers obtained earlier
// for this handle become invalid.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == NULL || m_hWnd != NULL)
        return FALSE;
    m_hWnd = hWndNew;
    PermanentMap()[hWndNew] = this;
    // A wrapper made before the object took the window is no longer needed.
    TempMap().erase(hWndNew);
    return TRUE;
}

// Gives the window up without destroying it; NULL when there was none.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL) {
        auto& permanent = PermanentMap();
        auto it = permanent.find(hWnd);
        // Another object may have been attached to the same handle since; its entry must stay.
        if (it != permanent.end() && it->second == this)
            permanent.erase(it);
    }
    m_hWnd = NULL;
    return hWnd;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    ::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::CenterWindow()
{
    RECT rect;
    if (!::GetWindowRect(m_hWnd, &rect))
        return;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // On a 1920 by 1080 screen a 400 by 300 window lands at 760, 390; a 2000 wide one would get x
    // = -40.
    int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Keep the caption on the screen when the window is larger than it.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == NULL)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Only raises the flag that OnWndMsg reads after the handler returns. The 0 is no real result,
// since the message is then reported as unhandled.
LRESULT CWnd::Default()
{
    m_bDefaultRequested = TRUE;
    return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::PreTranslateInput(MSG* pMsg)
{
    bool keyboard = pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x0109;  // WM_KEYFIRST..WM_KEYLAST
    bool mouse = pMsg->message >= 0x0200 && pMsg->message <= 0x020E;         // WM_MOUSEFIRST..WM_MOUSELAST
    if (!keyboard && !mouse)
        return FALSE;
    // When this returns TRUE the message has already been processed, so the pump must not
    // translate or dispatch it again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

// Wrappers are passed over, as only permanent objects are looked up. With a null hWndStop the walk
// goes on until GetParent returns NULL.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != NULL && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window had its turn, which makes hWndStop inclusive.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Handlers may send messages to this same window (or pump the queue);
    // each dispatch keeps its own request for default processing.
    BOOL bOuterDefault = m_bDefaultRequested;
    m_bDefaultRequested = FALSE;
    BOOL bHandled;
    if (message == WM_COMMAND) {
        bHandled = OnCommand(wParam, lParam);
        // A handled command always reports 1; the handler's own result is dropped in OnCommand.
        if (bHandled)
            *pResult = 1;
    } else {
        bHandled = DispatchToMap(message, 0, 0, wParam, lParam, pResult);
    }
    // A handler that called Default() did run, yet the message counts as unhandled so that default
    // processing follows.
    if (m_bDefaultRequested)
        bHandled = FALSE;
    // Without this, a nested message would wipe out a request the outer handler had already made.
    m_bDefaultRequested = bOuterDefault;
    return bHandled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For example, wParam 0x030003E8 splits into id 1000 and notification code 0x0300.
    UINT nID = LOWORD(wParam);
    UINT nCode = HIWORD(wParam);
    if (nID == 0)
        return FALSE;
    LRESULT result = 0;
    return DispatchToMap(WM_COMMAND, nCode, nID, wParam, lParam, &result);
}
