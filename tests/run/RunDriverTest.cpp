// The update run as the user watches it: the status line, the log box at
// each refresh, the button states, the stop at the first failure, a second
// run, and a quit request in the middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/posix/kernel32/Faults.h"
#include "support/DialogFixture.h"
#include "support/FakeClock.h"

namespace {

using zevtest::Exists;
using zevtest::ReadFile;
using zevtest::Sjis;
using zevtest::WriteFile;
namespace ht = zev::posix::HeadlessTest;

const std::string kStart = "アップデートの開始\r\n";

class RunDriver : public zevtest::DialogTest {
protected:
    // Installs target `key` in C:\Apps\<dir>\ and makes that folder.
    void Install(const std::string& key, const std::string& dir)
    {
        SetInstallPath(key, "C:\\Apps\\" + dir + "\\" + dir + ".exe");
        MakeDirs(Linux("Apps/" + dir));
    }

    struct States {
        bool run, exit, readme;
    };
    static States ButtonStates() { return {Enabled(IDOK), Enabled(IDCANCEL), Enabled(IDC_README)}; }

    // Presses the run button once, then 終了 when the run has ended.
    void RunOnce(CUpdaterDlg& dlg)
    {
        Run(dlg, {[] { Click(IDOK); }, [] { Click(IDCANCEL); }});
    }
};

// The road of one run: one installed target whose only operation is a CP.
TEST_F(RunDriver, RoadOfOneRun)
{
    WriteScript("REG Software\\Zev\\App App \"\"\r\nCP files\\app.exe \"\"\r\n");
    Install("Software\\Zev\\App", "App");
    WriteFile(UpdaterDir() + "/files/app.exe", "v2");
    WriteFile(Linux("Apps/App/app.exe"), "v1");
    WriteFile(UpdaterDir() + "/readme.txt", "read me");

    CUpdaterDlg dlg;
    States during{true, true, true}, after{true, false, false};
    bool polled = false;
    Run(dlg, {[&] {
                  // The first poll inside the run, not one of the modal loop's.
                  ht::SetPollHook([&] {
                      if (polled || Text(IDC_STATUS) != Sjis("アップデート中です。"))
                          return;
                      during = ButtonStates();
                      polled = true;
                  });
                  Click(IDOK);
              },
              [&] {
                  ht::SetPollHook(nullptr);
                  after = ButtonStates();
                  Click(IDCANCEL);
              }});

    EXPECT_EQ(ReadFile(Linux("Apps/App/app.exe")), "v2");
    std::string copyLine = "C:\\Updater\\files\\app.exe を C:\\Apps\\App\\app.exe としてコピー\r\n";
    EXPECT_EQ(History(IDC_LOG),
              (std::vector<std::string>{Sjis("○ App\r\n"), Sjis(kStart), Sjis(kStart + "\r\n<< App >>\r\n"),
                                        Sjis(kStart + "\r\n<< App >>\r\n" + copyLine)}));
    EXPECT_EQ(History(IDC_STATUS),
              (std::vector<std::string>{Sjis("アップデート対象ソフトが 1 本インストールされています。"),
                                        Sjis("アップデート中です。"), Sjis("アップデートを終了しました。")}));
    ASSERT_TRUE(polled);
    EXPECT_FALSE(during.run);
    EXPECT_FALSE(during.exit);
    EXPECT_FALSE(during.readme);
    EXPECT_FALSE(after.run) << "a successful run is not offered again";
    EXPECT_TRUE(after.exit);
    EXPECT_TRUE(after.readme);
    EXPECT_FALSE(dlg.LastRunFailed());
}

// Only installed targets run, in plan order; a target without operations
// logs its header; the last text of a successful run is never shown.
TEST_F(RunDriver, WalksInstalledTargetsAndLeavesTheLastLineUnshown)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nMKDIR plugins\r\n"
                "REG Software\\Zev\\Missing Missing \"\"\r\nMKDIR never\r\n"
                "REG Software\\Zev\\Empty Empty \"\"\r\n"
                "REG Software\\Zev\\B B \"\"\r\nSHORTCUT b.exe \"\" Bee\r\n");
    Install("Software\\Zev\\A", "A");
    Install("Software\\Zev\\Empty", "Empty");
    Install("Software\\Zev\\B", "B");

    CUpdaterDlg dlg;
    RunOnce(dlg);

    std::string log = kStart + "\r\n<< A >>\r\nディレクトリ C:\\Apps\\A\\plugins を作成\r\n"
                               "\r\n<< Empty >>\r\n"
                               "\r\n<< B >>\r\nショートカット Bee を作成\r\n";
    EXPECT_EQ(std::string(dlg.Log().GetBuffer()), Sjis(log));
    std::vector<std::string> shown = History(IDC_LOG);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Sjis(kStart + "\r\n<< A >>\r\nディレクトリ C:\\Apps\\A\\plugins を作成\r\n"
                                          "\r\n<< Empty >>\r\n\r\n<< B >>\r\n"));
    EXPECT_FALSE(Exists(Linux("Apps/Missing")));
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートを終了しました。"));
}

