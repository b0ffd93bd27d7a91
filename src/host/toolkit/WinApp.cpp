// The thread and application objects, the one-message pump and the entry
// that runs the application.
#include "Toolkit.h"

namespace {

CWinApp* g_pApp = NULL;

// Serves the pump when a program has no application object (tests). Never
// destroyed: window objects freed at exit still ask for the thread.
CWinThread& FallbackThread()
{
    static CWinThread* const thread = new CWinThread;
    return *thread;
}

}  // namespace

CWinThread* AfxGetThread()
{
    if (g_pApp != NULL)
        return g_pApp;
    return &FallbackThread();
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (g_pApp != NULL && g_pApp->m_hInstance != NULL)
        return g_pApp->m_hInstance;
    return ::GetModuleHandleA(NULL);
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    while (PumpMessage()) {
    }
    m_nExitCode = static_cast<int>(m_msgCur.wParam);  // PostQuitMessage's code
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return m_nExitCode;
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, NULL, 0, 0))
        return FALSE;
    MSG msg = m_msgCur;  // handlers may pump again and overwrite m_msgCur
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == NULL)
        return FALSE;  // thread messages have no window to go to
    HWND hWndMain = m_pMainWnd != NULL ? m_pMainWnd->m_hWnd : NULL;
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    // A modeless window outside the main window's tree: the main window has
    // the last word.
    if (m_pMainWnd != NULL && hWndMain != NULL) {
        HWND hWndTop = pMsg->hwnd;
        while (::GetParent(hWndTop) != NULL)
            hWndTop = ::GetParent(hWndTop);
        if (hWndTop != hWndMain)
            return m_pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = NULL;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

BOOL CWinApp::Enable3dControlsStatic()
{
    // Every system since Windows 95 draws controls in 3-D by itself.
    return TRUE;
}

void CWinApp::OnHelp()
{
    // No help file ships with the program.
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;

    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd != NULL)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}
