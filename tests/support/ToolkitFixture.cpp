#include "support/ToolkitFixture.h"

BEGIN_MESSAGE_MAP(CProbeDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_README, OnReadme)
END_MESSAGE_MAP()

CProbeDlg::CProbeDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent)
{
    m_hIcon = TestApp().LoadIcon(IDI_MAIN);
}

BOOL CProbeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_calls.push_back("init");
    if (m_onInit)
        m_onInit(*this);
    return m_initResult;
}

void CProbeDlg::OnOK()
{
    m_calls.push_back("ok");
    if (m_onOK)
        m_onOK(*this);
}

void CProbeDlg::OnCancel()
{
    m_calls.push_back("cancel");
    CDialog::OnCancel();
}

void CProbeDlg::OnReadme()
{
    m_calls.push_back("readme");
}

void CProbeDlg::OnPaint()
{
    ++m_paintCount;
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    RECT rect;
    GetClientRect(&rect);
    int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CProbeDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpProbe)
END_MESSAGE_MAP()

CTestApp theTestApp;

CTestApp& TestApp()
{
    return theTestApp;
}

bool PumpPendingMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        if (!AfxGetThread()->PumpMessage()) {
            ::PostQuitMessage(0);
            return false;
        }
    }
    return true;
}

INT_PTR RunModal(CDialog& dlg, std::vector<std::function<void()>> steps)
{
    HT::SetIdleSteps(std::move(steps));
    INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(HT::RanOutOfSteps()) << "the dialog was still open when the steps ran out";
    return result;
}