// A log longer than the edit control's default limit (about 32K): after every
// refresh IDC_LOG holds the whole log so far, byte for byte, also when the
// user clicked into the box in between, and at the end it shows the newest
// line.
TEST_F(RunDriver, LongLogIsShownWholeAtEveryRefresh)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\n");
    Install("Software\\Zev\\A", "A");
    const int files = 300;
    for (int i = 0; i < files; ++i)
        WriteFile(UpdaterDir() + "/files/" + std::string(40, 'a') + std::to_string(1000 + i) + ".dat", "x");

    CUpdaterDlg dlg;
    int refreshes = 0, mismatches = 0;
    std::string shown;
    int lines = 0, first = 0, firstAfterScroll = -1;
    Run(dlg, {[&] {
                  ht::SetPollHook([&] {
                      if (Text(IDC_STATUS) != Sjis("アップデート中です。"))
                          return;
                      ++refreshes;
                      if (Text(IDC_LOG) != dlg.Log().GetBuffer())
                          ++mismatches;
                      // Now and then the user clicks into the box: the
                      // next line still goes to the end.
                      if (refreshes % 50 == 0)
                          ::SendMessageA(::GetDlgItem(Dialog(), IDC_LOG), EM_SETSEL, 10, 10);
                  });
                  Click(IDOK);
              },
              [&] {
                  ht::SetPollHook(nullptr);
                  shown = Text(IDC_LOG);
                  HWND logBox = ::GetDlgItem(Dialog(), IDC_LOG);
                  lines = static_cast<int>(::SendMessageA(logBox, EM_GETLINECOUNT, 0, 0));
                  first = static_cast<int>(::SendMessageA(logBox, EM_GETFIRSTVISIBLELINE, 0, 0));
                  ::SendMessageA(logBox, EM_LINESCROLL, 0, 1);
                  firstAfterScroll = static_cast<int>(::SendMessageA(logBox, EM_GETFIRSTVISIBLELINE, 0, 0));
                  Click(IDCANCEL);
              }});

    std::string log = dlg.Log().GetBuffer();
    ASSERT_GT(log.size(), 40000u);
    EXPECT_EQ(shown.size(), log.size());
    EXPECT_TRUE(shown == log) << "IDC_LOG differs from the log";
    EXPECT_GE(refreshes, 2 + files);
    EXPECT_EQ(mismatches, 0);
    // The overview text, then the start line, the header and one refresh per file.
    EXPECT_EQ(History(IDC_LOG).size(), 1u + 2u + files);
    EXPECT_EQ(lines, 4 + files);  // the last line is the empty one after the last CR LF
    EXPECT_GT(first, files / 2) << "the view follows the newest line";
    EXPECT_EQ(firstAfterScroll, first) << "and is at the bottom";
}

// The log box's place on the screen, for the mouse.
POINT LogBoxCentre()
{
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(ht::ActiveDialog(), IDC_LOG), &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// During a run, whether it succeeds or fails, the log box stays visible and
// under the mouse, the user can click into it, and at every refresh it has
// been drawn with the text it holds, which is the whole log.
TEST_F(RunDriver, LogBoxStaysVisibleTakesTheMouseAndIsDrawnDuringARun)
{
    struct Case {
        const char* script;
        bool fails;
    } const cases[] = {
        {"REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\nRM *.old\r\n", false},
        {"REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\nCP missing.txt \"\"\r\n", true},
    };
    Install("Software\\Zev\\A", "A");
    for (int i = 0; i < 5; ++i)
        WriteFile(UpdaterDir() + "/files/f" + std::to_string(i) + ".dat", "x");
    for (const Case& c : cases) {
        WriteScript(c.script);
        WriteFile(Linux("Apps/A/x.old"), "");
        CUpdaterDlg dlg;
        int polls = 0, hidden = 0, missed = 0, undrawn = 0, behind = 0;
        bool clicked = false, focusedDuring = false;
        std::string drawn, shown;
        Run(dlg, {[&] {
                      ht::SetPaintHook([&](HWND hwnd) {
                          if (hwnd == ::GetDlgItem(Dialog(), IDC_LOG))
                              drawn = Text(IDC_LOG);
                      });
                      ht::SetPollHook([&] {
                          if (Text(IDC_STATUS) != Sjis("アップデート中です。"))
                              return;
                          ++polls;
                          HWND logBox = ::GetDlgItem(Dialog(), IDC_LOG);
                          hidden += !::IsWindowVisible(logBox);
                          missed += ::WindowFromPoint(LogBoxCentre()) != logBox;
                          undrawn += drawn != Text(IDC_LOG);
                          behind += Text(IDC_LOG) != dlg.Log().GetBuffer();
                          focusedDuring = focusedDuring || Focus() == IDC_LOG;
                          if (!clicked)
                              clicked = ht::Click(Dialog(), IDC_LOG);
                      });
                      Click(IDOK);
                  },
                  [&] {
                      ht::SetPollHook(nullptr);
                      ht::SetPaintHook(nullptr);
                      shown = Text(IDC_LOG);
                      Click(IDCANCEL);
                  }});
        EXPECT_EQ(dlg.LastRunFailed(), c.fails);
        EXPECT_GE(polls, 7) << c.script;
        EXPECT_EQ(hidden, 0) << c.script;
        EXPECT_EQ(missed, 0) << c.script;
        EXPECT_EQ(undrawn, 0) << c.script;
        EXPECT_EQ(behind, 0) << c.script;
        EXPECT_TRUE(clicked) << c.script;
        EXPECT_TRUE(focusedDuring) << "a click during the run puts the focus into the box\n" << c.script;
        EXPECT_EQ(drawn, shown) << c.script;
        EXPECT_EQ(drawn, dlg.Log().GetBuffer()) << c.script;
    }
}

// What the log box last drew, and as each copy starts, that and the log:
// the paint hook keeps the box's text at each paint, the copy hook looks.
const CUpdaterDlg* g_running = nullptr;
std::string g_drawn;
struct AtCopy {
    std::string drawn, log;
};
std::vector<AtCopy> g_atCopies;

void NoteCopyStart(zev::posix::WriteStage stage, const std::string& /*target*/)
{
    if (stage == zev::posix::WriteStage::kTempCreated && g_running != nullptr)
        g_atCopies.push_back({g_drawn, g_running->Log().GetBuffer()});
}

// A box that is slow to take text in (each draw 30 ms) gets it now and then
// during a run of small copies; but a large file's line is drawn before its
// copy starts, and at the end, success or failure, the box holds and shows
// the text of the last refresh, byte for byte.
TEST_F(RunDriver, SlowLogBoxShowsALargeCopyBeforeItAndTheLastRefreshAtTheEnd)
{
    struct Case {
        const char* script;
        bool fails;
        const char* unshown;  // logged after the last refresh
    } const cases[] = {
        {"REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\nCP big\\*.bin \"\"\r\nCP files\\*.dat \"\"\r\n"
         "MKDIR d\r\n",
         false, " を作成\r\n"},
        {"REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\nCP big\\*.bin \"\"\r\nCP files\\*.dat \"\"\r\n"
         "CP missing.txt \"\"\r\n",
         true, ""},
    };
    Install("Software\\Zev\\A", "A");
    const int files = 40;
    for (int i = 0; i < files; ++i)
        WriteFile(UpdaterDir() + "/files/f" + std::to_string(100 + i) + ".dat", "x");
    // Just at the size from which a copy counts as long, and a small one.
    WriteFile(UpdaterDir() + "/big/a.bin", std::string(4 * 1024 * 1024, 'b'));
    WriteFile(UpdaterDir() + "/big/b.bin", "small");
    const std::string bigLine = "C:\\Updater\\big\\a.bin を C:\\Apps\\A\\a.bin としてコピー\r\n";
    for (const Case& c : cases) {
        WriteScript(c.script);
        CUpdaterDlg dlg;
        zevtest::FakeClock clock;
        dlg.UseClock(clock);
        std::string shown;
        g_running = &dlg;
        g_drawn.clear();
        g_atCopies.clear();
        zev::posix::SetWriteStageHookForTest(NoteCopyStart);
        Run(dlg, {[&] {
                      ht::SetPaintHook([&](HWND hwnd) {
                          if (hwnd != ::GetDlgItem(Dialog(), IDC_LOG))
                              return;
                          g_drawn = Text(IDC_LOG);
                          clock.AdvanceMs(30);
                      });
                      Click(IDOK);
                  },
                  [&] {
                      ht::SetPaintHook(nullptr);
                      shown = Text(IDC_LOG);
                      Click(IDCANCEL);
                  }});
        zev::posix::SetWriteStageHookForTest(nullptr);
        g_running = nullptr;

        EXPECT_EQ(dlg.LastRunFailed(), c.fails);
        ASSERT_EQ(g_atCopies.size(), 2u * files + 2u) << c.script;
        auto endsWith = [](const std::string& text, const std::string& tail) {
            return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        };
        size_t big = 0;
        while (big < g_atCopies.size() && !endsWith(g_atCopies[big].log, Sjis(bigLine)))
            ++big;
        ASSERT_LT(big, g_atCopies.size()) << "the large copy started";
        const AtCopy& atBig = g_atCopies[big];
        EXPECT_TRUE(atBig.drawn == atBig.log) << "as the large copy starts, the box shows:\n" << atBig.drawn;
        // The small copies mostly start with the box some lines behind.
        int behind = 0;
        for (const AtCopy& at : g_atCopies)
            behind += at.drawn != at.log;
        EXPECT_GT(behind, files) << "the slow box was given text at every refresh";

        std::string log = dlg.Log().GetBuffer();
        std::string last = log.substr(0, log.size() - std::string(Sjis(c.unshown)).size());
        EXPECT_TRUE(endsWith(log, Sjis(c.unshown)));
        EXPECT_TRUE(shown == last) << "the box ends with the last refresh's text\n" << c.script;
        EXPECT_TRUE(g_drawn == last) << "and shows it\n" << c.script;
    }
}

// A log box that is slow to draw is given text and drawn less often during
// a run: its drawing takes a small share of the run. Here each refresh
// takes 5 ms and each draw of the box 30 ms, on the dialog's clock; a box
// drawn every 100 ms whatever it costs would take about a fifth of the run,
// at every refresh six sevenths.
TEST_F(RunDriver, SlowLogBoxTakesASmallShareOfTheRun)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP files\\*.dat \"\"\r\n");
    Install("Software\\Zev\\A", "A");
    const int files = 200;
    for (int i = 0; i < files; ++i)
        WriteFile(UpdaterDir() + "/files/f" + std::to_string(i) + ".dat", "x");

    CUpdaterDlg dlg;
    zevtest::FakeClock clock;
    dlg.UseClock(clock);
    int draws = 0;
    uint64_t drawingUs = 0, firstUs = 0, lastUs = 0;
    bool started = false;
    // Only what happens while the run is going counts.
    auto during = [&] {
        if (Text(IDC_STATUS) != Sjis("アップデート中です。"))
            return false;
        lastUs = clock.NowMicroseconds();
        if (!started)
            firstUs = lastUs;
        started = true;
        return true;
    };
    Run(dlg, {[&] {
                  ht::SetPollHook([&] {
                      if (during())
                          clock.AdvanceMs(5);
                  });
                  ht::SetPaintHook([&](HWND hwnd) {
                      if (hwnd != ::GetDlgItem(Dialog(), IDC_LOG) || !during())
                          return;
                      clock.AdvanceMs(30);
                      drawingUs += 30 * 1000;
                      ++draws;
                  });
                  Click(IDOK);
              },
              [&] {
                  ht::SetPollHook(nullptr);
                  ht::SetPaintHook(nullptr);
                  Click(IDCANCEL);
              }});

    EXPECT_FALSE(dlg.LastRunFailed());
    EXPECT_GE(draws, 1) << "the box turns to the log as the run starts";
    EXPECT_LT(drawingUs * 8, lastUs - firstUs)
        << draws << " draws took " << drawingUs << " us of a run of " << lastUs - firstUs << " us";
}

// Refresh points of MKDIR: after "ディレクトリ " and the path, before the
// result; the result shows at the next refresh.
TEST_F(RunDriver, MakeDirectoryResultShowsAtTheNextRefresh)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nMKDIR d\r\nRM *.old\r\n");
    Install("Software\\Zev\\A", "A");
    WriteFile(Linux("Apps/A/x.old"), "");
    CUpdaterDlg dlg;
    RunOnce(dlg);
    std::string head = kStart + "\r\n<< A >>\r\n";
    EXPECT_EQ(History(IDC_LOG), (std::vector<std::string>{Sjis("○ A\r\n"), Sjis(kStart), Sjis(head),
                                                          Sjis(head + "ディレクトリ C:\\Apps\\A\\d"),
                                                          Sjis(head + "ディレクトリ C:\\Apps\\A\\d を作成\r\n"
                                                                      "C:\\Apps\\A\\x.old を削除\r\n")}));
}

TEST_F(RunDriver, FailureStopsEverythingAfterIt)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.txt \"\"\r\n"
                "REG Software\\Zev\\B B \"\"\r\nMKDIR x\\y\r\nCP b.txt \"\"\r\n"
                "REG Software\\Zev\\C C \"\"\r\nCP c.txt \"\"\r\n");
    for (const char* t : {"A", "B", "C"})
        Install(std::string("Software\\Zev\\") + t, t);
    for (const char* f : {"a.txt", "b.txt", "c.txt"})
        WriteFile(UpdaterDir() + "/" + f, f);

    CUpdaterDlg dlg;
    States after{false, false, true};
    Run(dlg, {[] { Click(IDOK); },
              [&] {
                  after = ButtonStates();
                  Click(IDCANCEL);
              }});

    EXPECT_TRUE(Exists(Linux("Apps/A/a.txt"))) << "work before the failure stays done";
    EXPECT_FALSE(Exists(Linux("Apps/B/b.txt")));
    EXPECT_FALSE(Exists(Linux("Apps/C/c.txt")));
    std::string log = kStart + "\r\n<< A >>\r\nC:\\Updater\\a.txt を C:\\Apps\\A\\a.txt としてコピー\r\n"
                               "\r\n<< B >>\r\nディレクトリ C:\\Apps\\B\\x\\y→ 失敗";
    EXPECT_EQ(std::string(dlg.Log().GetBuffer()), Sjis(log));
    EXPECT_EQ(History(IDC_LOG).back(), Sjis(log));
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートに失敗しました。"));
    EXPECT_TRUE(after.run) << "a failed run may be run again";
    EXPECT_TRUE(after.exit);
    EXPECT_FALSE(after.readme) << "no readme beside the program";
    EXPECT_TRUE(dlg.LastRunFailed());
}

// After a failure the user mends the cause and runs again: the log starts
// afresh and every operation runs again from the first target.
TEST_F(RunDriver, SecondRunAfterAFailureStartsFromScratch)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nCP a.txt \"\"\r\nCP missing.txt \"\"\r\n");
    Install("Software\\Zev\\A", "A");
    WriteFile(UpdaterDir() + "/a.txt", "first");

    CUpdaterDlg dlg;
    std::string firstLog;
    Run(dlg, {[] { Click(IDOK); },
              [&] {
                  firstLog = dlg.Log().GetBuffer();
                  WriteFile(UpdaterDir() + "/a.txt", "second");
                  WriteFile(UpdaterDir() + "/missing.txt", "now here");
                  Click(IDOK);
              },
              [] { Click(IDCANCEL); }});

    EXPECT_EQ(firstLog, Sjis(kStart + "\r\n<< A >>\r\nC:\\Updater\\a.txt を C:\\Apps\\A\\a.txt としてコピー\r\n"
                                      "C:\\Updater\\missing.txt をコピー\r\n→ 失敗"));
    EXPECT_EQ(std::string(dlg.Log().GetBuffer()),
              Sjis(kStart + "\r\n<< A >>\r\nC:\\Updater\\a.txt を C:\\Apps\\A\\a.txt としてコピー\r\n"
                            "C:\\Updater\\missing.txt を C:\\Apps\\A\\missing.txt としてコピー\r\n"));
    EXPECT_EQ(ReadFile(Linux("Apps/A/a.txt")), "second");
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートを終了しました。"));
    EXPECT_FALSE(dlg.LastRunFailed());
}

