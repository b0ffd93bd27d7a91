/*
 * Drives the updater dialog without a user and reports the result as UTF-8 text. RunDialog queues
 * two steps, one that starts the run and one that reads the controls and leaves, and fills a
 * DialogOutcome with code page 932 bytes. PrintRun converts these for output and, after a failure,
 * works back from the end of the log to the failing step and a reason for it.
 */
#include "try/DialogRun.h"

#include <cstdio>

#include "host/HeadlessTest.h"
#include "host/LinuxHost.h"
#include "ui/ProgramResources.h"
#include "ui/UpdaterDlg.h"

namespace headless = zev::posix::HeadlessTest;

namespace {

// FailedStep searches the log after its conversion, so this must be the UTF-8 form of the marker
// that OnOK appends. If the two differed, the marker itself would be reported as the step.
const char kFailureMarker[] = "\xE2\x86\x92 \xE5\xA4\xB1\xE6\x95\x97";           // the run's failure marker, UTF-8
const char kNoMatchEnd[] = " \xE3\x82\x92\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC";  // " をコピー", UTF-8

std::string Utf8(const std::string& cp932)
{
    return zev::host::Cp932ToUtf8(cp932);
}

void PrintLines(const std::string& utf8, const char* indent)
{
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::printf("%s%s\n", indent, line.c_str());
        // When the last line has no newline, end is the size and start passes it, which ends the
        // loop. A final newline adds no empty line.
        start = end + 1;
    }
}

// The step the run failed at: the log's text before its failure marker.
std::string FailedStep(const std::string& logUtf8)
{
    std::string log = logUtf8;
    size_t marker = log.rfind(kFailureMarker);
    if (marker != std::string::npos)
        log.erase(marker);
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    // A log ending in "A\r\nB\r\n" before the marker gives "B"; a log of one line is returned
    // whole.
    size_t lineStart = log.rfind('\n');
    return lineStart == std::string::npos ? log : log.substr(lineStart + 1);
}

// Why that step failed: the system's reason for the failed file call, or
// what the log itself tells.
std::string FailureReason(const std::string& step)
{
    const size_t endLength = sizeof kNoMatchEnd - 1;
    // A line made of nothing but this ending does not count and goes on to the system's reason.
    if (step.size() > endLength && step.compare(step.size() - endLength, endLength, kNoMatchEnd) == 0)
        return "nothing in the update folder matches the CP source";
    std::string call = zev::host::LastFailedFileCall();
    return call.empty() ? "the system gave no reason (a shortcut that could not be saved?)" : call;
}

}  // namespace

// The real main dialog, on the headless face: the user presses the run
// button, waits for the end of the run and leaves with the exit button.
DialogOutcome RunDialog(const std::string& programLinuxPath)
{
    static CWinApp* app = AfxGetApp() != NULL ? AfxGetApp() : new CWinApp;
    (void)app;
    RegisterProgramResources();
    zev::host::OverrideExecutablePath(programLinuxPath);
    headless::ResetWindowModel();

    DialogOutcome outcome;
    CUpdaterDlg dlg;
    // The steps write to outcome by reference while DoModal runs, so they must be set before that
    // call and outcome must outlive it.
    headless::SetIdleSteps({
        [&] {
            HWND d = headless::ActiveDialog();
            outcome.m_overview = headless::ControlText(d, IDC_LOG);
            outcome.m_ran = headless::Click(d, IDOK);
            if (!outcome.m_ran)
                headless::Click(d, IDCANCEL);
        },
        [&] {
            HWND d = headless::ActiveDialog();
            outcome.m_shown = headless::ControlText(d, IDC_LOG);
            outcome.m_status = headless::ControlText(d, IDC_STATUS);
            headless::Click(d, IDCANCEL);
        },
    });
    dlg.DoModal();
    // LastRunFailed looks only at the end of the log, so it is asked only when the run button was
    // really pressed.
    outcome.m_failed = outcome.m_ran && dlg.LastRunFailed();
    outcome.m_log = dlg.Log().GetBuffer();
    headless::ResetWindowModel();
    return outcome;
}

void PrintRun(const DialogOutcome& outcome)
{
    std::printf("log:\n");
    if (!outcome.m_ran) {
        PrintLines(Utf8(outcome.m_overview), "  ");
        std::printf("status: %s\nresult: not run (the program counts as not installed)\n",
                    Utf8(outcome.m_status).c_str());
        return;
    }
    PrintLines(Utf8(outcome.m_shown), "  ");
    // The rest is printed only when the shown text is an exact beginning of the log: with 100
    // bytes shown of 130, the last 30 follow.
    if (outcome.m_log.size() > outcome.m_shown.size() &&
        outcome.m_log.compare(0, outcome.m_shown.size(), outcome.m_shown) == 0) {
        std::printf("  (in the log, not shown before the run ended:)\n");
        PrintLines(Utf8(outcome.m_log.substr(outcome.m_shown.size())), "  ");
    }
    std::printf("status: %s\n", Utf8(outcome.m_status).c_str());
    if (outcome.m_failed) {
        std::string step = FailedStep(Utf8(outcome.m_log));
        std::printf("result: failed at: %s\n", step.c_str());
        std::printf("reason: %s\n", FailureReason(step).c_str());
    } else {
        std::printf("result: succeeded\n");
    }
}
