// What the script checker reports: findings about lines, and the plan as
// the updater will see it.
#pragma once

#include <string>

enum class Severity { kWarning, kError };

struct Finding {
    long long m_line = 0;  // 1-based, as the updater counts lines (by LF)
    // 1-based byte of the line (code page 932) where the mistake is; 1 for a
    // finding about the whole line or file. A double-byte character is two
    // columns wide on a terminal as well, so the byte is also the column.
    int m_column = 1;
    int m_charColumn = 1;  // the same place counted in characters
    Severity m_severity = Severity::kWarning;
    const char* m_id = "";  // the finding's code (Codes.h), e.g. "unknown-keyword"
    std::string m_message;  // UTF-8
    // The line as shown (UTF-8), and the terminal cells before the column in
    // it; empty when the line is not shown (ignored lines, whole-file findings).
    std::string m_source;
    int m_sourceCells = 0;
};

// One line of the plan: a target, or one of its operations, in UTF-8.
struct PlanLine {
    long long m_line = 0;
    bool m_isTarget = false;
    std::string m_text;
    int m_matches = -1;  // CP only: the files its source pattern matches
};

class CCheckReport {
public:
    virtual ~CCheckReport() = default;
    virtual void OnFinding(const Finding& finding) = 0;
    virtual void OnPlanLine(const PlanLine&) {}
    // Whether OnPlanLine is to be called: the explained line costs more than
    // checking it, so it is made only for a report that shows it.
    virtual bool WantsPlanLines() const { return false; }
};