// Operations of no known kind are passed over without a trace.
TEST_F(RunDriver, UnknownKindsAreSkipped)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nMKDIR d\r\n");
    Install("Software\\Zev\\A", "A");
    CUpdaterDlg dlg;
    Run(dlg, {[&] {
                  CSafeList<UpdateOperation>& ops = dlg.Targets().ElementAt(0).m_operations;
                  for (int kind : {7, -1, 4}) {
                      ops.AddTail(new UpdateOperation);
                      ops.ElementAt(ops.GetCount() - 1).m_kind = kind;
                      ops.ElementAt(ops.GetCount() - 1).m_args[0] = "x";
                  }
                  Click(IDOK);
              },
              [] { Click(IDCANCEL); }});
    EXPECT_EQ(std::string(dlg.Log().GetBuffer()),
              Sjis(kStart + "\r\n<< A >>\r\nディレクトリ C:\\Apps\\A\\d を作成\r\n"));
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートを終了しました。"));
}

// The run button is disabled when nothing is installed; a run forced anyway
// logs only its start and ends as a success.
TEST_F(RunDriver, RunWithoutInstalledTargets)
{
    WriteScript("REG Software\\Zev\\None None \"\"\r\nMKDIR d\r\n");
    CUpdaterDlg dlg;
    States after{true, false, true};
    Run(dlg, {[&] {
            SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            after = ButtonStates();
            Click(IDCANCEL);
        }});
    EXPECT_EQ(std::string(dlg.Log().GetBuffer()), Sjis(kStart));
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートを終了しました。"));
    EXPECT_FALSE(after.run);
    EXPECT_TRUE(after.exit);
}

// A quit request in the middle of a run does not cut it short; it is still
// waiting when the run is over, and ends the dialog's own loop.
TEST_F(RunDriver, QuitDuringARunStaysPending)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\nMKDIR one\r\nMKDIR two\r\nMKDIR three\r\n");
    Install("Software\\Zev\\A", "A");
    CUpdaterDlg dlg;
    bool posted = false;
    ht::SetIdleSteps({[&] {
        ht::SetPollHook([&] {
            if (posted || Text(IDC_STATUS) != Sjis("アップデート中です。"))
                return;
            PostQuitMessage(0);
            posted = true;
        });
        Click(IDOK);
    }});
    INT_PTR result = dlg.DoModal();
    ht::SetPollHook(nullptr);

    EXPECT_TRUE(posted);
    EXPECT_FALSE(ht::RanOutOfSteps()) << "the dialog's loop must end on the run's quit, not the face's";
    EXPECT_EQ(result, -1) << "the quit request ended the dialog's loop";
    EXPECT_TRUE(Exists(Linux("Apps/A/three"))) << "the run went to its end";
    EXPECT_EQ(History(IDC_STATUS).back(), Sjis("アップデートを終了しました。"));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the quit request is still pending";
}

}  // namespace
