// The user32 calls the program makes on its own windows, on a dialog loaded
// by id as the program loads its own: the dialog from its template
// (CreateDialogParamA), the family of windows, class names, sizes and
// places, the active window, the words a dialog keeps, painting and the
// icon. The documented behaviour:
// - CreateDialogParamA makes the dialog and its controls from the template
//   and sends WM_INITDIALOG with the parameter; a missing template fails.
// - GetParent gives a child's parent and a top-level window's owner (none:
//   NULL). GetWindow walks the children in template order (GW_CHILD,
//   GW_HWNDNEXT, GW_HWNDPREV) and gives a top-level window's owner
//   (GW_OWNER; a child has none).
// - GetClassNameA copies at most nMaxCount - 1 characters and a NUL and
//   returns the number copied: "#32770" for a dialog, "Static", "Edit" and
//   "Button" for its controls.
// - IsWindow is nonzero for a window until it is destroyed, with its
//   children; zero for NULL.
// - GetClientRect gives left and top 0, and the client area's size: a
//   control without a border has no other area.
// - GetSystemMetrics gives the screen's and an icon's size; 0 for an index
//   it does not know.
// - SetActiveWindow returns the window that was active; GetActiveWindow
//   names the new one.
// - SetWindowLongPtrA returns the value it replaced; GetWindowLongPtrA the
//   value; an index a window does not have fails with ERROR_INVALID_INDEX.
// - SetWindowPos moves (SWP_NOSIZE) or sizes (SWP_NOMOVE) a window.
// - BeginPaint gives a device context and the rectangle to paint, the
//   client area after InvalidateRect(NULL); EndPaint after it validates the
//   window, so UpdateWindow sends no more WM_PAINT. DrawIcon draws a loaded
//   icon there.
// - LoadIconA loads an icon resource once: each load gives the same handle;
//   a missing one fails (NULL).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KnownDifferences.h"
#include "WindowResources.h"
#include "host/DialogTemplate.h"

namespace conformance {
namespace {

#ifndef _WIN32
// The Linux host's copy of window-resources.rc.in.
const ControlTemplate kControls[] = {
    {CONFORMANCE_LABEL, "static", "Label", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 7, 7, 60, 9},
    {CONFORMANCE_EDIT, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 7, 20,
     100, 12},
    {IDOK, "button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 7, 40, 40, 14},
};
const DialogTemplate kDialog = {CONFORMANCE_DIALOG,
                                false,
                                "Window calls",
                                static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_MODALFRAME),
                                0,
                                10,
                                10,
                                160,
                                60,
                                0,
                                nullptr,
                                0,
                                0,
                                0,
                                kControls,
                                static_cast<int>(sizeof kControls / sizeof kControls[0])};
#endif

// What the dialog procedure saw.
struct Seen {
    LPARAM initParam = 0;
    int paints = 0;
    HDC hdc = nullptr;
    RECT paintRect = {};
    BOOL iconDrawn = FALSE;
    BOOL paintEnded = FALSE;
    HICON icon = nullptr;
};
Seen g_seen;

INT_PTR CALLBACK SeeingProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        g_seen.initParam = lParam;
        return TRUE;
    }
    if (msg == WM_PAINT) {
        ++g_seen.paints;
        PAINTSTRUCT ps;
        g_seen.hdc = BeginPaint(hwnd, &ps);
        g_seen.paintRect = ps.rcPaint;
        if (g_seen.icon != nullptr)
            g_seen.iconDrawn = DrawIcon(ps.hdc, 0, 0, g_seen.icon);
        g_seen.paintEnded = EndPaint(hwnd, &ps);
        return TRUE;
    }
    return FALSE;
}

// ERROR_RESOURCE_TYPE_NOT_FOUND, which the Linux host never reports.
constexpr DWORD kResourceTypeNotFound = 1813;

HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

class WindowCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef _WIN32
        RegisterDialogTemplates(&kDialog, 1);
        HostRegisterIcon(CONFORMANCE_ICON);
