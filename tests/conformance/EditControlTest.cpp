// The edit-control messages the run's log box rests on, on a dialog of the
// test's own with a box like the log (multi-line, read-only, scroll bars) and
// a one-line box. The documented behaviour:
// - EM_SETSEL selects from the lower to the higher position, whichever comes
//   first; a position past the end means the end, 0 to -1 selects all, and a
//   start of -1 drops the selection. EM_GETSEL reports both positions
//   through its pointers (either may be NULL) and returns them packed,
//   start in the low word.
// - EM_REPLACESEL puts its text in place of the selection and leaves the
//   caret behind it, with nothing selected.
// - EM_SETLIMITTEXT (the same message as EM_LIMITTEXT): before it, the limit
//   is 32,767 characters; 0 lifts it to -1 for a multi-line box and to
//   0x7FFFFFFE for a one-line box. Text put in by EM_REPLACESEL stops at the
//   limit; WM_SETTEXT is not limited.
// - WM_SETREDRAW handled by DefWindowProc: FALSE takes WS_VISIBLE away
//   (IsWindowVisible is then FALSE, though the picture stays on the screen),
//   TRUE gives it back, to a hidden window too. Neither sends WM_SHOWWINDOW.
//   A window without WS_VISIBLE is not painted and WindowFromPoint passes
//   over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFromTemplate.h"
#include "KnownDifferences.h"

namespace conformance {
namespace {

constexpr int kLog = 301;
constexpr int kLine = 302;

const ControlTemplate kEditControls[] = {
    {kLog, "edit", "",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL | ES_READONLY,
     0, 7, 7, 176, 60},
    {kLine, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 72, 176, 12},
};

const DialogTemplate kEditDialog = {4712,
                                    false,
                                    "Edit conformance",
                                    static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME),
                                    0,
                                    10,
                                    10,
                                    190,
                                    90,
                                    0,
                                    nullptr,
                                    0,
                                    0,
                                    0,
                                    kEditControls,
                                    static_cast<int>(sizeof kEditControls / sizeof kEditControls[0])};

// What the dialog procedure saw of painting and showing.
int g_paints = 0;
int g_showWindows = 0;

INT_PTR CALLBACK CountingProc(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_PAINT)
        ++g_paints;
    if (msg == WM_SHOWWINDOW)
        ++g_showWindows;
    return FALSE;
}

struct Selection {
    DWORD start, end;
    LRESULT packed;
    bool operator==(const Selection& other) const
    {
        return start == other.start && end == other.end && packed == other.packed;
    }
};

void PrintTo(const Selection& s, std::ostream* os)
{
    *os << "(" << s.start << ", " << s.end << ", packed " << s.packed << ")";
}

class EditControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg_ = CreateDialogFromTemplate(kEditDialog, CountingProc, 0);
        ASSERT_NE(dlg_, nullptr) << "error " << GetLastError();
        Pump();
        g_paints = g_showWindows = 0;
    }
    void TearDown() override
    {
        if (dlg_)
            DestroyWindow(dlg_);
        Pump();
    }

    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    HWND Item(int id) const { return GetDlgItem(dlg_, id); }

    Selection GetSel(HWND edit) const
    {
        Selection s{0xDEADu, 0xBEEFu, 0};
        s.packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
        return s;
    }
    static Selection Sel(DWORD start, DWORD end) { return {start, end, static_cast<LRESULT>(MAKELONG(start, end))}; }

    static std::string Text(HWND hwnd)
    {
        std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(hwnd, &text[0], static_cast<int>(text.size()))));
        return text;
    }

    static POINT Centre(HWND hwnd)
    {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    HWND dlg_ = nullptr;
};

TEST_F(EditControlTest, SetSelIsOrderedAndClampedToTheText)
{
    struct Case {
        int start, end;
        DWORD wantStart, wantEnd;
    } const cases[] = {
        {2, 4, 2, 4},      // as asked
        {4, 2, 2, 4},      // the lower position first
        {3, 100, 3, 6},    // past the end: the end
        {100, 100, 6, 6},  // a caret past the end: at the end
        {0, -1, 0, 6},     // everything
        {6, 6, 6, 6},      // the caret at the end, as the run puts it
    };
    for (HWND edit : {Item(kLog), Item(kLine)}) {
        ASSERT_TRUE(SetWindowTextA(edit, "abcdef"));
        for (const Case& c : cases) {
            SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), static_cast<LPARAM>(c.end));
            EXPECT_DOCUMENTED(GetSel(edit), Sel(c.wantStart, c.wantEnd));
        }
        // Either pointer may be NULL; the result still packs both.
        SendMessageA(edit, EM_SETSEL, 1, 5);
        DWORD end = 0;
        EXPECT_DOCUMENTED(SendMessageA(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end)),
                          static_cast<LRESULT>(MAKELONG(1, 5)));
        EXPECT_DOCUMENTED(end, DWORD{5});
        EXPECT_DOCUMENTED(SendMessageA(edit, EM_GETSEL, 0, 0), static_cast<LRESULT>(MAKELONG(1, 5)));
        // A start of -1 drops the selection.
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
        Selection dropped = GetSel(edit);
        EXPECT_DOCUMENTED(dropped.start, dropped.end);
    }
}

