// Runs that take a while, watched from outside while they work: the buttons,
// a quit request in the middle of a run, and a log of a thousand lines.
#include "Scenario.h"

#include "support/TestSupport.h"

#include <cstdio>

namespace zevtest {
namespace {

class RunProgressTest : public WineScenario {
protected:
    // One CP of `count` files files\f0001.dat ... into the program's folder.
    void CopyMany(int count)
    {
        NewApp("Software\\E2E\\Many");
        WriteUpdate({"REG Software\\E2E\\Many Many e2e", "CP files\\*.dat \"\""});
        for (int i = 1; i <= count; ++i)
            WriteC(u() + "files\\" + Name(i), Name(i));
        count_ = count;
    }
    static std::string Name(int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.dat", i);
        return name;
    }
    std::string CopyLine(int i) const
    {
        return u() + "files\\" + Name(i) + " を " + app_ + Name(i) + " としてコピー\r\n";
    }
    int CopiedFiles() const
    {
        int n = 0;
        for (int i = 1; i <= count_; ++i)
            n += ExistsC(app_ + Name(i)) && ReadC(app_ + Name(i)) == Name(i);
        return n;
    }

    // Long enough to be seen at work from outside, for seconds: fewer files
    // under emulation, where each one takes many times longer; a box that is
    // slow to take text in (Wine's themed one) gets the run's lines only now
    // and then.
    int SlowRunFiles() const { return wine_.Emulated() ? 400 : 3000; }

    int count_ = 0;
};

// The buttons are disabled while the run works and the focus is on none of
// them; at the end exit and README (a readme is there) are enabled again.
TEST_F(RunProgressTest, ButtonsAreDisabledWhileTheRunWorks)
{
    CopyMany(SlowRunFiles());
    WriteC(u() + "readme.txt", "read me");
    AutomateResult r = Automate(
        Join(Register(), {"start", updater_,  "wait", "ZEV update", "enabled",  "1003",    "click",    "1",
                          "lines", "1001",    "4",    "text",       "1002",     "enabled", "1",        "enabled",
                          "2",     "enabled", "1003", "focus",      "waittext", "1002",    RunEnded(), "enabled",
                          "1",     "enabled", "2",    "enabled",    "1003",     "click",   "2",        "exit"}));
    EXPECT_EQ(r.First("enabled 1003"), "1") << "the readme is there before the run";
    // Read in the middle of the run: the status still says it is working.
    EXPECT_TEXT(r.First("text 1002"), kStatusRunning) << "the run was over before it was looked at";
    EXPECT_EQ(r.Count("enabled 1"), 2);
    EXPECT_EQ(r.First("enabled 1"), "0");
    EXPECT_EQ(r.First("enabled 2"), "0");
    EXPECT_EQ(r.Count("enabled 1003"), 3);
    EXPECT_EQ(r.Nth("enabled 1003", 2), "0") << "README during the run";
    std::string focus = r.First("focus");
    EXPECT_TRUE(focus != "1" && focus != "2" && focus != "1003") << "focus on a disabled button: " << focus;

    EXPECT_TEXT(r.Last("text 1002"), kStatusDone);
    EXPECT_EQ(r.Last("enabled 1"), "0");
    EXPECT_EQ(r.Last("enabled 2"), "1");
    EXPECT_EQ(r.Last("enabled 1003"), "1") << "README after the run";
    EXPECT_EQ(r.Last("exit"), "0");
    EXPECT_EQ(CopiedFiles(), count_);
}

// A quit request in the middle of a run: the run completes, then the dialog ends.
TEST_F(RunProgressTest, QuitDuringARunLetsItFinishThenEndsTheDialog)
{
    CopyMany(SlowRunFiles());
    AutomateResult r = Automate(Join(
        Register(), {"start", updater_, "wait", "ZEV update", "click", "1", "lines", "1001", "4", "postquit", "exit"}));
    std::string shown = r.Last("lines 1001");
    ASSERT_NE(shown, "(none)") << r.output;
    EXPECT_LT(std::stoi(shown), count_ + 3) << "the run was over before the quit was posted";
    EXPECT_EQ(r.Last("exit"), "0") << "the dialog did not end after the run";
    EXPECT_EQ(CopiedFiles(), count_) << "the run did not complete";
}

TEST_F(RunProgressTest, LongRunLogEndsWithTheLastFile)
{
    CopyMany(1000);
    // A thousand copies under Wine take long: the timeout grows with the
    // machine's slowness.
    AutomateResult r = Automate(
        Join(Register(), {"timeout", std::to_string(400 * wine_.Slowness()), "start", updater_, "wait", "ZEV update",
                          "click", "1", "waittext", "1002", RunEnded(), "text", "1001", "click", "2", "exit"}));
    EXPECT_TEXT(r.Last("text 1002"), kStatusDone);
    std::string expected = "アップデートの開始\r\n\r\n<< Many >>\r\n";
    for (int i = 1; i <= count_; ++i)
        expected += CopyLine(i);
    std::string shown = Unhex(r.Last("text 1001"));
    std::string wanted = Unhex(Hex(expected));
    EXPECT_EQ(shown.size(), wanted.size());
    EXPECT_EQ(shown.substr(shown.size() > 300 ? shown.size() - 300 : 0),
              wanted.substr(wanted.size() > 300 ? wanted.size() - 300 : 0))
        << "the end of the log";
    EXPECT_TRUE(shown == wanted) << "the log differs from the expected " << count_ << " lines";
    EXPECT_EQ(CopiedFiles(), count_);
    EXPECT_EQ(r.Last("exit"), "0");
}

}  // namespace
}  // namespace zevtest
