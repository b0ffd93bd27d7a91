// zevtry's run of the real main dialog on the headless face, and what it
// prints of it: the log box, the status, the failing step and its reason.
#pragma once

#include <string>

struct DialogOutcome {
    std::string m_overview;  // the log box before the run (code page 932)
    std::string m_shown;     // the log box after it
    std::string m_status;
    bool m_ran = false;
    bool m_failed = false;
    std::string m_log;  // the whole log text
};

// The user presses the run button, waits for the end of the run and leaves
// with the exit button; the program seems to be `programLinuxPath`.
DialogOutcome RunDialog(const std::string& programLinuxPath);

// The log as the dialog showed it (and what it had not shown yet), the
// status, and the failing step with the system's reason; UTF-8.
void PrintRun(const DialogOutcome& outcome);
