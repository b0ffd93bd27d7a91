// The dialog manager's keyboard rules, through the whole pump: Tab order,
// Enter on the default or focused button, Esc, Space, arrows in the log.
#include "support/ToolkitFixture.h"

namespace {

using KeyboardTest = ToolkitTest;

// A key press for HT::PressKey; shift says whether Shift is held.
struct Key {
    UINT vk;
    bool shift;
};
const Key kTab = {VK_TAB, false};
const Key kShiftTab = {VK_TAB, true};

// Sets the dialog's init callback, replacing one set before. The ids are captured by value because
// the callback runs later, inside RunModal. Disabling them during init means the buttons are
// already out of the Tab order when the first key arrives.
void DisableDuringInit(CProbeDlg& dlg, const std::vector<int>& ids)
{
    dlg.m_onInit = [ids](CProbeDlg& self) {
        for (int id : ids)
            self.GetDlgItem(id)->EnableWindow(FALSE);
    };
}

struct TabCase {
    const char* name;
    std::vector<int> disabled;  // ids disabled during init
    std::vector<Key> keys;
    // Needs one entry for each key, since the focus is noted after every press.
    std::vector<int> focusAfterEachKey;
};

TEST_F(KeyboardTest, TabMovesAmongEnabledTabStopsInTemplateOrder)
{
    // The template order is IDOK, IDCANCEL, IDC_LOG, IDC_README, and both directions wrap:
    // Shift+Tab from IDOK goes to IDC_README. With IDCANCEL and IDC_README disabled only two stops
    // are left, so Tab, Tab, Shift+Tab gives log, run, log.
    const TabCase cases[] = {
        {"forward, wrapping", {}, {kTab, kTab, kTab, kTab}, {IDCANCEL, IDC_LOG, IDC_README, IDOK}},
        {"backward", {}, {kShiftTab, kShiftTab}, {IDC_README, IDC_LOG}},
        {"skips disabled", {IDCANCEL, IDC_README}, {kTab, kTab, kShiftTab}, {IDC_LOG, IDOK, IDC_LOG}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window model is shared by all dialogs of the test, so it is reset before each row's
        // dialog is made.
        HT::ResetWindowModel();
        CProbeDlg dlg;
        DisableDuringInit(dlg, c.disabled);
        std::vector<int> seen;
        std::vector<std::function<void()>> steps;
        steps.push_back([&] { EXPECT_EQ(HT::FocusedControlId(), IDOK) << "first tab stop after init"; });
        for (const Key& key : c.keys) {
            // Pressing and reading are separate steps because the key reaches the dialog only when
            // the pump runs between them. The key is captured by value, as the loop variable is
            // gone by the time the step runs.
            steps.push_back([&, key] { HT::PressKey(key.vk, key.shift); });
            steps.push_back([&] { seen.push_back(HT::FocusedControlId()); });
        }
        // The posted cancel command ends the dialog; without it RunModal would not return.
        steps.push_back([] { ::PostMessageA(HT::ActiveDialog(), WM_COMMAND, IDCANCEL, 0); });
        RunModal(dlg, steps);
        EXPECT_EQ(seen, c.focusAfterEachKey);
    }
}

struct KeyCase {
    const char* name;
    int focusId;  // control focused first; 0 keeps the first tab stop
    std::vector<int> disabled;
    UINT vk;
    std::vector<std::string> calls;  // after "init"
    // 1 where the key is refused because its button is disabled, otherwise 0.
    int beeps;
};

TEST_F(KeyboardTest, EnterEscAndSpaceActOnTheRightButton)
{
    // A focused button takes Enter before the default button does, so Enter on README gives
    // "readme", not "ok". Esc means cancel wherever the focus is, and with the exit button
    // disabled it only beeps.
    const KeyCase cases[] = {
        {"Enter on the default button", 0, {}, VK_RETURN, {"ok"}, 0},
        {"Enter on the exit button", IDCANCEL, {}, VK_RETURN, {"cancel"}, 0},
        {"Enter on README", IDC_README, {}, VK_RETURN, {"readme"}, 0},
        {"Enter in the log box", IDC_LOG, {}, VK_RETURN, {}, 0},  // it wants Enter itself
        {"Space on the run button", 0, {}, VK_SPACE, {"ok"}, 0},
        {"Space on README", IDC_README, {}, VK_SPACE, {"readme"}, 0},
        {"Esc", IDC_README, {}, VK_ESCAPE, {"cancel"}, 0},
        {"Esc in the log box", IDC_LOG, {}, VK_ESCAPE, {"cancel"}, 0},
        {"Esc with the exit button disabled", IDC_README, {IDCANCEL}, VK_ESCAPE, {}, 1},
        {"Esc in the log box, exit button disabled", IDC_LOG, {IDCANCEL}, VK_ESCAPE, {}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HT::ResetWindowModel();
        CProbeDlg dlg;
        DisableDuringInit(dlg, c.disabled);
        RunModal(dlg, {[&] {
                           if (c.focusId != 0)
                               dlg.GetDlgItem(c.focusId)->SetFocus();
                           // A failed ASSERT leaves only this lambda: the key is then not pressed,
                           // but the next step still closes the dialog.
                           ASSERT_EQ(HT::FocusedControlId(), c.focusId != 0 ? c.focusId : IDOK);
                           HT::PressKey(c.vk);
                       },
                       [&] { dlg.EndDialog(0); }});
        // The dialog also records its own init, so that comes before the calls of the row.
        std::vector<std::string> expected = {"init"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(dlg.m_calls, expected);
        EXPECT_EQ(HT::BeepCount(), c.beeps);
    }
}

// Directly at the dialog manager: with no control focused, Enter falls back
// to the default button, and a disabled default button refuses.
TEST_F(KeyboardTest, EnterWithoutFocusUsesTheDefaultId)
{
    for (bool disableOk : {false, true}) {
        SCOPED_TRACE(disableOk);
        HT::ResetWindowModel();
        CProbeDlg dlg;
        RunModal(dlg, {[&] {
                     if (disableOk)
                         dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
                     ::SetFocus(NULL);
                     // The low word of the answer is the default button's id; the high word holds
                     // a flag and is cut off.
                     EXPECT_EQ(LOWORD(dlg.SendMessage(DM_GETDEFID)), IDOK);
                     // The message is built by hand because, with no control focused, a pressed
                     // key would not arrive as WM_KEYDOWN.
                     MSG msg = {dlg.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
                     // TRUE in both rounds: a refused Enter still counts as handled and must not
                     // be dispatched again.
                     EXPECT_TRUE(::IsDialogMessageA(dlg.m_hWnd, &msg));
                     dlg.EndDialog(0);
                 }});
        std::vector<std::string> expected = {"init"};
        if (!disableOk)
            expected.push_back("ok");
        EXPECT_EQ(dlg.m_calls, expected);
        EXPECT_EQ(HT::BeepCount(), disableOk ? 1 : 0);
    }
}

TEST_F(KeyboardTest, DisablingTheFocusedButtonLeavesNoFocusAndKeysGoNowhere)
{
    CProbeDlg dlg;
    // The run button has the focus when Enter triggers this, so disabling it takes the focus away
    // and no other control receives it.
    dlg.m_onOK = [](CProbeDlg& self) { self.GetDlgItem(IDOK)->EnableWindow(FALSE); };
    RunModal(dlg, {[] { HT::PressKey(VK_RETURN); },
                   [&] {
                       EXPECT_EQ(::GetFocus(), static_cast<HWND>(NULL));
                       HT::PressKey(VK_ESCAPE);  // arrives as WM_SYSKEYDOWN, which the dialog ignores
                       HT::PressKey(VK_RETURN);
                   },
                   [&] {
                       EXPECT_EQ(HT::FocusedControlId(), 0);
                       // The mouse does not depend on the focus, so the dialog can still be
                       // closed. The calls checked below show that neither key press before it had
                       // any effect.
                       ASSERT_TRUE(HT::Click(dlg.m_hWnd, IDCANCEL));
                   }});
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "ok", "cancel"}));
}

TEST_F(KeyboardTest, ArrowsAndPageKeysScrollTheFocusedLog)
{
    CProbeDlg dlg;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\r\n";
    // Setting m_initResult to FALSE tells the dialog manager to leave the focus on the log instead
    // of moving it to the first tab stop.
    dlg.m_onInit = [&](CProbeDlg& self) {
        self.SetDlgItemText(IDC_LOG, text.c_str());
        self.GetDlgItem(IDC_LOG)->SetFocus();
        self.m_initResult = FALSE;
    };
    HWND log = NULL;
    // Two Downs give 2, Page Down adds 24 visible lines for 26, Up gives 25, the Page Ups stop at
    // 0, and the short text also starts at 0.
    std::vector<LRESULT> lines;
    auto record = [&] { lines.push_back(::SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    RunModal(dlg, {[&] {
                       log = ::GetDlgItem(dlg.m_hWnd, IDC_LOG);
                       EXPECT_EQ(HT::FocusedControlId(), IDC_LOG) << "init returned FALSE and kept its focus";
                       HT::PressKey(VK_DOWN);
                       HT::PressKey(VK_DOWN);
                   },
                   [&] {
                       record();
                       HT::PressKey(VK_NEXT);
                   },
                   [&] {
                       record();
                       HT::PressKey(VK_UP);
                   },
                   [&] {
                       record();
                       // Two pages would already cover the 25 lines; the further presses show that
                       // scrolling stops at the first line.
                       for (int i = 0; i < 10; ++i)
                           HT::PressKey(VK_PRIOR);
                   },
                   [&] {
                       record();
                       EXPECT_EQ(HT::FocusedControlId(), IDC_LOG) << "arrows stay in the log";
                       dlg.SetDlgItemText(IDC_LOG, "short");
                       record();
                       dlg.EndDialog(0);
                   }});
    // The log shows 24 lines: (296 - 4) / 12.
    EXPECT_EQ(lines, (std::vector<LRESULT>{2, 26, 25, 0, 0}));
}

}  // namespace
