// --explain shows the plan the updater builds: the checker's plan lines and
// the updater's own plan (LoadScript on a dialog object) printed by the same
// functions must agree line for line. The bundled sample also checks clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/CheckFixture.h"
#include "check/Explain.h"

namespace {

using zevtest::ReadFile;

class ExplainPlan : public zevtest::CheckTest {
protected:
    std::vector<std::string> UpdaterPlan()
    {
        std::vector<std::string> lines;
        auto dlg = LoadedDialog();
        CSafeList<TargetEntry>& targets = dlg->Targets();
        for (int i = 0; i < targets.GetCount(); i++) {
            TargetEntry& t = targets.ElementAt(i);
            lines.push_back(ExplainTarget(t));
            for (int j = 0; j < t.m_operations.GetCount(); j++)
                lines.push_back(ExplainOperation(t.m_operations.ElementAt(j)));
        }
        return lines;
    }

    static std::vector<std::string> Texts(const zevtest::CRecorder& report)
    {
        std::vector<std::string> lines;
        for (const PlanLine& line : report.m_plan)
            lines.push_back(line.m_text);
        return lines;
    }
};

TEST_F(ExplainPlan, BundledSampleChecksCleanAndMatchesTheUpdater)
{
    const std::string sample = std::string(ZEV_SOURCE_DIR) + "/samples/phototools";
    MakeDirs(UpdaterDir());
    std::filesystem::copy(sample, UpdaterDir(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    zevtest::CRecorder report = Check();

    for (const Finding& f : report.m_findings)
        ADD_FAILURE() << "line " << f.m_line << ": " << f.m_message << " [" << f.m_id << "]";
    EXPECT_EQ(summary_.m_targets, 2);
    EXPECT_EQ(summary_.m_operations[OP_CP], 3);
    std::vector<std::string> plan = UpdaterPlan();
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(Texts(report), plan);

    // Where each plan line comes from, and what each CP source matches.
    std::vector<std::pair<long long, int>> where;
    for (const PlanLine& line : report.m_plan)
        where.push_back({line.m_line, line.m_matches});
    EXPECT_EQ(where, (std::vector<std::pair<long long, int>>{
                         {1, -1}, {2, -1}, {3, -1}, {4, 1}, {5, -1}, {6, 2}, {7, -1}, {8, -1}, {9, 1}, {10, -1}}));
}

// Scripts whose reading has corners: the plans must still agree.
class ExplainScripts : public ExplainPlan, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExplainScripts, MatchTheUpdatersPlan)
{
    WriteScript(GetParam());
    zevtest::CRecorder report = Check();
    std::vector<std::string> plan = UpdaterPlan();
    EXPECT_FALSE(plan.empty());
    EXPECT_EQ(Texts(report), plan);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ExplainScripts,
    ::testing::Values(
        // The worked example of the script format.
        std::string("; update script for the sample tools\r\nRM old.txt\r\n"
                    "REG Software\\Sample\\PhotoTool \"Photo Tool\" \"Image viewer,Version 2.0 to 2.1\"\r\n"
                    "RM *.bak\r\nMKDIR plugins\r\nCP files\\phototool.exe \"\"\r\n"
                    "cp files\\plugins\\*.dll plugins\\\r\n\r\nNOTE lines like this one add nothing\r\n"
                    "SHORTCUT phototool.exe \"\" \"Photo Tool\"\r\n"
                    "REG Software\\Sample\\TextPad TextPad Editor,Version_1.5\r\nCP files\\textpad.exe \"\"\r\n"),
        // Quotes, short and long argument lists, two spaces, lone CR.
        std::string("Reg K \"a b\" \"c\r\nCP  a b c d\nSHORTCUT t\nrm \"x\"y\" z\nMKDIR a\rb\nREG K2\n"),
        // Ignored lines: NUL, over-long, tab, leading space; 0x1A ends it.
        std::string("REG K n d\nRM a\0b\n", 17) + "RM " + std::string(1100, 'x') +
            "RM c\nRM\td\n RM e\nRM f\n\x1aRM g\n",
        // An unread REG line (NUL, over-long) ends the target above it.
        std::string("REG K1 a\nRM a\nREG K2 b \0\nRM b\nMKDIR c\nREG K3 c\nRM d\nreg K4 ", 59) +
            std::string(1100, 'x') + "\nCP e f\nSHORTCUT g h i\n"));

}  // namespace
