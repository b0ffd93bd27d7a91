// The Linux window model beneath the toolkit: clicks on disabled buttons,
// the text journal, and the program's own templates. The queue, the quit
// request and the focus rules are cases of the conformance suite.
#include "support/ToolkitFixture.h"

#include <string>

#include "support/TestSupport.h"

namespace {

using WindowModelTest = ToolkitTest;

// A bare dialog procedure that records the commands it gets.
std::vector<WPARAM> g_commands;
INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return TRUE;
    }
    return FALSE;
}

// A dialog procedure that counts the paints of its dialog.
int g_paints = 0;
INT_PTR CALLBACK PaintCountingProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_PAINT)
        ++g_paints;
    return message == WM_INITDIALOG;
}

bool PaintWaits(HWND hwnd)
{
    MSG msg;
    return ::PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
}

HWND CreateUpdaterDialog()
{
    g_commands.clear();
    return ::CreateDialogParamA(NULL, MAKEINTRESOURCEA(IDD_UPDATER_DIALOG), NULL, RecordingProc, 0);
}

// Runs every message that is waiting, as the dialog's loop would.
void Drain(HWND hDlg)
{
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT && !::IsDialogMessageA(hDlg, &msg))
            ::DispatchMessageA(&msg);
}

TEST_F(WindowModelTest, DisabledButtonIgnoresClicks)
{
    HWND hDlg = CreateUpdaterDialog();
    HWND ok = ::GetDlgItem(hDlg, IDOK);
    Drain(hDlg);

    ::EnableWindow(ok, FALSE);
    EXPECT_FALSE(HT::Click(hDlg, IDOK));
    ::SendMessageA(ok, BM_CLICK, 0, 0);
    Drain(hDlg);
    EXPECT_TRUE(g_commands.empty());

    // A click made while the button was enabled, read after it was disabled.
    ::EnableWindow(ok, TRUE);
    ASSERT_TRUE(HT::Click(hDlg, IDOK));
    ::EnableWindow(ok, FALSE);
    Drain(hDlg);
    EXPECT_TRUE(g_commands.empty());

    ::EnableWindow(ok, TRUE);
    ::SendMessageA(ok, BM_CLICK, 0, 0);
    ASSERT_TRUE(HT::Click(hDlg, IDCANCEL));
    Drain(hDlg);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED), MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
}

