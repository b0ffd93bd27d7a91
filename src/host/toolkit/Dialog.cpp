// Modal dialogs the way MFC runs them: the dialog is created as a modeless
// window from its template, its owner is disabled, and a loop of the
// thread's one-message pump runs until EndDialog.
#include "Toolkit.h"

#include "../DialogProcResult.h"
#include "../DialogTemplate.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{}

namespace {

// The owner of a modal dialog: the given parent or else the main window,
// taken up to its top-level window.
HWND SafeOwner(CWnd* pParentWnd, const CWnd* pDialog)
{
    HWND hWnd = pParentWnd != NULL ? pParentWnd->m_hWnd : NULL;
    if (hWnd == NULL) {
        CWinThread* pThread = AfxGetThread();
        if (pThread != NULL && pThread->m_pMainWnd != NULL && pThread->m_pMainWnd != pDialog)
            hWnd = pThread->m_pMainWnd->m_hWnd;
    }
    while (hWnd != NULL && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

bool IsMultilineEdit(HWND hWnd)
{
    char name[8] = {};
    if (::GetClassNameA(hWnd, name, sizeof name) != 4)
        return false;
    const char edit[] = "edit";
    for (int i = 0; i < 4; ++i)
        if ((name[i] | 0x20) != edit[i])  // the class name in any case
            return false;
    return (::GetWindowLongPtrA(hWnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

}  // namespace

INT_PTR CDialog::DoModal()
{
    HWND hWndOwner = SafeOwner(m_pParentWnd, this);
    BOOL bEnableOwner = FALSE;
    if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner)) {
        ::EnableWindow(hWndOwner, FALSE);
        bEnableOwner = TRUE;
    }

    m_nModalResult = -1;
    m_bContinueModal = TRUE;
    HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), hWndOwner, AfxDlgProc,
                                     reinterpret_cast<LPARAM>(this));
    if (hWnd != NULL && m_bContinueModal)
        RunModalLoop();
    m_bContinueModal = FALSE;

    // Hide before the owner comes back, so that it is activated again.
    if (m_hWnd != NULL)
        ::ShowWindow(m_hWnd, SW_HIDE);
    if (bEnableOwner)
        ::EnableWindow(hWndOwner, TRUE);
    if (hWndOwner != NULL && ::IsWindowVisible(hWndOwner) && ::GetActiveWindow() != hWndOwner)
        ::SetActiveWindow(hWndOwner);
    if (m_hWnd != NULL)
        DestroyWindow();
    else if (hWnd != NULL && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    AfxDeleteTempMap();

    return hWnd != NULL ? m_nModalResult : -1;
}

int CDialog::RunModalLoop()
{
    // A template without WS_VISIBLE is shown once the queue first goes idle.
    BOOL bShowIdle = (::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE) == 0;
    MSG msg;
    for (;;) {
        if (bShowIdle && !::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            bShowIdle = FALSE;
        }
        if (!AfxGetThread()->PumpMessage()) {
            // The quit stays pending for whoever runs the loop outside.
            ::PostQuitMessage(0);
            m_nModalResult = -1;
            break;
        }
        // A dialog whose window was destroyed under the loop can never end.
        if (!ContinueModal() || m_hWnd == NULL)
            break;
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bContinueModal) {
        m_bContinueModal = FALSE;
        // Make sure a message comes through, so that the loop sees the end.
        if (m_hWnd != NULL)
            PostMessage(WM_NULL);
    }
}

BOOL CDialog::OnInitDialog()
{
    CDataExchange dx(this, FALSE);
    DoDataExchange(&dx);
    return TRUE;  // the first tab stop takes the focus
}

void CDialog::DoDataExchange(CDataExchange*)
{}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;

    // A multi-line edit keeps Esc for itself; the dialog still closes on it,
    // unless its cancel button is disabled.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && IsMultilineEdit(pMsg->hwnd)) {
        HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        if (hCancel == NULL || ::IsWindowEnabled(hCancel)) {
            SendMessage(WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
    }
    return PreTranslateInput(pMsg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Commands the dialog does not handle (help, for one) go to the application.
    if (HIWORD(wParam) != 0 || LOWORD(wParam) == 0)
        return FALSE;
    CWinApp* pApp = AfxGetApp();
    LRESULT result = 0;
    return pApp != NULL && pApp->DispatchToMap(WM_COMMAND, 0, LOWORD(wParam), wParam, lParam, &result);
}

BOOL CDialog::CheckAutoCenter() const
{
    const DialogTemplate* pTemplate = FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (pTemplate == nullptr)
        return TRUE;
    return pTemplate->x == 0 && pTemplate->y == 0;
}

namespace {

BOOL InitDialog(CDialog* pDlg, HWND hWnd)
{
    pDlg->Attach(hWnd);

    RECT rectOld = {};
    ::GetWindowRect(hWnd, &rectOld);
    LONG_PTR styleOld = ::GetWindowLongPtrA(hWnd, GWL_STYLE);

    BOOL bResult = pDlg->OnInitDialog();

    // Centre a dialog that the template puts at 0, 0, unless it has been
    // shown or moved meanwhile or an enabled owner is there to place it.
    if (!::IsWindow(hWnd) || (styleOld & WS_VISIBLE))
        return bResult;
    if (::GetWindowLongPtrA(hWnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD))
        return bResult;
    RECT rectNew = {};
    ::GetWindowRect(hWnd, &rectNew);
    if (rectNew.left != rectOld.left || rectNew.top != rectOld.top)
        return bResult;
    HWND hWndOwner = ::GetWindow(hWnd, GW_OWNER);
    if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner))
        return bResult;
    if (pDlg->CheckAutoCenter())
        pDlg->CenterWindow();
    return bResult;
}

}  // namespace

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
        if (pDlg == NULL)
            return FALSE;
        ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        return InitDialog(pDlg, hWnd);
    }

    CDialog* pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
    if (pDlg == NULL || pDlg->m_hWnd != hWnd)
        return FALSE;

    LRESULT result = 0;
    BOOL bHandled = pDlg->OnWndMsg(message, wParam, lParam, &result);

    if (message == WM_DESTROY) {
        // The object outlives its window: let go of it here.
        CWinThread* pThread = AfxGetThread();
        if (pThread != NULL && pThread->m_pMainWnd == pDlg)
            pThread->m_pMainWnd = NULL;
        pDlg->Detach();
        ::SetWindowLongPtrA(hWnd, DWLP_USER, 0);
    }

    if (!bHandled && message == WM_HELP) {
        // F1: the help command, which the application's map answers.
        pDlg->SendMessage(WM_COMMAND, ID_HELP, 0);
        return TRUE;
    }

    if (!bHandled)
        return FALSE;
    if (DialogProcReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}
