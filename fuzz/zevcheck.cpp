// The script checker over the same input path as the updater: the input is
// written as UPDATE beside the program in a private prefix and checked as
// zevcheck checks it. Besides the sanitizers:
// - every finding and plan line names a line of the file (1 up to the number
//   of lines text mode reads: CR LF as LF, nothing after a 0x1A byte);
// - every finding's code is in the table of codes, with a severity the table
//   allows, and its column lies on the line or just after its end (one more
//   for a line whose last lead byte took its LF);
// - the plan the checker explains, line by line, is the updater's own plan
//   (LoadScript on a dialog object) printed by the same functions;
// - a file without findings holds no NUL and no line over the reader's
//   1023 bytes: the lines the updater ignores are always reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/Codes.h"
#include "check/Explain.h"
#include "check/ScriptChecker.h"
#include "plan/ScriptLineReader.h"
#include "support/FuzzPrefix.h"
#include "support/UpdaterFolder.h"
#include "ui/UpdaterDlg.h"

namespace {

class CRecorder : public CCheckReport {
public:
    void OnFinding(const Finding& finding) override { m_findings.push_back(finding); }
    void OnPlanLine(const PlanLine& line) override { m_plan.push_back(line); }
    // The plan is compared with the updater's: it is asked for, as --plan does.
    bool WantsPlanLines() const override { return true; }

    std::vector<Finding> m_findings;
    std::vector<PlanLine> m_plan;
};

// The file as text mode reads it, cut at each LF (the LF not kept).
std::vector<std::string> TextLines(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(bytes[i]);
    }
    return lines;
}

std::vector<std::string> UpdaterPlan()
{
    CUpdaterDlg dlg;
    dlg.LoadScript();
    std::vector<std::string> plan;
    CSafeList<TargetEntry>& targets = dlg.Targets();
    for (int i = 0; i < targets.GetCount(); i++) {
        TargetEntry& target = targets.ElementAt(i);
        plan.push_back(ExplainTarget(target));
        for (int j = 0; j < target.m_operations.GetCount(); j++)
            plan.push_back(ExplainOperation(target.m_operations.ElementAt(j)));
    }
    return plan;
}

void CheckLineNumber(long long line, long long lines, const char* what)
{
    zevfuzz::Check(line >= 1 && line <= lines, what, std::to_string(line) + " of " + std::to_string(lines) + " lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    zevfuzz::WriteScript(script);

    CheckOptions options;
    options.m_scriptPath = "C:\\Updater\\UPDATE";
    options.m_updaterDir = "C:\\Updater\\";
    CRecorder report;
    CScriptChecker checker(options, report);
    zevfuzz::Check(checker.Run(), "the checker cannot open the script");

    const std::vector<std::string> lines = TextLines(script);
    const long long count = static_cast<long long>(lines.size());
    for (const Finding& finding : report.m_findings) {
        CheckLineNumber(finding.m_line, count, "a finding on a line the file does not have");
        const FindingCode* code = FindFindingCode(finding.m_id);
        zevfuzz::Check(code != NULL, "a finding whose code is not in the table", finding.m_id);
        std::string severity = finding.m_severity == Severity::kError ? "error" : "warning";
        zevfuzz::Check(std::string(code->m_severities).find(severity) != std::string::npos,
                       "a finding with a severity its code does not have", finding.m_id);
        if (finding.m_line >= 1 && finding.m_line <= count) {
            const size_t length = lines[finding.m_line - 1].size();
            zevfuzz::Check(finding.m_column >= 1 && static_cast<size_t>(finding.m_column) <= length + 2,
                           "a finding's column beyond the end of its line",
                           std::string(finding.m_id) + " at " + std::to_string(finding.m_column) + " of " +
                               std::to_string(length));
        }
    }
    for (const PlanLine& line : report.m_plan)
        CheckLineNumber(line.m_line, count, "a plan line from a line the file does not have");

    const std::vector<std::string> plan = UpdaterPlan();
    zevfuzz::Check(report.m_plan.size() == plan.size(), "the checker's plan has another length than the updater's",
                   std::to_string(report.m_plan.size()) + " against " + std::to_string(plan.size()));
    for (size_t i = 0; i < plan.size(); i++)
        zevfuzz::Check(report.m_plan[i].m_text == plan[i], "the checker's plan differs from the updater's",
                       report.m_plan[i].m_text + " against " + plan[i]);

    if (report.m_findings.empty()) {
        zevfuzz::Check(script.find('\0') == std::string_view::npos, "a NUL byte without a finding");
        for (const std::string& line : lines)
            zevfuzz::Check(line.size() <= static_cast<size_t>(kScriptPieceBytes),
                           "a line the updater ignores as too long without a finding", line.substr(0, 40));
    }
    return 0;
}