#endif
        g_seen = Seen();
        dlg_ = Create(nullptr, 0x5EED);
        ASSERT_NE(dlg_, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        for (HWND each : {owned_, dlg_})
            if (each != nullptr && IsWindow(each))
                DestroyWindow(each);
        Pump();
    }

    static HWND Create(HWND owner, LPARAM param)
    {
        return CreateDialogParamA(Module(), MAKEINTRESOURCEA(CONFORMANCE_DIALOG), owner, SeeingProc, param);
    }
    static void Pump()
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
    HWND Item(int id) const
    {
        return GetDlgItem(dlg_, id);
    }

    HWND dlg_ = nullptr;
    HWND owned_ = nullptr;
};

TEST_F(WindowCallsTest, DialogComesFromItsTemplateWithTheParameter)
{
    EXPECT_DOCUMENTED(g_seen.initParam, static_cast<LPARAM>(0x5EED));
    char text[32];
    struct Control {
        int id;
        const char* text;
    } const controls[] = {{0, "Window calls"}, {CONFORMANCE_LABEL, "Label"}, {CONFORMANCE_EDIT, ""}, {IDOK, "OK"}};
    for (const Control& c : controls) {
        HWND hwnd = c.id == 0 ? dlg_ : Item(c.id);
        ASSERT_NE(hwnd, nullptr) << c.id;
        GetWindowTextA(hwnd, text, sizeof text);
        EXPECT_DOCUMENTED(std::string(text), std::string(c.text));
    }
    SetLastError(0);
    EXPECT_DOCUMENTED(CreateDialogParamA(Module(), MAKEINTRESOURCEA(4799), nullptr, SeeingProc, 0),
                      static_cast<HWND>(nullptr));
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(WindowCallsTest, ParentsOwnersAndChildrenInTemplateOrder)
{
    owned_ = Create(dlg_, 0);
    ASSERT_NE(owned_, nullptr);
    HWND label = Item(CONFORMANCE_LABEL), edit = Item(CONFORMANCE_EDIT), ok = Item(IDOK);
    struct Case {
        const char* what;
        HWND observed;
        HWND documented;
    } const cases[] = {
        {"GetParent(label)", GetParent(label), dlg_},
        {"GetParent(dialog)", GetParent(dlg_), nullptr},
        {"GetParent(owned dialog)", GetParent(owned_), dlg_},
        {"GW_CHILD", GetWindow(dlg_, GW_CHILD), label},
        {"GW_HWNDNEXT of the label", GetWindow(label, GW_HWNDNEXT), edit},
        {"GW_HWNDNEXT of the edit box", GetWindow(edit, GW_HWNDNEXT), ok},
        {"GW_HWNDNEXT of the last", GetWindow(ok, GW_HWNDNEXT), nullptr},
        {"GW_HWNDPREV of the button", GetWindow(ok, GW_HWNDPREV), edit},
        {"GW_OWNER of the owned dialog", GetWindow(owned_, GW_OWNER), dlg_},
        {"GW_OWNER of a child", GetWindow(edit, GW_OWNER), nullptr},
        {"GW_CHILD of a control without children", GetWindow(ok, GW_CHILD), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOCUMENTED(c.observed, c.documented);
    }
}

TEST_F(WindowCallsTest, ClassNamesAreCutToTheBuffer)
{
    struct Case {
        int id;  // 0: the dialog
        int size;
        const char* name;
    } const cases[] = {
        {0, 32, "#32770"},          {CONFORMANCE_LABEL, 32, "Static"}, {CONFORMANCE_EDIT, 32, "Edit"},
        {IDOK, 32, "Button"},       {CONFORMANCE_EDIT, 5, "Edit"},     {CONFORMANCE_EDIT, 4, "Edi"},
        {CONFORMANCE_EDIT, 2, "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.size));
        char name[40];
        std::memset(name, '#', sizeof name);
        HWND hwnd = c.id == 0 ? dlg_ : Item(c.id);
        EXPECT_DOCUMENTED(GetClassNameA(hwnd, name, c.size), static_cast<int>(std::strlen(c.name)));
        EXPECT_DOCUMENTED(std::string(name), std::string(c.name));
        EXPECT_EQ(name[c.size], '#') << "nothing written past the buffer";
    }
}

TEST_F(WindowCallsTest, WindowsStopBeingWindowsWhenDestroyedWithTheirChildren)
{
    HWND edit = Item(CONFORMANCE_EDIT);
    EXPECT_DOCUMENTED(IsWindow(dlg_) != 0, true);
    EXPECT_DOCUMENTED(IsWindow(edit) != 0, true);
    EXPECT_DOCUMENTED(IsWindow(nullptr) != 0, false);
    ASSERT_TRUE(DestroyWindow(dlg_));
    EXPECT_DOCUMENTED(IsWindow(dlg_) != 0, false);
    EXPECT_DOCUMENTED(IsWindow(edit) != 0, false);
    dlg_ = nullptr;
}

TEST_F(WindowCallsTest, ClientRectangleStartsAtZero)
{
    RECT client, window;
    ASSERT_TRUE(GetClientRect(dlg_, &client));
    ASSERT_TRUE(GetWindowRect(dlg_, &window));
    EXPECT_DOCUMENTED(client.left, static_cast<LONG>(0));
    EXPECT_DOCUMENTED(client.top, static_cast<LONG>(0));
    EXPECT_DOCUMENTED(client.right > 0 && client.right <= window.right - window.left, true);
    EXPECT_DOCUMENTED(client.bottom > 0 && client.bottom <= window.bottom - window.top, true);
    // A label has no border: its client area is the whole window.
    HWND label = Item(CONFORMANCE_LABEL);
    ASSERT_TRUE(GetClientRect(label, &client));
    ASSERT_TRUE(GetWindowRect(label, &window));
    EXPECT_DOCUMENTED(client.right, window.right - window.left);
    EXPECT_DOCUMENTED(client.bottom, window.bottom - window.top);
    HWND gone = Create(nullptr, 0);
    ASSERT_TRUE(DestroyWindow(gone));
    SetLastError(0);
    EXPECT_DOCUMENTED(GetClientRect(gone, &client), FALSE);
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowCallsTest, SystemMetricsOfTheScreenAndTheIcon)
{
    EXPECT_DOCUMENTED(GetSystemMetrics(SM_CXSCREEN) > 0, true);
    EXPECT_DOCUMENTED(GetSystemMetrics(SM_CYSCREEN) > 0, true);
    EXPECT_DOCUMENTED(GetSystemMetrics(SM_CXICON) > 0, true);
    EXPECT_DOCUMENTED(GetSystemMetrics(SM_CYICON), GetSystemMetrics(SM_CXICON));
    EXPECT_DOCUMENTED(GetSystemMetrics(12345), 0);
}

TEST_F(WindowCallsTest, SetActiveWindowReturnsTheOneThatWasActive)
{
    owned_ = Create(nullptr, 0);
    ASSERT_NE(owned_, nullptr);
    ShowWindow(dlg_, SW_SHOW);
    ShowWindow(owned_, SW_SHOW);
    Pump();
    EXPECT_DOCUMENTED(GetActiveWindow(), owned_);
    EXPECT_DOCUMENTED(SetActiveWindow(dlg_), owned_);
    EXPECT_DOCUMENTED(GetActiveWindow(), dlg_);
    EXPECT_DOCUMENTED(SetActiveWindow(owned_), dlg_);
    EXPECT_DOCUMENTED(GetActiveWindow(), owned_);
}

TEST_F(WindowCallsTest, WindowWordsReturnWhatTheyReplace)
{
    struct Case {
        const char* what;
        HWND hwnd;
        int index;
    } const cases[] = {
        {"DWLP_USER", dlg_, static_cast<int>(DWLP_USER)},
        {"DWLP_MSGRESULT", dlg_, static_cast<int>(DWLP_MSGRESULT)},
        {"GWLP_USERDATA of the dialog", dlg_, GWLP_USERDATA},
        {"GWLP_USERDATA of a control", Item(IDOK), GWLP_USERDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LONG_PTR before = GetWindowLongPtrA(c.hwnd, c.index);
        EXPECT_DOCUMENTED(SetWindowLongPtrA(c.hwnd, c.index, 0x1234), before);
        EXPECT_DOCUMENTED(GetWindowLongPtrA(c.hwnd, c.index), static_cast<LONG_PTR>(0x1234));
        EXPECT_DOCUMENTED(SetWindowLongPtrA(c.hwnd, c.index, 0x5678), static_cast<LONG_PTR>(0x1234));
        EXPECT_DOCUMENTED(GetWindowLongPtrA(c.hwnd, c.index), static_cast<LONG_PTR>(0x5678));
    }
    EXPECT_DOCUMENTED((GetWindowLongPtrA(dlg_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, true);
    EXPECT_DOCUMENTED((GetWindowLongPtrA(Item(IDOK), GWL_STYLE) & WS_CHILD) != 0, true);
    // A control is no dialog: it has no dialog words.
    SetLastError(0);
    EXPECT_DOCUMENTED(GetWindowLongPtrA(Item(IDOK), static_cast<int>(DWLP_USER)), static_cast<LONG_PTR>(0));
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(WindowCallsTest, SetWindowPosMovesOrSizes)
{
    RECT before, after;
    ASSERT_TRUE(GetWindowRect(dlg_, &before));
    LONG width = before.right - before.left, height = before.bottom - before.top;
    ASSERT_TRUE(SetWindowPos(dlg_, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(GetWindowRect(dlg_, &after));
    EXPECT_DOCUMENTED(after.left, static_cast<LONG>(37));
    EXPECT_DOCUMENTED(after.top, static_cast<LONG>(41));
    EXPECT_DOCUMENTED(after.right - after.left, width);
    EXPECT_DOCUMENTED(after.bottom - after.top, height);
    ASSERT_TRUE(SetWindowPos(dlg_, nullptr, 0, 0, width + 20, height + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(GetWindowRect(dlg_, &after));
    EXPECT_DOCUMENTED(after.left, static_cast<LONG>(37));
    EXPECT_DOCUMENTED(after.top, static_cast<LONG>(41));
    EXPECT_DOCUMENTED(after.right - after.left, static_cast<LONG>(width + 20));
    EXPECT_DOCUMENTED(after.bottom - after.top, static_cast<LONG>(height + 10));
}

TEST_F(WindowCallsTest, LoadIconLoadsOnceAndFailsForAMissingIcon)
{
    HICON icon = LoadIconA(Module(), MAKEINTRESOURCEA(CONFORMANCE_ICON));
    EXPECT_DOCUMENTED(icon != nullptr, true);
    EXPECT_DOCUMENTED(LoadIconA(Module(), MAKEINTRESOURCEA(CONFORMANCE_ICON)), icon);
    // Only the failure is documented; the error is the resource lookup's
    // (Wine reports ERROR_RESOURCE_TYPE_NOT_FOUND here, the Linux host
    // ERROR_RESOURCE_NAME_NOT_FOUND).
    SetLastError(0);
    EXPECT_DOCUMENTED(LoadIconA(Module(), MAKEINTRESOURCEA(4799)), static_cast<HICON>(nullptr));
    DWORD error = GetLastError();
    EXPECT_DOCUMENTED(error == ERROR_RESOURCE_NAME_NOT_FOUND || error == kResourceTypeNotFound, true);
}

TEST_F(WindowCallsTest, PaintingValidatesAndDrawsTheIcon)
{
    g_seen.icon = LoadIconA(Module(), MAKEINTRESOURCEA(CONFORMANCE_ICON));
    ASSERT_NE(g_seen.icon, nullptr);
    ShowWindow(dlg_, SW_SHOW);
    Pump();
    g_seen.paints = 0;
    ASSERT_TRUE(InvalidateRect(dlg_, nullptr, TRUE));
    ASSERT_TRUE(UpdateWindow(dlg_));
    EXPECT_DOCUMENTED(g_seen.paints, 1);
    EXPECT_DOCUMENTED(g_seen.hdc != nullptr, true);
    RECT client;
    ASSERT_TRUE(GetClientRect(dlg_, &client));
    EXPECT_DOCUMENTED(g_seen.paintRect.left, client.left);
    EXPECT_DOCUMENTED(g_seen.paintRect.top, client.top);
    EXPECT_DOCUMENTED(g_seen.paintRect.right, client.right);
    EXPECT_DOCUMENTED(g_seen.paintRect.bottom, client.bottom);
    EXPECT_DOCUMENTED(g_seen.iconDrawn, TRUE);
    EXPECT_DOCUMENTED(g_seen.paintEnded, TRUE);
    // Validated: nothing more to paint.
    ASSERT_TRUE(UpdateWindow(dlg_));
    EXPECT_DOCUMENTED(g_seen.paints, 1);
}

}  // namespace
}  // namespace conformance
