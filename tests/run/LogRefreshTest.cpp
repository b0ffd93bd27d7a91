// When the log box is given the text of a refresh: at every refresh while
// taking text in is cheap, now and then while it is slow. The rule is
// checked on its own clock, first alone with the dialog's pacing, then in a
// whole run whose box costs what each case says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DialogFixture.h"
#include "support/FakeClock.h"
#include "ui/UpdaterDlg.h"

namespace {

using zevtest::FakeClock;
using zevtest::Sjis;
using zevtest::WriteFile;
namespace ht = zev::posix::HeadlessTest;

constexpr uint64_t kMs = 1000;

// The gap the rule sets after each show of a sequence, for the log box.
TEST(LogRefreshRule, GapFollowsTheCostOfTheLastTwoShows)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> costsUs;
        std::vector<uint64_t> gapsUs;  // after each show
    } const cases[] = {
        {"cheap shows wait for nothing", {1 * kMs, 1 * kMs, 7 * kMs}, {0, 0, 0}},
        {"just under the threshold is cheap, to the microsecond", {8 * kMs - 1, 8 * kMs - 1}, {0, 0}},
        {"at the threshold, 20 times the cost", {8 * kMs, 8 * kMs}, {0, 160 * kMs}},
        {"the gap is at least 100 ms", {4 * kMs, 9 * kMs, 9 * kMs}, {0, 0, 180 * kMs}},
        {"and at most 400 ms", {30 * kMs, 30 * kMs}, {0, 400 * kMs}},
        {"one slow show among cheap ones changes nothing", {1 * kMs, 50 * kMs, 1 * kMs, 50 * kMs}, {0, 0, 0, 0}},
        {"a box that is cheap again waits for nothing again", {30 * kMs, 30 * kMs, 2 * kMs}, {0, 400 * kMs, 0}},
        {"the cheaper of the last two counts", {30 * kMs, 10 * kMs, 30 * kMs}, {0, 200 * kMs, 200 * kMs}},
        {"over 100 ms a show, 4 times the cost", {150 * kMs, 150 * kMs}, {0, 600 * kMs}},
        {"no show counts for more than a minute", {120000 * kMs, 120000 * kMs}, {0, 240000 * kMs}},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        zev::RefreshRule rule(CUpdaterDlg::kLogBoxPacing, clock);
        ASSERT_EQ(c.costsUs.size(), c.gapsUs.size()) << c.what;
        for (size_t i = 0; i < c.costsUs.size(); ++i) {
            uint64_t started = rule.ShowStarts();
            clock.Advance(c.costsUs[i]);
            rule.Shown(started);
            EXPECT_EQ(rule.GapUs(), c.gapsUs[i]) << c.what << ", after show " << i;
        }
    }
}

// Due exactly when the gap has passed since the end of the last show; at
// once before the first show and after a reset.
TEST(LogRefreshRule, DueOnceTheGapHasPassed)
{
    FakeClock clock;
    zev::RefreshRule rule(CUpdaterDlg::kLogBoxPacing, clock);
    EXPECT_TRUE(rule.Due()) << "nothing shown yet";
    for (int i = 0; i < 2; ++i) {
        uint64_t started = rule.ShowStarts();
        clock.AdvanceMs(30);
        rule.Shown(started);
    }
    ASSERT_EQ(rule.GapUs(), 400 * kMs);
    struct Step {
        uint64_t advanceUs;
        bool due;
    } const steps[] = {{0, false}, {399 * kMs, false}, {kMs - 1, false}, {1, true}, {kMs, true}};
    uint64_t since = 0;
    for (const Step& s : steps) {
        clock.Advance(s.advanceUs);
        since += s.advanceUs;
        EXPECT_EQ(rule.Due(), s.due) << since << " us after the show";
    }
    rule.Reset();
    EXPECT_TRUE(rule.Due()) << "after a reset";
    EXPECT_EQ(rule.GapUs(), 0u);
}

// A whole run of small copies whose box costs each case's time to take
// text in, while each step of the run costs 20 ms: the box is given text
// once the gap has passed, never sooner and no later than the next step.
class LogRefreshRun : public zevtest::DialogTest {};

TEST_F(LogRefreshRun, TheBoxIsGivenTextAsThePacingSays)
{
    struct Case {
        uint64_t showMs;
        uint64_t gapMs;  // once the box's cost is known
    } const cases[] = {{1, 0}, {10, 200}, {30, 400}, {150, 600}};
    const uint64_t stepMs = 20;
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\n");
    SetInstallPath("Software\\Zev\\A", "C:\\Apps\\A\\A.exe");
    MakeDirs(Linux("Apps/A"));
    const int files = 300;
    for (int i = 0; i < files; ++i)
        WriteFile(UpdaterDir() + "/files/f" + std::to_string(1000 + i) + ".dat", "x");

    for (const auto& c : cases) {
        FakeClock clock;
        CUpdaterDlg dlg;
        dlg.UseClock(clock);
        struct Show {
            uint64_t startUs, endUs;
        };
        std::vector<Show> shows;
        std::string lastText;
        auto running = [&] { return Text(IDC_STATUS) == Sjis("アップデート中です。"); };
        Run(dlg, {[&] {
                      ht::SetPollHook([&] {
                          if (running())
                              clock.AdvanceMs(stepMs);
                      });
                      ht::SetPaintHook([&](HWND hwnd) {
                          if (hwnd != ::GetDlgItem(Dialog(), IDC_LOG) || !running() || Text(IDC_LOG) == lastText)
                              return;
                          lastText = Text(IDC_LOG);
                          uint64_t start = clock.NowMicroseconds();
                          clock.AdvanceMs(c.showMs);
                          shows.push_back({start, clock.NowMicroseconds()});
                      });
                      Click(IDOK);
                  },
                  [&] {
                      ht::SetPollHook(nullptr);
                      ht::SetPaintHook(nullptr);
                      Click(IDCANCEL);
                  }});
        EXPECT_FALSE(dlg.LastRunFailed());
        // The first two shows tell the rule the cost; the last is the end's.
        ASSERT_GE(shows.size(), 4u) << c.showMs << " ms a show";
        for (size_t i = 2; i + 1 < shows.size(); ++i) {
            uint64_t waited = shows[i].startUs - shows[i - 1].endUs;
            EXPECT_GE(waited, c.gapMs * kMs) << c.showMs << " ms a show: show " << i << " came early";
            // A refresh comes at every step; the box takes the first that is due.
            EXPECT_LE(waited, (c.gapMs + 2 * stepMs) * kMs) << c.showMs << " ms a show: show " << i << " came late";
        }
    }
}

}  // namespace
