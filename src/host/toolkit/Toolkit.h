// A small dialog toolkit in the manner of MFC 4.2, written over user32 alone so
// that it runs on Windows and on the Linux host's window model unchanged.
// Only what a dialog application needs: the application and thread objects,
// windows, modal dialogs from templates, message maps and painting.
#pragma once

#include "../winapi.h"
#include "MessageMap.h"

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWnd;

// Passed to DoDataExchange; the toolkit has no control variables to exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget();

    // Looks the message up in this object's map chain and calls the handler.
    // Returns TRUE when a handler ran; *pResult then holds its result.
    BOOL DispatchToMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = NULL;

    CWnd() = default;
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }

    // A wrapper for a window that no C++ object owns (controls found by id).
    // Valid until the owning dialog ends.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);

    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    CWnd* SetFocus();
    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void CenterWindow();
    virtual BOOL DestroyWindow();

    // Asks for the window's default processing of the message being handled.
    LRESULT Default();

    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Routes one window message to the message map (and WM_COMMAND to
    // OnCommand). Returns TRUE when the message was handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Ties the object to a window (and back), as the window's permanent object.
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Lets the windows on the way from the message's window up to hWndStop
    // (inclusive) pre-translate the message; TRUE when one of them took it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

protected:
    // Keyboard and mouse messages for this window or its children go to
    // the dialog manager.
    BOOL PreTranslateInput(MSG* pMsg);

private:
    // Set by Default() while a handler runs: the dialog procedure then
    // reports the message as unhandled, so that the dialog manager's own
    // processing follows.
    BOOL m_bDefaultRequested = FALSE;
};

// Frees the wrappers made by CWnd::FromHandle whose windows are gone, and
// tells how many wrappers are kept.
void AfxDeleteTempMap();
size_t AfxTempMapCount();

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);

    // Creates the dialog from its template, runs it modally and returns the
    // value given to EndDialog, or -1 when the window could not be created,
    // the quit message ended the loop or the window was destroyed.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Whether the template puts the dialog at 0, 0: such dialogs are centred.
    BOOL CheckAutoCenter() const;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    int m_nModalResult = -1;

    // Runs messages until EndDialog; -1 when the quit message came first or
    // the window was destroyed.
    int RunModalLoop();
    BOOL ContinueModal() const { return m_bContinueModal; }

private:
    BOOL m_bContinueModal = FALSE;

    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of every CDialog: attaches the object on
// WM_INITDIALOG and routes the other messages through its message map.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = NULL;
    MSG m_msgCur = {};
    // What ExitInstance returns, and so the process's exit status when
    // InitInstance ends the application.
    int m_nExitCode = 0;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Takes one message from the queue, lets the windows pre-translate it,
    // translates and dispatches it. FALSE when the message was WM_QUIT.
    virtual BOOL PumpMessage();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCSTR lpszAppName = NULL);
    ~CWinApp() override;

    LPCSTR m_pszAppName = NULL;
    HINSTANCE m_hInstance = NULL;
    LPSTR m_lpCmdLine = NULL;
    int m_nCmdShow = SW_SHOWNORMAL;

    HICON LoadIcon(UINT nIDResource) const;
    BOOL Enable3dControlsStatic();
    void OnHelp();

    DECLARE_MESSAGE_MAP()
};

class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

    HDC m_hDC = NULL;
    PAINTSTRUCT m_ps = {};

private:
    HWND m_hWnd;
};

CWinThread* AfxGetThread();
CWinApp* AfxGetApp();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxGetInstanceHandle();

// The toolkit's entry: initialises the application object and runs it.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
