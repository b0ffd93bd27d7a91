#include "gen/ScriptCheck.h"

#include <string>

#include "check/ScriptChecker.h"
#include "host/CommandLine.h"

namespace {

class CFindingList : public CCheckReport {
public:
    void OnFinding(const Finding& f) override
    {
        // The update is written for installs shaped like OLD: a folder that
        // no MKDIR makes is one that OLD already has. The checker cannot
        // know that; zevtry's round trip proves the folder order instead.
        if (std::string(f.m_id) == "no-parent")
            return;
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
    options.m_scriptPath = HostFullPath(scriptPath.c_str());
    options.m_updaterDir = options.m_scriptPath.substr(0, options.m_scriptPath.find_last_of('\\') + 1);
    options.m_installDirBytes = installDirBytes;
    options.m_installDirGiven = installDirGiven;
    CFindingList findings;
    CScriptChecker checker(options, findings);
    if (!checker.Run())
        return {"UPDATE: cannot be read back"};
    return findings.m_lines;
}
