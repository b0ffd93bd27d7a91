/*
 * Runs CScriptChecker over one script and returns its findings as text: CheckWrittenScript sets
 * the options, and CFindingList formats each finding as it is reported.
 */
#include "gen/ScriptCheck.h"

#include <string>

#include "check/ScriptChecker.h"

namespace {

class CFindingList : public CCheckReport {
public:
    void OnFinding(const Finding& f) override
    {
        m_lines.push_back("UPDATE:" + std::to_string(f.m_line) + ": " +
                          (f.m_severity == Severity::kError ? "error" : "warning") + ": " + f.m_message + " [" +
                          f.m_id + "]");
    }
    std::vector<std::string> m_lines;
};

}  // namespace

std::vector<std::string> CheckWrittenScript(const std::string& scriptPath, int installDirBytes, bool installDirGiven)
{
    CheckOptions options;
    options.m_scriptPath = scriptPath;
    options.m_updaterDir = options.m_scriptPath.substr(0, options.m_scriptPath.find_last_of('\\') + 1);
    options.m_installDirBytes = installDirBytes;
    options.m_installDirGiven = installDirGiven;
    CFindingList findings;
    CScriptChecker checker(options, findings);
    if (!checker.Run())
        return {"UPDATE: cannot be read back"};
    return findings.m_lines;
}
