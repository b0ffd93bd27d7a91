// The README button opens the first readme the shell accepts, trying
// readme.html, readme.htm and readme.txt in that order. The prefix's file
// associations append what the shell was asked to open to C:\opened.txt.
#include "Scenario.h"

#include "support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace zevtest {
namespace {

struct ReadmeCase {
    const char* name;
    std::vector<std::string> present;
    const char* opened;
};

void PrintTo(const ReadmeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadmeTest : public WineScenario, public ::testing::WithParamInterface<ReadmeCase> {};

TEST_P(ReadmeTest, OpensTheFirstReadmeInOrder)
{
    WriteUpdate({"REG Software\\E2E\\ReadmeTool \"Readme Tool\" \"e2e\""});
    for (const std::string& name : GetParam().present)
        WriteC(u() + name, "read me");
    std::string opened = wine_.Host("opened.txt");
    std::filesystem::remove(opened);
    auto start = std::chrono::steady_clock::now();
    WineSession::Background automate;
    wine_.AutomateInBackground(
        {"start", updater_, "wait", "ZEV update", "enabled", "1003", "click", "1003", "click", "2", "exit"}, &automate);
    // The shell starts cmd.exe, which takes up to a minute under emulation.
    std::string line = WaitForLine(opened, 60 * wine_.Slowness());
    std::printf(
        "readme opened %lld s after the start\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()));
    AutomateResult r = automate.Finish();
    ASSERT_EQ(r.exitStatus, 0) << r.Errors() << "\n" << r.output;
    EXPECT_EQ(r.Last("enabled 1003"), "1");
    // cmd's echo keeps the blank before the redirection.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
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
