#include "app/UpdaterApp.h"

#include "ui/ProgramResources.h"
#include "ui/UpdaterDlg.h"

BEGIN_MESSAGE_MAP(CUpdaterApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CUpdaterApp::CUpdaterApp() : CWinApp(NULL)
{}

CUpdaterApp::~CUpdaterApp() = default;

BOOL CUpdaterApp::InitInstance()
{
    Enable3dControlsStatic();
    RegisterProgramResources();

    CUpdaterDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The exit status tells a calling script whether the last run failed.
    m_nExitCode = dlg.LastRunFailed() ? 1 : 0;
    m_pMainWnd = NULL;

    // No message loop of the application's own: the dialog was all.
    return FALSE;
}
