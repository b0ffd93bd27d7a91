// The main dialog: owns the plan, the run's log and the updater directory, and
// carries every handler. Its operations are spread over the folders of their
// subsystem: plan/ reads the script and shows the overview, run/ runs the
// update, ui/ keeps the window and the README button.
#pragma once

#include "host/RefreshRule.h"
#include "host/toolkit/Toolkit.h"
#include "plan/TargetEntry.h"
#include "plan/SafeList.h"
#include "text/DbcsString.h"
#include "ui/resource.h"

#include <cstdio>

class CUpdaterDlg : public CDialog {
public:
    explicit CUpdaterDlg(CWnd* pParent = NULL);
    ~CUpdaterDlg() override;

    enum { IDD = IDD_UPDATER_DIALOG };

    // Script and plan (plan/ScriptReader.cpp).
    void LoadScript();
    // The plan from an open text stream that rewinds (LoadScript's file).
    void ReadScript(FILE* file);
    void AddScriptLine(const CDbcsString& line);
    void DetectInstall(TargetEntry& target);

    // Overview (plan/Overview.cpp).
    CDbcsString BuildOverviewText(int* installedCount);
    void ShowOverview();

    // The update run (run/RunDriver.cpp) and its steps (run/FileSteps.cpp,
    // run/ShortcutStep.cpp).
    void OnOK() override;
    // drawNow: the step that follows may take long, so the box shows this
    // refresh's text, drawn, before it starts.
    void RefreshLog(bool drawNow = false);
    // When the log box is given the text of a refresh (run/RunDriver.cpp).
    static const zev::RefreshPacing kLogBoxPacing;
    // The clock the log box's pacing reads; tests give their own.
    void UseClock(const zev::RefreshClock& clock) { m_logRefresh = zev::RefreshRule(kLogBoxPacing, clock); }
    void PumpPendingMessages();
    bool RemoveFiles(TargetEntry& target, UpdateOperation& operation);
    bool MakeDirectory(TargetEntry& target, UpdateOperation& operation);
    bool CopyFiles(TargetEntry& target, UpdateOperation& operation);
    bool MakeShortcut(TargetEntry& target, UpdateOperation& operation);
    bool CreateShellLink(const char* targetPath, const char* arguments, const char* linkPath, const char* description);

    // The README button (ui/ReadmeButton.cpp).
    void OnReadme();
    void UpdateReadmeButton();
    bool IsReadableFile(const char* path);
    bool OpenWithShell(const char* path);

    // True when the last run ended in failure: its log then ends with the
    // failure marker, which no step's own text ends with.
    bool LastRunFailed() const;

    // Read access for the application and for tests.
    CSafeList<TargetEntry>& Targets() { return m_targets; }
    const CDbcsString& Log() const { return m_log; }
    const CDbcsString& UpdaterDir() const { return m_updaterDir; }

protected:
    HICON m_hIcon;
    CSafeList<TargetEntry> m_targets;
    CDbcsString m_log;
    CDbcsString m_updaterDir;
    // How many leading bytes of m_log IDC_LOG holds, or -1 when it holds
    // something else: the log only grows during a run, so the box is then
    // given just the new tail.
    int m_logShown = -1;
    // Where the caret of the log box was left after the last refresh, in
    // the box's own positions: the end of its text.
    DWORD m_logEnd = static_cast<DWORD>(-1);
    // The log box during a run, looked up once as the run starts.
    HWND m_logBox = NULL;
    // How many leading bytes of m_log the last refresh meant the box to hold
    // (run/RunDriver.cpp): a box that is slow to take text in is given it
    // now and then, so between two times it may hold fewer.
    int m_logRefreshed = 0;
    // When the box was last given text and what that cost: whether a
    // refresh gives it the text now.
    zev::RefreshRule m_logRefresh{kLogBoxPacing, zev::PerformanceCounterClock()};

    void ShowLog(int length);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    HCURSOR OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()
};
