// The README button opens the first readme the shell accepts, trying
// readme.html, readme.htm and readme.txt in that order. The prefix's file
// associations append what the shell was asked to open to C:\opened.txt.
#include "Scenario.h"

#include "support/TestSupport.h"

#include <filesystem>

namespace zevtest {
namespace {

struct ReadmeCase {
    const char* name;
    std::vector<std::string> present;
    const char* opened;
};

class ReadmeTest : public WineScenario, public ::testing::WithParamInterface<ReadmeCase> {};

TEST_P(ReadmeTest, OpensTheFirstReadmeInOrder) {
    WriteUpdate({"REG Software\\E2E\\ReadmeTool \"Readme Tool\" \"e2e\""});
    for (const std::string& name : GetParam().present) WriteC(u() + name, "read me");
    std::string opened = wine_.Host("opened.txt");
    std::filesystem::remove(opened);
    AutomateResult r = Automate({"start", updater_, "wait", "ZEV update", "enabled", "1003", "click", "1003", "click",
                                 "2", "exit"});
    EXPECT_EQ(r.Last("enabled 1003"), "1");
    std::string line = WaitForLine(opened, 30 * wine_.Slowness());
    // cmd's echo keeps the blank before the redirection.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    EXPECT_EQ(line, u() + GetParam().opened);
    EXPECT_EQ(r.Last("exit"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadmeTest,
    ::testing::Values(ReadmeCase{"TxtOnly", {"readme.txt"}, "readme.txt"},
                      ReadmeCase{"HtmBeforeTxt", {"readme.txt", "readme.htm"}, "readme.htm"},
                      ReadmeCase{"HtmlBeforeTxt", {"readme.txt", "readme.html"}, "readme.html"},
                      ReadmeCase{"HtmlBeforeHtm", {"readme.htm", "readme.html", "readme.txt"}, "readme.html"}),
    [](const ::testing::TestParamInfo<ReadmeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevtest
