// What the dialog toolkit needs of user32, on a small dialog of the test's
// own: control texts, enabling, the focus, and the dialog manager's keys as
// IsDialogMessageA handles them. The documented behaviour:
// - GetDlgItemTextA copies at most cchMax - 1 characters, always ends the
//   buffer with a NUL, and returns the number copied without the NUL.
// - EnableWindow returns nonzero when the window was disabled before.
// - SetFocus returns the window that had the focus; GetFocus names the new one.
// - Tab moves the focus to the next control with WS_TABSTOP, Shift+Tab to the
//   previous one, wrapping around, and skipping controls that are disabled or
//   hidden. Enter sends WM_COMMAND with the default push button's id (IDOK
//   unless another is the default); Esc sends WM_COMMAND with IDCANCEL.
// - A multi-line edit control takes every key (DLGC_WANTALLKEYS); it passes
//   Enter on to the default button unless it has ES_WANTRETURN, which "specifies
//   that a carriage return be inserted when the user presses the ENTER key"
//   (read-only, it inserts nothing: Enter then does nothing at all).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogFromTemplate.h"
#include "KnownDifferences.h"

namespace conformance {
namespace {

constexpr int kEdit = 201;
constexpr int kSkip = 202;
constexpr int kHidden = 203;
constexpr int kLabel = 204;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// In tab order: edit, Skip, OK, (hidden), Cancel; the label takes no focus.
const ControlTemplate kControls[] = {
    {kLabel, "static", "Name:", kChild | SS_LEFT, 0, 7, 7, 40, 9},
    {kEdit, "edit", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 50, 7, 100, 12},
    {kSkip, "button", "Skip", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 30, 40, 14},
    {IDOK, "button", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 30, 40, 14},
    {kHidden, "button", "Hidden", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 93, 30, 40, 14},
    {IDCANCEL, "button", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 136, 30, 40, 14},
};

const DialogTemplate kDialog = {4711,
                                false,
                                "Conformance",
                                static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME),
                                0,
                                10,
                                10,
                                190,
                                60,
                                0,
                                nullptr,
                                0,
                                0,
                                0,
                                kControls,
                                static_cast<int>(sizeof kControls / sizeof kControls[0])};

// The clicks the dialog procedure received, in order (the edit control's
// focus notifications come as WM_COMMAND too, with their own codes).
std::vector<int> g_commands;

INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void SetShift(bool down)
{
    BYTE keys[256] = {};
    if (down)
        keys[VK_SHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_commands.clear();
        dlg_ = CreateDialogFromTemplate(kDialog, RecordingProc, 0);
        ASSERT_NE(dlg_, nullptr) << "error " << GetLastError();
        Pump();
    }
    void TearDown() override
    {
        SetShift(false);
        if (dlg_)
            DestroyWindow(dlg_);
        Pump();
    }

    HWND Item(int id) const { return GetDlgItem(dlg_, id); }
    int FocusId() const
    {
        HWND focus = GetFocus();
        return focus ? GetDlgCtrlID(focus) : 0;
    }

    // Handles whatever is queued the way a modeless dialog's loop does.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (!dlg_ || !IsDialogMessageA(dlg_, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }

    // A key pressed on the control with the focus, through the dialog manager.
    void PressKey(UINT vk, bool shift = false)
    {
        SetShift(shift);
        MSG msg{};
        msg.hwnd = GetFocus() ? GetFocus() : dlg_;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        msg.lParam = 1;
        EXPECT_TRUE(IsDialogMessageA(dlg_, &msg));
        Pump();
        SetShift(false);
    }

    HWND dlg_ = nullptr;
};

TEST_F(DialogManagerTest, ItemTextIsTruncatedAndAlwaysEndsInNul)
{
    ASSERT_TRUE(SetDlgItemTextA(dlg_, kEdit, "Hello, world"));
    struct Case {
        int cchMax;
        UINT returned;
        const char* text;
    } const cases[] = {
        {64, 12, "Hello, world"}, {13, 12, "Hello, world"},  // just room for the NUL
        {12, 11, "Hello, worl"},                             // one short: the last character goes
        {6, 5, "Hello"},          {1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cchMax);
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_DOCUMENTED(GetDlgItemTextA(dlg_, kEdit, buffer, c.cchMax), c.returned);
        EXPECT_DOCUMENTED(std::string(buffer), std::string(c.text));
        // Nothing is written past the buffer.
        EXPECT_EQ(buffer[c.cchMax], '#');
    }
}

TEST_F(DialogManagerTest, ItemTextOfAMissingControlFails)
{
    EXPECT_DOCUMENTED(SetDlgItemTextA(dlg_, 999, "x"), FALSE);
    ASSERT_TRUE(SetDlgItemTextA(dlg_, kLabel, "Vorname:"));
    char buffer[32];
    EXPECT_DOCUMENTED(GetDlgItemTextA(dlg_, kLabel, buffer, sizeof buffer), 8u);
    EXPECT_DOCUMENTED(std::string(buffer), std::string("Vorname:"));
}

TEST_F(DialogManagerTest, EnableWindowReturnsWhetherItWasDisabled)
{
    HWND skip = Item(kSkip);
    struct Step {
        BOOL enable;
        bool wasDisabled;
        bool enabledAfter;
    } const steps[] = {
        {FALSE, false, false},
        {FALSE, true, false},
        {TRUE, true, true},
        {TRUE, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.enable ? "enable" : "disable") + (s.wasDisabled ? " a disabled" : " an enabled"));
        EXPECT_DOCUMENTED(EnableWindow(skip, s.enable) != 0, s.wasDisabled);
        EXPECT_DOCUMENTED(IsWindowEnabled(skip) != 0, s.enabledAfter);
    }
}

TEST_F(DialogManagerTest, SetFocusReturnsThePreviousFocus)
{
    SetFocus(Item(IDCANCEL));
    ASSERT_EQ(GetFocus(), Item(IDCANCEL));
    EXPECT_DOCUMENTED(SetFocus(Item(kEdit)), Item(IDCANCEL));
    EXPECT_DOCUMENTED(GetFocus(), Item(kEdit));
    EXPECT_DOCUMENTED(SetFocus(Item(IDOK)), Item(kEdit));
    EXPECT_DOCUMENTED(GetFocus(), Item(IDOK));
    EXPECT_DOCUMENTED(SetFocus(Item(kEdit)), Item(IDOK));
    EXPECT_DOCUMENTED(GetFocus(), Item(kEdit));
}

TEST_F(DialogManagerTest, TabAndShiftTabFollowTheTabStops)
{
    struct Case {
        int from;
        bool shift;
        int to;
    } const cases[] = {
        {kEdit, false, kSkip},    {kSkip, false, IDOK}, {IDOK, false, IDCANCEL},  // the hidden button is passed over
        {IDCANCEL, false, kEdit},                                                 // round to the first
        {kEdit, true, IDCANCEL},                                                  // and back round to the last
        {IDCANCEL, true, IDOK},   {IDOK, true, kSkip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.shift ? " shift-tab" : " tab"));
        SetFocus(Item(c.from));
        ASSERT_EQ(FocusId(), c.from);
        PressKey(VK_TAB, c.shift);
        EXPECT_DOCUMENTED(FocusId(), c.to);
    }
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(DialogManagerTest, TabPassesOverADisabledControl)
{
    EnableWindow(Item(kSkip), FALSE);
    SetFocus(Item(kEdit));
    PressKey(VK_TAB);
    EXPECT_DOCUMENTED(FocusId(), IDOK);
    PressKey(VK_TAB, true);
    EXPECT_DOCUMENTED(FocusId(), kEdit);
}

TEST_F(DialogManagerTest, EnterSendsTheDefaultButtonAndEscCancel)
{
    SetFocus(Item(kEdit));
    PressKey(VK_RETURN);
    EXPECT_DOCUMENTED(g_commands, std::vector<int>{IDOK});

    g_commands.clear();
    PressKey(VK_ESCAPE);
    EXPECT_DOCUMENTED(g_commands, std::vector<int>{IDCANCEL});
}

// DM_SETDEFID "changes the identifier of the default push button"; Enter
// then sends that identifier (DM_GETDEFID reports it with DC_HASDEFID).
TEST_F(DialogManagerTest, EnterFollowsANewDefaultId)
{
    SendMessageA(dlg_, DM_SETDEFID, kSkip, 0);
    LRESULT defId = SendMessageA(dlg_, DM_GETDEFID, 0, 0);
    EXPECT_DOCUMENTED(static_cast<int>(LOWORD(defId)), kSkip);
    EXPECT_DOCUMENTED(static_cast<int>(HIWORD(defId)), static_cast<int>(DC_HASDEFID));
    SetFocus(Item(kEdit));
    PressKey(VK_RETURN);
    EXPECT_DOCUMENTED(g_commands, std::vector<int>{kSkip});
}

// A push button that the dialog manager gives the focus becomes the
// default while it has it.
TEST_F(DialogManagerTest, EnterOnAPushButtonChoosesThatButton)
{
    SetFocus(Item(kEdit));
    PressKey(VK_TAB);
    ASSERT_EQ(FocusId(), kSkip);
    PressKey(VK_RETURN);
    EXPECT_DOCUMENTED(g_commands, std::vector<int>{kSkip});
}

// WM_INITDIALOG: "The dialog box procedure should return TRUE to direct the
// system to set the keyboard focus to the control specified by wParam", the
// first control that is visible, enabled and has WS_TABSTOP. A disabled
// window, or one inside a minimised window, takes no focus (SetFocus returns
// NULL); disabling the window with the focus leaves the focus with none.
TEST_F(DialogManagerTest, FocusGoesOnlyWhereInputCan)
{
    HWND edit = Item(kEdit), ok = Item(IDOK), cancel = Item(IDCANCEL);
    EXPECT_DOCUMENTED(GetFocus(), edit);

    SetFocus(cancel);
    EnableWindow(ok, FALSE);
    EXPECT_DOCUMENTED(SetFocus(ok), HWND(nullptr));
    EXPECT_DOCUMENTED(GetFocus(), cancel);

    EnableWindow(cancel, FALSE);
    EXPECT_DOCUMENTED(GetFocus(), HWND(nullptr));
    EnableWindow(cancel, TRUE);
    EXPECT_DOCUMENTED(GetFocus(), HWND(nullptr));

    ShowWindow(dlg_, SW_MINIMIZE);
    Pump();
    EXPECT_TRUE(IsIconic(dlg_));
    EXPECT_DOCUMENTED(SetFocus(cancel), HWND(nullptr));
    ShowWindow(dlg_, SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsIconic(dlg_));
    SetFocus(cancel);
    EXPECT_DOCUMENTED(GetFocus(), cancel);
}

// Posted messages come in order before the quit request, which PeekMessageA
// with PM_NOREMOVE leaves in place and GetMessageA takes, returning FALSE
// with the exit code in wParam.
TEST_F(DialogManagerTest, QuitComesOnlyWhenNothingElseIsQueued)
{
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(dlg_, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));

    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_DOCUMENTED(msg.hwnd, dlg_);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_DOCUMENTED(msg.hwnd, HWND(nullptr));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_DOCUMENTED(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_DOCUMENTED(msg.wParam, static_cast<WPARAM>(3));
    EXPECT_DOCUMENTED(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), FALSE);
}

// A window filter takes the messages of that window and of its children; a
// range filter takes the messages in the range, from any window.
// A read-only multi-line edit, as a log box is, beside the default button.
constexpr int kLog = 205;
constexpr DWORD kLogStyle = kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY;
const ControlTemplate kLogControls[2][2] = {
    {{kLog, "edit", "", kLogStyle, 0, 7, 7, 170, 20},
     {IDOK, "button", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 30, 40, 14}},
    {{kLog, "edit", "", kLogStyle | ES_WANTRETURN, 0, 7, 7, 170, 20},
     {IDOK, "button", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 30, 40, 14}},
};
const DialogTemplate kLogDialogs[2] = {
    {4712, false, "Log", static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME), 0, 10, 10, 190, 60, 0,
     nullptr, 0, 0, 0, kLogControls[0], 2},
    {4713, false, "Log", static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME), 0, 10, 10, 190, 60, 0,
     nullptr, 0, 0, 0, kLogControls[1], 2},
};

TEST_F(DialogManagerTest, EnterInAMultiLineEditGoesToTheDefaultButtonUnlessItWantsReturn)
{
    struct Case {
        const char* name;
        const DialogTemplate* dialog;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"without ES_WANTRETURN", &kLogDialogs[0], {IDOK}},
        {"with ES_WANTRETURN", &kLogDialogs[1], {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyWindow(dlg_);
        Pump();
        dlg_ = CreateDialogFromTemplate(*c.dialog, RecordingProc, 0);
        ASSERT_NE(dlg_, nullptr) << "error " << GetLastError();
        Pump();
        SetFocus(Item(kLog));
        ASSERT_EQ(FocusId(), kLog);
        g_commands.clear();
        PressKey(VK_RETURN);
        EXPECT_DOCUMENTED(g_commands, c.commands);
        EXPECT_DOCUMENTED(GetWindowTextLengthA(Item(kLog)), 0);  // read-only: nothing inserted
    }
}

TEST_F(DialogManagerTest, FiltersSelectByWindowAndRange)
{
    HWND ok = Item(IDOK);
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(ok, WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostMessageA(dlg_, WM_USER + 3, 0, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, dlg_, 0, 0, PM_REMOVE));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_DOCUMENTED(msg.hwnd, ok);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_DOCUMENTED(msg.hwnd, dlg_);
    EXPECT_DOCUMENTED(PeekMessageA(&msg, dlg_, 0, 0, PM_NOREMOVE), FALSE);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(DialogManagerTest, QuitIsTakenWhateverTheFilter)
{
    // "PeekMessage always retrieves WM_QUIT messages, no matter which values
    // you specify for wMsgFilterMin and wMsgFilterMax."
    PostQuitMessage(42);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_DOCUMENTED(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_DOCUMENTED(msg.wParam, static_cast<WPARAM>(42));
}

}  // namespace
}  // namespace conformance
