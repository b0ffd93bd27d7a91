// Modal dialogs: creation from the template, command routing, the end of
// the modal loop, the quit request, centring and the control wrappers.
#include "support/ToolkitFixture.h"

#include "support/TestSupport.h"

#include <cstring>

namespace {

using DialogTest = ToolkitTest;

// Looked up at each call, because the steps run inside the modal loop, when the window exists;
// before and after the run there is none.
HWND Dialog()
{
    return HT::ActiveDialog();
}

// One way to end the dialog: the action runs as the only idle step, result is what DoModal must
// return, and calls is the probe's whole record in order.
struct EndCase {
    const char* name;
    std::function<void()> action;
    INT_PTR result;
    std::vector<std::string> calls;
};

// A case that ends through the cancel command records "cancel". EndDialog called from outside
// gives its own value and records nothing more, and a window destroyed without EndDialog gives -1.
TEST_F(DialogTest, DoModalReturnsWhatEndedTheDialog)
{
    // The probe's OnOK does not end the dialog; each case ends it another way.
    const EndCase cases[] = {
        {"exit button", [] { ASSERT_TRUE(HT::Click(Dialog(), IDCANCEL)); }, IDCANCEL, {"init", "cancel"}},
        {"Esc", [] { HT::PressKey(VK_ESCAPE); }, IDCANCEL, {"init", "cancel"}},
        {"close box", [] { ::PostMessageA(Dialog(), WM_CLOSE, 0, 0); }, IDCANCEL, {"init", "cancel"}},
        {"EndDialog", [] { static_cast<CDialog*>(CWnd::FromHandle(Dialog()))->EndDialog(42); }, 42, {"init"}},
        {"window destroyed under the loop",
         [] {
             ::DestroyWindow(Dialog());
             ::PostMessageA(NULL, WM_NULL, 0, 0);
         },
         -1,
         {"init"}},
        {"command after run button",
         [] {
             // The click records "ok" and leaves the dialog open, so the posted cancel still finds
             // a window and ends the run with IDCANCEL.
             ASSERT_TRUE(HT::Click(Dialog(), IDOK));
             ::PostMessageA(Dialog(), WM_COMMAND, IDCANCEL, 0);
         },
         IDCANCEL,
         {"init", "ok", "cancel"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh window model, so that nothing of the dialog before it
        // counts.
        HT::ResetWindowModel();
        CProbeDlg dlg;
        EXPECT_EQ(RunModal(dlg, {c.action}), c.result);
        EXPECT_EQ(dlg.m_calls, c.calls);
        EXPECT_EQ(dlg.m_hWnd, static_cast<HWND>(NULL));
        EXPECT_EQ(HT::ActiveDialog(), static_cast<HWND>(NULL)) << "the window is destroyed";
    }
}

// EndDialog may be called before the modal loop has started. DoModal must then return the value
// given, here 7, without waiting for a message.
TEST_F(DialogTest, EndDialogDuringInitSkipsTheLoop)
{
    CProbeDlg dlg;
    dlg.m_onInit = [](CProbeDlg& self) { self.EndDialog(7); };
    HT::SetIdleSteps({});
    EXPECT_EQ(dlg.DoModal(), 7);
    // With an empty step list, a loop that went idle would run out of steps. Zero steps taken and
    // no shortage together show that the loop was never idle.
    EXPECT_EQ(HT::StepsTaken(), 0);
    EXPECT_FALSE(HT::RanOutOfSteps());
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne)
{
    CProbeDlg dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
    // Not even "init" is recorded: without a template there is no window to initialise.
    EXPECT_EQ(dlg.m_calls, std::vector<std::string>{});
    // DoModal reports just -1, so the reason is checked on the direct call. GetLastError has to
    // follow it at once, before another call can change the value.
    EXPECT_EQ(::CreateDialogParamA(NULL, MAKEINTRESOURCEA(4242), NULL, AfxDlgProc, 0), static_cast<HWND>(NULL));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// Three clicks in one step must reach their handlers in the order they were made. This works
// because the probe's OnOK leaves the dialog open; Esc in the second step ends it.
TEST_F(DialogTest, ButtonsReachTheirHandlers)
{
    CProbeDlg dlg;
    INT_PTR result = RunModal(dlg, {[] {
                                        ASSERT_TRUE(HT::Click(Dialog(), IDOK));
                                        ASSERT_TRUE(HT::Click(Dialog(), IDC_README));
                                        ASSERT_TRUE(HT::Click(Dialog(), IDOK));
                                    },
                                    [] { HT::PressKey(VK_ESCAPE); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "ok", "readme", "ok", "cancel"}));
}

// CDialog itself, without the probe's OnOK: Enter runs the default handler, which ends the dialog
// with IDOK.
TEST_F(DialogTest, DefaultOnOkEndsAPlainDialog)
{
    CDialog dlg(IDD_ERROR);
    EXPECT_EQ(RunModal(dlg, {[] { HT::PressKey(VK_RETURN); }}), IDOK);
}

TEST_F(DialogTest, HelpGoesToTheApplicationMap)
{
    CProbeDlg dlg;
    // Read before the run, so that help requests counted earlier do not matter; the difference of
    // 2 is one posted command and one F1.
    int before = TestApp().m_helpCount;
    RunModal(dlg, {[] {
                       ::PostMessageA(Dialog(), WM_COMMAND, ID_HELP, 0);
                       HT::PressKey(VK_F1);  // F1 on the focused button: WM_HELP, then ID_HELP
                   },
                   [] { HT::PressKey(VK_ESCAPE); }});
    EXPECT_EQ(TestApp().m_helpCount - before, 2);
    // The help command leaves no trace in the dialog's own record, since the application's handler
    // took it.
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(DialogTest, QueryDragIconAnswersWithTheHandlersResult)
{
    CProbeDlg dlg;
    LRESULT answer = 0;
    RunModal(dlg, {[&] {
                 // SendMessage returns the handler's value directly, so the answer is complete
                 // before Esc ends the dialog.
                 answer = ::SendMessageA(Dialog(), WM_QUERYDRAGICON, 0, 0);
                 HT::PressKey(VK_ESCAPE);
             }});
    ASSERT_NE(dlg.m_hIcon, static_cast<HICON>(NULL));
    EXPECT_EQ(answer, reinterpret_cast<LRESULT>(dlg.m_hIcon));
    EXPECT_EQ(zev::posix::IconResourceId(dlg.m_hIcon), IDI_MAIN);
}

// The run driver's situation: a handler pumps the queue itself while a
// quit request arrives.
TEST_F(DialogTest, QuitDuringNestedPumpEndsTheModalLoopAndStaysPending)
{
    // The status control is gone once RunModal returns, so its text can only be checked from a
    // history kept during the run.
    HT::KeepTextHistory();
    CProbeDlg dlg;
    std::vector<bool> pumps;
    dlg.m_onOK = [&](CProbeDlg& self) {
        self.PostMessage(WM_NULL);
        ::PostQuitMessage(0);
        // The quit waits behind the posted message.
        MSG msg;
        // PM_NOREMOVE looks without taking, so the WM_NULL seen here is still there for
        // PumpMessage below.
        ASSERT_TRUE(::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL));
        // The first pump takes WM_NULL and gives true. The second meets the quit and gives false,
        // but must leave it in place for the modal loop around this handler to see.
        pumps.push_back(AfxGetThread()->PumpMessage() != FALSE);
        pumps.push_back(PumpPendingMessages());
        // The run goes on to its end; the dialog is still there.
        self.SetDlgItemText(IDC_STATUS, "done");
    };
    INT_PTR result = RunModal(dlg, {[] { ASSERT_TRUE(HT::Click(Dialog(), IDOK)); }});
    // Nobody called EndDialog, so the quit gives -1, and the loop ends without asking for a second
    // step.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pumps, (std::vector<bool>{true, false}));
    EXPECT_EQ(HT::TextHistory(IDC_STATUS), std::vector<std::string>{"done"});
    EXPECT_EQ(HT::StepsTaken(), 1);

    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) << "the quit request is still pending";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // GetMessage returns FALSE for WM_QUIT and takes it out of the queue; the peek after it shows
    // that there was just one.
    EXPECT_FALSE(::GetMessageA(&msg, NULL, 0, 0));
    EXPECT_FALSE(::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
}

// The single step does nothing, so the loop goes idle again with no step left. The dialog must
// then end with -1, or a test that forgets to close its dialog would hang.
TEST_F(DialogTest, RunningOutOfStepsEndsTheDialogWithMinusOne)
{
    CProbeDlg dlg;
    HT::SetIdleSteps({[] {}});
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(HT::RanOutOfSteps());
    EXPECT_EQ(HT::StepsTaken(), 1);
}

TEST_F(DialogTest, TemplateAtOriginIsCentredOnTheScreen)
{
    CProbeDlg dlg;
    RECT rect = {};
    RunModal(dlg, {[&] {
                 ::GetWindowRect(Dialog(), &rect);
                 HT::PressKey(VK_ESCAPE);
             }});
    // 226 x 249 dialog units at 1.5 pixels each: 339 x 374 (373.5 rounded).
    EXPECT_EQ(rect.right - rect.left, 339);
    EXPECT_EQ(rect.bottom - rect.top, 374);
    // The screen is 1024 x 768. Integer division drops the half pixel: 685 / 2 gives 342 for left,
    // and 394 / 2 gives 197 for top.
    EXPECT_EQ(rect.left, (1024 - 339) / 2);
    EXPECT_EQ(rect.top, (768 - 374) / 2);
}

TEST_F(DialogTest, DialogMovedDuringInitIsNotCentred)
{
    CProbeDlg dlg;
    // SWP_NOSIZE makes the two zeros after the position meaningless, so the size stays as created.
    // Only the position differs from the centred case.
    dlg.m_onInit = [](CProbeDlg& self) { ::SetWindowPos(self.m_hWnd, NULL, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
    RECT rect = {};
    RunModal(dlg, {[&] {
                 ::GetWindowRect(Dialog(), &rect);
                 HT::PressKey(VK_ESCAPE);
             }});
    // Centring would have overwritten 10, 20; a position chosen by OnInitDialog has to survive it.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
}

// The missing-script case: a plain dialog run from the main dialog's
// OnInitDialog, while the main window is not shown yet.
TEST_F(DialogTest, NestedDialogDisablesItsOwnerAndIsShownCentred)
{
    CProbeDlg main;
    // The error dialog below is created without a parent, so the application's main window is what
    // makes this dialog its owner.
    TestApp().m_pMainWnd = &main;
    INT_PTR nested = 0;
    bool ownerEnabledDuring = true, nestedVisible = false;
    RECT rect = {};
    std::string text;
    main.m_onInit = [&](CProbeDlg& self) {
        CDialog error(IDD_ERROR);
        // One list serves both loops. The first step runs in the error dialog's loop and closes
        // it; the second runs in the main dialog's loop, which starts once this OnInitDialog has
        // returned.
        HT::SetIdleSteps({[&] {
                              HWND hError = HT::FindWindowByCaption("error");
                              ASSERT_NE(hError, static_cast<HWND>(NULL));
                              EXPECT_EQ(HT::ActiveDialog(), hError);
                              // Taken while the error dialog is open and checked after both have
                              // ended, since the owner's state is of interest only in between.
                              ownerEnabledDuring = ::IsWindowEnabled(self.m_hWnd) != FALSE;
                              nestedVisible = ::IsWindowVisible(hError) != FALSE;
                              ::GetWindowRect(hError, &rect);
                              text = HT::ControlText(hError, IDC_STATIC);
                              ASSERT_TRUE(HT::Click(hError, IDOK));
                          },
                          [] { HT::PressKey(VK_ESCAPE); }});
        nested = error.DoModal();
        // The main dialog itself has no owner, although the application already points to it as
        // the main window.
        EXPECT_EQ(::GetWindow(self.m_hWnd, GW_OWNER), static_cast<HWND>(NULL));
    };
    main.DoModal();
    // The main dialog is a local, so the application must not keep a pointer to it beyond this
    // test.
    TestApp().m_pMainWnd = NULL;
    EXPECT_FALSE(HT::RanOutOfSteps());
    EXPECT_EQ(nested, IDOK);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(nestedVisible) << "a template without WS_VISIBLE is shown by the modal loop";
    EXPECT_EQ(text, zevtest::Sjis("設定ファイルが見つかりません。"));
    // 187 x 49 dialog units: 281 x 74 pixels (280.5 and 73.5 rounded).
    EXPECT_EQ(rect.left, (1024 - 281) / 2);
    // Halves are dropped again: 743 / 2 gives 371 for left, and 694 / 2 gives 347 for top.
    EXPECT_EQ(rect.top, (768 - 74) / 2);
    EXPECT_EQ(main.m_calls, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(DialogTest, MainWindowPointerIsClearedWhenItsWindowGoes)
{
    CProbeDlg dlg;
    TestApp().m_pMainWnd = &dlg;
    CWnd* during = NULL;
    RunModal(dlg, {[&] {
                 // Noted during the run, because by the time RunModal returns the window is gone
                 // and the pointer with it. The object still exists then, so it is the window's
                 // end that clears the pointer, not the destructor.
                 during = TestApp().m_pMainWnd;
                 HT::PressKey(VK_ESCAPE);
             }});
    EXPECT_EQ(during, &dlg);
    EXPECT_EQ(TestApp().m_pMainWnd, static_cast<CWnd*>(NULL));
}

TEST_F(DialogTest, ControlWrappersAreSharedAndFreedWithTheDialog)
{
    // Empties the map of temporary wrappers first, so that the count taken next is a steady base
    // for the comparisons.
    AfxDeleteTempMap();
    size_t before = AfxTempMapCount();
    CProbeDlg dlg;
    RunModal(dlg, {[&] {
                 CWnd* log = dlg.GetDlgItem(IDC_LOG);
                 ASSERT_NE(log, static_cast<CWnd*>(NULL));
                 EXPECT_EQ(dlg.GetDlgItem(IDC_LOG), log);
                 EXPECT_EQ(log->m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_LOG));
                 EXPECT_EQ(dlg.GetDlgItem(9999), static_cast<CWnd*>(NULL));
                 EXPECT_EQ(CWnd::FromHandle(dlg.m_hWnd), &dlg) << "the dialog's own object, not a wrapper";
                 dlg.GetDlgItem(IDC_README)->EnableWindow(FALSE);
                 // Two new wrappers, for IDC_LOG and IDC_README. The second lookup of IDC_LOG
                 // shares the first wrapper, and neither the unknown id nor the dialog's own
                 // handle adds one.
                 EXPECT_EQ(AfxTempMapCount(), before + 2);
                 HT::PressKey(VK_ESCAPE);
             }});
    // The wrappers went with the dialog, so a pointer from GetDlgItem must not be used after the
    // run.
    EXPECT_EQ(AfxTempMapCount(), before);
}

TEST_F(DialogTest, PaintDrawsTheIconOnlyWhileMinimised)
{
    // The icon is 32 pixels wide and high, and each axis is centred alone by (client - 32 + 1) /
    // 2: a height of 100 gives 69 / 2, which is 34.
    struct Case {
        bool minimised;
        int clientWidth, clientHeight;
        int x, y;  // expected icon position
    };
    const Case cases[] = {
        {true, 32, 32, 0, 0},
        {true, 30, 100, 0, 34},  // (30 - 32 + 1) / 2 truncates to 0
        {true, 29, 29, -1, -1},  // (29 - 32 + 1) / 2 is -1
        {false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimised << " " << c.clientWidth);
        HT::ResetWindowModel();
        CProbeDlg dlg;
        HT::DrawnIcon drawn;
        HWND hwnd = NULL;
        bool paintPendingAfter = true;
        RunModal(dlg, {[&] {
                           // Kept for the check after the run, when dlg.m_hWnd is NULL again.
                           hwnd = dlg.m_hWnd;
                           if (c.minimised) {
                               ::ShowWindow(dlg.m_hWnd, SW_MINIMIZE);
                               // The size is set after minimising and before the step ends, so
                               // that it is in place when the paint message is handled. The second
                               // step runs at the next idle, with the painting done.
                               HT::SetIconicClientSize(dlg.m_hWnd, c.clientWidth, c.clientHeight);
                               EXPECT_TRUE(dlg.IsIconic());
                           } else {
                               ::InvalidateRect(dlg.m_hWnd, NULL, TRUE);
                               EXPECT_FALSE(dlg.IsIconic());
                           }
                       },
                       [&] {
                           drawn = HT::LastDrawIcon();
                           MSG msg;
                           // The filter lets through WM_PAINT alone. One still pending would mean
                           // that the handler left the window invalid, and it would be asked to
                           // paint again and again.
                           paintPendingAfter = ::PeekMessageA(&msg, NULL, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
                           ::PostMessageA(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
                       }});
        EXPECT_FALSE(paintPendingAfter) << "painting validated the window";
        // Without this, the normal window's count of zero icons could also mean that it was never
        // painted at all.
        EXPECT_GT(dlg.m_paintCount, 0);
        if (c.minimised) {
            EXPECT_EQ(drawn.count, 1);
            EXPECT_EQ(drawn.hwnd, hwnd);
            EXPECT_EQ(drawn.x, c.x);
            EXPECT_EQ(drawn.y, c.y);
            EXPECT_EQ(drawn.icon, dlg.m_hIcon);
        } else {
            EXPECT_EQ(drawn.count, 0);
        }
    }
}

TEST_F(DialogTest, WindowIconsAreKeptPerSize)
{
    CProbeDlg dlg;
    HICON big = NULL, small = NULL;
    RunModal(dlg, {[&] {
                 // Only the big icon is set; the small one has to stay empty and not fall back to
                 // the big one.
                 dlg.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(dlg.m_hIcon));
                 big = HT::WindowIcon(dlg.m_hWnd, ICON_BIG);
                 small = HT::WindowIcon(dlg.m_hWnd, ICON_SMALL);
                 HT::PressKey(VK_ESCAPE);
             }});
    EXPECT_EQ(big, dlg.m_hIcon);
    EXPECT_EQ(small, static_cast<HICON>(NULL));
}

// The first step is still running while the nested DoModal takes the second step, so the second
// block below runs in the middle of the first one.
TEST_F(DialogTest, OwnerGetsActivationAndFocusBackAfterANestedDialog)
{
    CProbeDlg main;
    INT_PTR nested = 0;
    bool mainEnabledDuring = true;
    HWND activeAfter = NULL;
    int focusAfter = 0;
    RunModal(main, {[&] {
                        // Focus is put on a known button first, so that its return can be told
                        // from a default focus.
                        main.GetDlgItem(IDC_README)->SetFocus();
                        CDialog error(IDD_ERROR, &main);
                        nested = error.DoModal();
                        // Compared here and not after the run, because main.m_hWnd is NULL by
                        // then.
                        activeAfter = ::GetActiveWindow() == main.m_hWnd ? main.m_hWnd : NULL;
                        focusAfter = HT::FocusedControlId();
                        // No step is left for the outer loop, so the posted cancel has to be
                        // waiting when this step returns.
                        main.PostMessage(WM_COMMAND, IDCANCEL);
                    },
                    [&] {
                        mainEnabledDuring = ::IsWindowEnabled(main.m_hWnd) != FALSE;
                        // The refused click must not turn up later either: the record at the end
                        // holds a single "cancel", the one posted above.
                        EXPECT_FALSE(HT::Click(main.m_hWnd, IDCANCEL)) << "the owner takes no clicks";
                        ASSERT_TRUE(HT::Click(HT::ActiveDialog(), IDOK));
                    }});
    EXPECT_EQ(nested, IDOK);
    EXPECT_FALSE(mainEnabledDuring);
    EXPECT_NE(activeAfter, static_cast<HWND>(NULL)) << "the owner is active again";
    EXPECT_EQ(focusAfter, IDC_README);
    EXPECT_EQ(main.m_calls, (std::vector<std::string>{"init", "cancel"}));
}

}  // namespace