TEST_F(EditControlTest, ReplaceSelPutsTextInPlaceAndTheCaretBehindIt)
{
    HWND log = Item(kLog);
    ASSERT_TRUE(SetWindowTextA(log, "abcdef"));
    SendMessageA(log, EM_SETSEL, 2, 4);
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_DOCUMENTED(Text(log), std::string("abXYZef"));
    EXPECT_DOCUMENTED(GetSel(log), Sel(5, 5));

    // At the end, as the run appends its lines: past the end means the end.
    SendMessageA(log, EM_SETSEL, 1000, 1000);
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\nline 2\r\n"));
    EXPECT_DOCUMENTED(Text(log), std::string("abXYZef\r\nline 2\r\n"));
    EXPECT_DOCUMENTED(GetSel(log), Sel(17, 17));
    EXPECT_DOCUMENTED(SendMessageA(log, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(3));
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("line 3\r\n"));
    EXPECT_DOCUMENTED(Text(log), std::string("abXYZef\r\nline 2\r\nline 3\r\n"));
    EXPECT_DOCUMENTED(GetSel(log), Sel(25, 25));
}

TEST_F(EditControlTest, LimitTextHasItsDefaultAndZeroLiftsIt)
{
    HWND log = Item(kLog), line = Item(kLine);
    EXPECT_DOCUMENTED_OR_KNOWN(static_cast<DWORD>(SendMessageA(log, EM_GETLIMITTEXT, 0, 0)), DWORD{32767},
                               Difference::WineEditLimitIs30000);
    EXPECT_DOCUMENTED_OR_KNOWN(static_cast<DWORD>(SendMessageA(line, EM_GETLIMITTEXT, 0, 0)), DWORD{32767},
                               Difference::WineEditLimitIs30000);

    SendMessageA(log, EM_SETLIMITTEXT, 0, 0);
    SendMessageA(line, EM_SETLIMITTEXT, 0, 0);
    EXPECT_DOCUMENTED(static_cast<DWORD>(SendMessageA(log, EM_GETLIMITTEXT, 0, 0)), DWORD{0xFFFFFFFF});
    EXPECT_DOCUMENTED(static_cast<DWORD>(SendMessageA(line, EM_GETLIMITTEXT, 0, 0)), DWORD{0x7FFFFFFE});

    // The lifted limit lets the box take far more than the default.
    std::string big(40000, 'x');
    SendMessageA(log, EM_SETSEL, 0, -1);
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(big.c_str()));
    EXPECT_DOCUMENTED(GetWindowTextLengthA(log), 40000);
}

TEST_F(EditControlTest, ReplaceSelStopsAtTheLimitAndSetTextDoesNot)
{
    HWND log = Item(kLog);
    SendMessageA(log, EM_SETLIMITTEXT, 10, 0);
    EXPECT_DOCUMENTED(SendMessageA(log, EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(10));
    ASSERT_TRUE(SetWindowTextA(log, "abcdefgh"));
    SendMessageA(log, EM_SETSEL, 8, 8);
    SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("123456"));
    EXPECT_DOCUMENTED(Text(log), std::string("abcdefgh12"));

    ASSERT_TRUE(SetWindowTextA(log, "0123456789abcdef"));
    EXPECT_DOCUMENTED(Text(log), std::string("0123456789abcdef"));
}

// DefWindowProc's WM_SETREDRAW on the dialog and on the box in it.
TEST_F(EditControlTest, SetRedrawOffTakesWsVisibleAwayWithoutShowWindow)
{
    HWND log = Item(kLog);
    ASSERT_TRUE(IsWindowVisible(log));
    EXPECT_DOCUMENTED(WindowFromPoint(Centre(log)), log);

    DefWindowProcA(log, WM_SETREDRAW, FALSE, 0);
    EXPECT_DOCUMENTED(IsWindowVisible(log) != FALSE, false);
    EXPECT_DOCUMENTED((GetWindowLongPtrA(log, GWL_STYLE) & WS_VISIBLE) != 0, false);
    // The mouse hits the dialog under the box.
    EXPECT_DOCUMENTED(WindowFromPoint(Centre(log)), dlg_);
    DefWindowProcA(log, WM_SETREDRAW, TRUE, 0);
    EXPECT_DOCUMENTED(IsWindowVisible(log) != FALSE, true);
    EXPECT_DOCUMENTED(WindowFromPoint(Centre(log)), log);

    // The dialog hears nothing of it, and its children count as hidden too.
    DefWindowProcA(dlg_, WM_SETREDRAW, FALSE, 0);
    EXPECT_DOCUMENTED(IsWindowVisible(dlg_) != FALSE, false);
    EXPECT_DOCUMENTED(IsWindowVisible(log) != FALSE, false);
    EXPECT_DOCUMENTED((GetWindowLongPtrA(log, GWL_STYLE) & WS_VISIBLE) != 0, true);
    DefWindowProcA(dlg_, WM_SETREDRAW, TRUE, 0);
    EXPECT_DOCUMENTED(IsWindowVisible(log) != FALSE, true);
    EXPECT_DOCUMENTED(g_showWindows, 0);

    // TRUE shows a hidden window.
    ShowWindow(log, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(log));
    DefWindowProcA(log, WM_SETREDRAW, TRUE, 0);
    EXPECT_DOCUMENTED(IsWindowVisible(log) != FALSE, true);
}

TEST_F(EditControlTest, SetRedrawOffKeepsTheWindowFromBeingPainted)
{
    DefWindowProcA(dlg_, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(dlg_, nullptr, TRUE);
    UpdateWindow(dlg_);
    Pump();
    EXPECT_DOCUMENTED(g_paints, 0);

    DefWindowProcA(dlg_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(dlg_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // Painted before RedrawWindow returned.
    EXPECT_DOCUMENTED(g_paints, 1);
}

}  // namespace
}  // namespace conformance
