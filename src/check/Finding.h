// What the script checker reports: findings about lines, and the plan as
// the updater will see it.
#pragma once

#include <string>

enum class Severity { kWarning, kError };

struct Finding {
    long long m_line = 0;  // 1-based, as the updater counts lines (by LF)
    Severity m_severity = Severity::kWarning;
    const char* m_id = "";  // the finding's class, e.g. "unknown-keyword"
    std::string m_message;  // UTF-8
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
};
