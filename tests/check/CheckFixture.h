// The script checker over the test prefix: UPDATE in the updater folder
// C:\Updater\ (with files\app.exe as a CP source), its findings and plan
// lines recorded.
#pragma once

#include <string>
#include <vector>

#include "check/ScriptChecker.h"
#include "support/UpdaterFixture.h"

namespace zevtest {

class CRecorder : public CCheckReport {
public:
    void OnFinding(const Finding& finding) override { m_findings.push_back(finding); }
    void OnPlanLine(const PlanLine& line) override { m_plan.push_back(line); }
    bool WantsPlanLines() const override { return true; }

    std::vector<Finding> m_findings;
    std::vector<PlanLine> m_plan;
};

class CheckTest : public UpdaterTest {
protected:
    // Checks the UPDATE written with WriteScript.
    CRecorder Check(int installDirBytes = 0)
    {
        CheckOptions options;
        options.m_scriptPath = std::string(kUpdaterDirWindows) + "UPDATE";
        options.m_updaterDir = kUpdaterDirWindows;
        if (installDirBytes > 0) {
            options.m_installDirBytes = installDirBytes;
            options.m_installDirGiven = true;
        }
        CRecorder recorder;
        CScriptChecker checker(options, recorder);
        EXPECT_TRUE(checker.Run());
        summary_ = checker.Summary();
        return recorder;
    }

    CheckSummary summary_;
};

}  // namespace zevtest