TEST_F(WindowModelTest, HiddenOrDisabledDialogTakesNoClicks)
{
    HWND hDlg = CreateUpdaterDialog();
    Drain(hDlg);
    ::EnableWindow(hDlg, FALSE);
    EXPECT_FALSE(HT::Click(hDlg, IDOK));
    ::EnableWindow(hDlg, TRUE);
    ::ShowWindow(hDlg, SW_HIDE);
    EXPECT_FALSE(HT::Click(hDlg, IDOK));
    ::SendMessageA(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
    Drain(hDlg);
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(WindowModelTest, TextJournalKeepsEveryTextInOrder)
{
    HWND hDlg = CreateUpdaterDialog();
    ::SetDlgItemTextA(hDlg, IDC_STATUS, "before");  // not asked for yet
    HT::KeepTextHistory();
    ::SetDlgItemTextA(hDlg, IDC_STATUS, "one");
    ::SetDlgItemTextA(hDlg, IDC_LOG, "log");
    ::SetWindowTextA(::GetDlgItem(hDlg, IDC_STATUS), "two");
    ::SendMessageA(::GetDlgItem(hDlg, IDC_STATUS), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("two"));
    ::SetWindowTextA(hDlg, "caption");
    EXPECT_EQ(HT::TextHistory(IDC_STATUS), (std::vector<std::string>{"one", "two", "two"}));
    EXPECT_EQ(HT::TextHistory(IDC_LOG), std::vector<std::string>{"log"});
    EXPECT_EQ(HT::ControlText(hDlg, IDC_STATUS), "two");

    char buffer[4];
    EXPECT_EQ(::GetWindowTextA(hDlg, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "cap");
    EXPECT_EQ(::GetWindowTextLengthA(hDlg), 7);

    HT::ClearTextHistory();
    EXPECT_TRUE(HT::TextHistory(IDC_STATUS).empty());
    EXPECT_FALSE(::SetDlgItemTextA(hDlg, 4711, "nobody"));
    EXPECT_TRUE(HT::TextHistory(4711).empty());
}

TEST_F(WindowModelTest, DestroyingTheDialogDestroysItsControlsAndTheirMessages)
{
    HWND hDlg = CreateUpdaterDialog();
    HWND ok = ::GetDlgItem(hDlg, IDOK);
    ASSERT_TRUE(HT::Click(hDlg, IDOK));
    EXPECT_TRUE(::DestroyWindow(hDlg));
    EXPECT_FALSE(::IsWindow(hDlg));
    EXPECT_FALSE(::IsWindow(ok));
    EXPECT_EQ(::GetFocus(), static_cast<HWND>(NULL));
    MSG msg;
    EXPECT_FALSE(::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(::DestroyWindow(hDlg));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(::PostMessageA(hDlg, WM_USER, 0, 0));
}

TEST_F(WindowModelTest, ControlsComeFromTheTemplate)
{
    HWND hDlg = CreateUpdaterDialog();
    struct Expected {
        int id;
        const char* className;
        int left, top, width, height;  // pixels: dialog units times 1.5, rounded
    };
    const Expected expected[] = {
        {IDOK, "Button", 41, 342, 89, 21},        {IDCANCEL, "Button", 212, 342, 89, 21},
        {IDC_LOG, "Edit", 11, 11, 318, 296},      {IDC_STATUS, "Static", 11, 314, 318, 14},
        {IDC_README, "Button", 132, 342, 75, 21},
    };
    RECT dialogRect;
    ::GetWindowRect(hDlg, &dialogRect);
    HWND child = ::GetWindow(hDlg, GW_CHILD);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(child, static_cast<HWND>(NULL));
        EXPECT_EQ(::GetDlgCtrlID(child), e.id);
        char name[32];
        ::GetClassNameA(child, name, sizeof name);
        EXPECT_STREQ(name, e.className);
        RECT r;
        ::GetWindowRect(child, &r);
        EXPECT_EQ(r.left - dialogRect.left, e.left);
        EXPECT_EQ(r.top - dialogRect.top, e.top);
        EXPECT_EQ(r.right - r.left, e.width);
        EXPECT_EQ(r.bottom - r.top, e.height);
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, static_cast<HWND>(NULL));
    EXPECT_EQ(HT::ControlText(hDlg, IDOK), zevtest::Sjis("アップデート実行"));
    EXPECT_TRUE(::IsWindowVisible(hDlg)) << "the template has WS_VISIBLE";
    RECT client;
    ::GetClientRect(hDlg, &client);
    EXPECT_EQ(client.right, 339);
    EXPECT_EQ(client.bottom, 374);
}

// The edit box's own append path, as the log refresh uses it: the selection,
// what EM_REPLACESEL puts where, the text limit, and the view on the caret.
TEST_F(WindowModelTest, EditReplacesTheSelectionWithinItsLimit)
{
    HWND hDlg = CreateUpdaterDialog();
    HWND log = ::GetDlgItem(hDlg, IDC_LOG);
    auto text = [&] { return HT::ControlText(hDlg, IDC_LOG); };
    auto replace = [&](WPARAM start, LPARAM end, const char* insert) {
        ::SendMessageA(log, EM_SETSEL, start, end);
        ::SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(insert));
    };

    struct Case {
        const char* before;
        WPARAM start;
        LPARAM end;
        const char* insert;
        const char* after;
        DWORD caret;
    };
    const Case cases[] = {
        {"ab\r\ncd", 1, 3, "XY", "aXY\ncd", 3},               // a range, here across a line end
        {"abc", 3, 1, "-", "a-", 2},                          // start after end
        {"abc", 0, -1, "new", "new", 3},                      // 0 to -1: everything
        {"abc", 1000, 1000, "def", "abcdef", 6},              // past the end: the end
        {"abc", 2, 2, "", "abc", 2},                          // nothing to insert
        {"abc", static_cast<WPARAM>(-1), 0, "Z", "Zabc", 1},  // -1 keeps the caret (at 0 after new text)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + std::string(" ") + c.insert);
        ::SetWindowTextA(log, c.before);
        replace(c.start, c.end, c.insert);
        EXPECT_EQ(text(), c.after);
        DWORD start = 0, end = 0;
        ::SendMessageA(log, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.caret);
        EXPECT_EQ(end, c.caret);
        EXPECT_EQ(::SendMessageA(log, EM_GETLINECOUNT, 0, 0), 1) << "a lone LF ends no line";
    }

    // A CR LF split over two appends is one line end.
    ::SetWindowTextA(log, "a\r");
    replace(100, 100, "\nb");
    EXPECT_EQ(::SendMessageA(log, EM_GETLINECOUNT, 0, 0), 2);

    // Appends stop at the limit (WM_SETTEXT does not) until it is lifted.
    EXPECT_EQ(::SendMessageA(log, EM_GETLIMITTEXT, 0, 0), 32767);
    std::string full(32760, 'x');
    ::SetWindowTextA(log, (full + full).c_str());
    EXPECT_EQ(text().size(), 2 * full.size());
    ::SetWindowTextA(log, full.c_str());
    replace(full.size(), full.size(), "0123456789");
    EXPECT_EQ(text(), full + "0123456");
    ::SendMessageA(log, EM_SETLIMITTEXT, 0, 0);
    replace(100000, 100000, "789");
    replace(100000, 100000, full.c_str());
    EXPECT_EQ(text(), full + "0123456789" + full);

    // The caret is scrolled into view: after appending lines at the end the
    // newest line is the last one shown; after an insert at the start, the first.
    ::SetWindowTextA(log, "");
    for (int i = 0; i < 100; ++i)
        replace(1000000, 1000000, ("line " + std::to_string(i) + "\r\n").c_str());
    int lines = static_cast<int>(::SendMessageA(log, EM_GETLINECOUNT, 0, 0));
    int first = static_cast<int>(::SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_EQ(lines, 101);
    EXPECT_GT(first, 50);
    ::SendMessageA(log, EM_LINESCROLL, 0, 1);
    EXPECT_EQ(::SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0), first) << "already at the bottom";
    replace(0, 0, "top\r\n");  // the caret is at the start of line 1 now
    EXPECT_EQ(::SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
}

// WM_SETREDRAW FALSE drops what waits to be painted and keeps the window and
// its children from being invalidated; TRUE paints nothing by itself.
// RedrawWindow invalidates, validates, and with RDW_UPDATENOW paints before
// it returns.
TEST_F(WindowModelTest, RedrawOffKeepsTheWindowFromBeingPaintedUntilRedrawn)
{
    HWND hDlg = ::CreateDialogParamA(NULL, MAKEINTRESOURCEA(IDD_UPDATER_DIALOG), NULL, PaintCountingProc, 0);
    HWND log = ::GetDlgItem(hDlg, IDC_LOG);
    Drain(hDlg);
    g_paints = 0;

    ::InvalidateRect(hDlg, NULL, TRUE);
    ::SendMessageA(hDlg, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(PaintWaits(NULL)) << "the waiting paint was dropped";
    ::InvalidateRect(hDlg, NULL, TRUE);
    ::InvalidateRect(log, NULL, TRUE);
    ::RedrawWindow(hDlg, NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_FALSE(PaintWaits(NULL)) << "a child of a window with drawing off";
    EXPECT_EQ(g_paints, 0);

    ::SendMessageA(hDlg, WM_SETREDRAW, TRUE, 0);
    EXPECT_FALSE(PaintWaits(NULL));
    EXPECT_EQ(g_paints, 0);
    ::RedrawWindow(hDlg, NULL, NULL, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(g_paints, 1) << "painted before RedrawWindow returned";
    EXPECT_FALSE(PaintWaits(NULL));

    ::RedrawWindow(hDlg, NULL, NULL, RDW_INVALIDATE);
    EXPECT_TRUE(PaintWaits(hDlg));
    EXPECT_FALSE(PaintWaits(log)) << "children only with RDW_ALLCHILDREN";
    ::RedrawWindow(hDlg, NULL, NULL, RDW_VALIDATE);
    EXPECT_FALSE(PaintWaits(NULL));
    ::InvalidateRect(log, NULL, TRUE);
    EXPECT_TRUE(PaintWaits(log));
    Drain(hDlg);
    EXPECT_EQ(g_paints, 1);

    // No window: the desktop, that is every top-level window.
    EXPECT_TRUE(::RedrawWindow(NULL, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW));
    EXPECT_EQ(g_paints, 2);
}

}  // namespace
