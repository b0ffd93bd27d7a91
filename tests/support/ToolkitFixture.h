// Shared pieces of the toolkit tests: a fresh window model per test, a probe
// dialog with its own message map, and the application object of the test
// program.
#pragma once

#include "host/posix/faces/Headless.h"
#include "host/toolkit/Toolkit.h"
#include "ui/ProgramResources.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace HT = zev::posix::HeadlessTest;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProgramResources();
        HT::ResetWindowModel();
    }
    void TearDown() override { HT::ResetWindowModel(); }
};

// A dialog from the updater's template whose handlers record what reached them.
class CProbeDlg : public CDialog {
public:
    explicit CProbeDlg(UINT nIDTemplate = IDD_UPDATER_DIALOG, CWnd* pParent = NULL);

    std::vector<std::string> m_calls;
    std::function<void(CProbeDlg&)> m_onInit;
    std::function<void(CProbeDlg&)> m_onOK;
    BOOL m_initResult = TRUE;
    int m_paintCount = 0;
    HICON m_hIcon;

    BOOL OnInitDialog() override;
    void OnOK() override;  // records, never ends the dialog
    void OnCancel() override;
    void OnReadme();
    void OnPaint();
    HCURSOR OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()
};

// The application object of the test program; counts the help commands.
class CTestApp : public CWinApp {
public:
    int m_helpCount = 0;
    void OnHelpProbe() { ++m_helpCount; }
    DECLARE_MESSAGE_MAP()
};
CTestApp& TestApp();

// Processes the waiting messages as the update run does; false when it met
// the quit request (which it posts again).
bool PumpPendingMessages();

// Runs DoModal with the given idle steps; fails the test if the steps ran
// out (the dialog was then ended by the quit request, not by the test).
INT_PTR RunModal(CDialog& dlg, std::vector<std::function<void()>> steps);
