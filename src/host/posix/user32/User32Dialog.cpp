// Dialogs: creation from the program's templates, the default dialog and
// window procedures, and the dialog manager's keyboard rules.
#include "../../DialogProcResult.h"
#include "../../DialogTemplate.h"
#include "WindowModel.h"

#include <algorithm>
#include <cstring>

using namespace zev::posix;

namespace {

// Builds dialogs from templates as window records and gives them their default behaviour.
// CreateDialogParamA checks the template, parent and control classes, makes the records, sends
// WM_INITDIALOG and then shows the dialog. From then on DefDlgProcA asks the program's dialog
// procedure first, then DefaultDialogProcessing, which falls back on DefWindowProcA.
// IsDialogMessageA works ahead of that, in the message loop, and turns keys into focus moves and
// commands. The program's procedures may destroy windows while a message is being sent, so records
// are looked up again by handle afterwards.
const char kDialogClass[] = "#32770";

// Takes a null record as no tab stop, so that a lookup can be passed in unchecked.
bool IsTabStop(Window* w)
{
    // The control's own styles count, so that a dialog still being built
    // (not shown yet) has its tab stops.
    return w != nullptr && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Stops at the nearest dialog, so a control in a child dialog belongs to that one and not to the
// dialog around it.
HWND DialogOf(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    while (w != nullptr && !w->isDialog && (w->style & WS_CHILD))
        w = FindWindowRecord(w->parent);
    return (w != nullptr && w->isDialog) ? w->handle : NULL;
}

// Enter: the focused push button, or else the default button if enabled.
void PressDefault(HWND hDlg)
{
    HWND focus = GetFocus();
    if (focus != NULL && IsChild(hDlg, focus) &&
        (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        // The command goes straight to the dialog; the button gets no mouse messages and its
        // `pressed` state plays no part.
        SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
        return;
    }
    LRESULT defId = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
    // The high word tells a real default id from the plain 0 that means there is none.
    if (HIWORD(defId) == DC_HASDEFID) {
        HWND hDef = GetDlgItem(hDlg, LOWORD(defId));
        // An id without a control still gets its command, with a null handle in lParam; only an
        // existing, disabled button stops it.
        if (hDef != NULL && !IsWindowEnabled(hDef)) {
            MessageBeep(0);
            return;
        }
        SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(LOWORD(defId), BN_CLICKED), reinterpret_cast<LPARAM>(hDef));
        return;
    }
    // BN_CLICKED is 0, so the bare IDOK equals MAKEWPARAM(IDOK, BN_CLICKED).
    SendMessageA(hDlg, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDOK)));
}

// Esc and the close box: the cancel command, unless the cancel button is disabled.
void PressCancel(HWND hDlg, bool post)
{
    // A dialog without a cancel button still gets the IDCANCEL command, with a null handle.
    HWND hCancel = GetDlgItem(hDlg, IDCANCEL);
    if (hCancel != NULL && !IsWindowEnabled(hCancel)) {
        MessageBeep(0);
        return;
    }
    WPARAM wParam = MAKEWPARAM(IDCANCEL, BN_CLICKED);
    if (post)
        PostMessageA(hDlg, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hCancel));
    else
        SendMessageA(hDlg, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hCancel));
}

// Runs only after the dialog procedure has declined the message. DefDlgProcA has just checked that
// the record exists, so `dlg` is used here without a test.
LRESULT DefaultDialogProcessing(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* dlg = FindWindowRecord(hDlg);
    switch (Msg) {
    case WM_CLOSE:
        // Closing destroys nothing here: it becomes a cancel command, and the program decides.
        // Left to DefWindowProcA, WM_CLOSE would destroy the dialog at once.
        PressCancel(hDlg, true);
        return 0;
    case DM_GETDEFID:
        return dlg->defId != 0 ? MAKELONG(dlg->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        dlg->defId = static_cast<int>(wParam);
        return TRUE;
    case WM_NEXTDLGCTL: {
        // The low word of lParam says what wParam holds: non-zero for the handle of the control to
        // focus, zero for a direction, where a non-zero wParam means backwards.
        HWND next =
            LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (next != NULL)
            SetFocus(next);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0;
    default:
        return DefWindowProcA(hDlg, Msg, wParam, lParam);
    }
}

// Returns a copy, which the callers may reverse or walk without touching the dialog's own list. An
// unknown handle gives an empty list.
std::vector<HWND> Controls(HWND hDlg)
{
    Window* dlg = FindWindowRecord(hDlg);
    return dlg != nullptr ? dlg->children : std::vector<HWND>();
}

}  // namespace

HWND WINAPI CreateDialogParamA(HINSTANCE, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    const DialogTemplate* tpl = nullptr;
    // Templates are found by number only; a name given as a string ends in the not-found error.
    if (IS_INTRESOURCE(lpTemplateName))
        tpl = FindDialogTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(lpTemplateName)));
    if (tpl == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    if (hWndParent != NULL && FindWindowRecordOrFail(hWndParent) == nullptr)
        return NULL;

    // Every control class must exist, or no dialog is made.
    std::vector<std::string> classNames;
    std::vector<WNDPROC> procs;
    // Resolves the classes before the first record is made, so a failure leaves nothing to undo.
    // Both lists run parallel to the template's controls and are read by the same index below.
    for (int i = 0; i < tpl->controlCount; ++i) {
        std::string name;
        WNDPROC proc = ControlProcedure(tpl->controls[i].className, &name);
        if (proc == nullptr) {
            SetLastError(1407 /* ERROR_CANNOT_FIND_WND_CLASS */);
            return NULL;
        }
        classNames.push_back(name);
        procs.push_back(proc);
    }

    bool child = (tpl->style & WS_CHILD) != 0;
    // A child dialog hangs in its parent, while a popup is owned by the top-level window around
    // `hWndParent`, even if the caller passed a control.
    HWND owner = child ? NULL : TopLevelOf(hWndParent);
    // Kept hidden while it is built and during WM_INITDIALOG; ShowWindow sets WS_VISIBLE at the
    // end if the template has it.
    Window* dlg = NewWindow(kDialogClass, child ? hWndParent : NULL, owner, tpl->style & ~WS_VISIBLE);
    HWND hDlg = dlg->handle;
    dlg->exStyle = tpl->exStyle;
    dlg->text = tpl->caption != nullptr ? tpl->caption : "";
    dlg->isDialog = true;
    dlg->dlgProc = lpDialogFunc;
    dlg->wndProc = DefDlgProcA;
    // Stands until the loop below meets a default push button.
    dlg->defId = IDOK;

    // A popup's template position is relative to its owner's client area.
    int originX = 0, originY = 0;
    if (owner != NULL && !(tpl->style & 0x01L /* DS_ABSALIGN */)) {
        RECT ownerRect;
        GetWindowRect(owner, &ownerRect);
        originX = ownerRect.left;
        originY = ownerRect.top;
    }
    // Four units across make 6 pixels: x = 10 with an owner at 100 gives 100 + 15 = 115.
    dlg->rect.left = originX + DialogUnitsToPixelsX(tpl->x);
    dlg->rect.top = originY + DialogUnitsToPixelsY(tpl->y);
    dlg->rect.right = dlg->rect.left + DialogUnitsToPixelsX(tpl->cx);
    dlg->rect.bottom = dlg->rect.top + DialogUnitsToPixelsY(tpl->cy);

    bool haveDefault = false;
    for (int i = 0; i < tpl->controlCount; ++i) {
        const ControlTemplate& ct = tpl->controls[i];
        // WS_CHILD is forced on, because the climbs to the parent, GetDlgCtrlID and others depend
        // on it. The control's rectangle stays relative to the dialog, and GetWindowRect adds the
        // dialog's corner.
        Window* control = NewWindow(classNames[static_cast<size_t>(i)], hDlg, NULL, ct.style | WS_CHILD);
        control->exStyle = ct.exStyle;
        control->id = ct.id;
        control->text = ct.caption != nullptr ? ct.caption : "";
        control->wndProc = procs[static_cast<size_t>(i)];
        control->rect.left = DialogUnitsToPixelsX(ct.x);
        control->rect.top = DialogUnitsToPixelsY(ct.y);
        control->rect.right = control->rect.left + DialogUnitsToPixelsX(ct.cx);
        control->rect.bottom = control->rect.top + DialogUnitsToPixelsY(ct.cy);
        // The first default push button wins; later ones leave `defId` alone. The exact comparison
        // relies on the spelling from ControlProcedure.
        if (!haveDefault && control->className == "Button" && (ct.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            FindWindowRecord(hDlg)->defId = ct.id;
            haveDefault = true;
        }
    }

    HWND firstTab = GetNextDlgTabItem(hDlg, NULL, FALSE);
    // Sent once all controls exist, so the dialog procedure can reach them. A zero answer means
    // that it has dealt with the focus itself.
    LRESULT focusFirst = SendMessageA(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), dwInitParam);
    if (FindWindowRecord(hDlg) == nullptr)
        return NULL;  // the dialog procedure destroyed it
    if (focusFirst && firstTab != NULL && FindWindowRecord(firstTab) != nullptr)
        SetFocus(firstTab);
    if (tpl->style & WS_VISIBLE) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        UpdateWindow(hDlg);
    }
    NotifyWindowsChanged();
    return hDlg;
}

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* dlg = FindWindowRecordOrFail(hDlg);
    if (dlg == nullptr)
        return 0;
    DLGPROC proc = dlg->dlgProc;
    // Cleared for each message, so that a result stored for an earlier one is not returned for
    // this one.
    dlg->msgResult = 0;
    INT_PTR handled = proc != nullptr ? proc(hDlg, Msg, wParam, lParam) : 0;
    // The dialog procedure may have destroyed the dialog, which would leave the old pointer
    // dangling.
    dlg = FindWindowRecord(hDlg);
    if (!handled) {
        if (dlg == nullptr)
            return 0;
        return DefaultDialogProcessing(hDlg, Msg, wParam, lParam);
    }
    // For these messages the procedure's return value is the answer itself. For others it only
    // says "handled", and the answer is what was stored through DWLP_MSGRESULT. With the record
    // gone, the return value is all that is left.
    if (DialogProcReturnsResultDirectly(Msg) || dlg == nullptr)
        return handled;
    return dlg->msgResult;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr)
        return 0;
    switch (Msg) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text counts as empty.
        SetWindowRecordText(w, text != nullptr ? text : "");
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr || wParam == 0)
            return 0;
        // wParam counts the terminator too: "Hello" with a size of 5 is copied as "Hell" and gives
        // 4.
        size_t length = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->text.data(), length);
        buffer[length] = '\0';
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint clears `needsPaint`; without it the next UpdateWindow would send WM_PAINT
        // again.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
        return 1;
    case WM_SETREDRAW:
        // As Windows does it: turning drawing off drops what was waiting to
        // be painted and takes WS_VISIBLE away, so the window is neither
        // drawn nor hit by the mouse, though its last picture stays on the
        // screen; turning it on gives WS_VISIBLE back (to a hidden window
        // too) and paints nothing by itself (the caller redraws). Neither
        // tells the window with WM_SHOWWINDOW.
        if (!wParam) {
            RedrawWindow(hWnd, NULL, NULL, RDW_VALIDATE | RDW_ALLCHILDREN);
            w->style &= ~WS_VISIBLE;
        } else {
            w->style |= WS_VISIBLE;
        }
        // Kept apart from WS_VISIBLE, because ShowWindow can set that style again while drawing is
        // still off; DrawingOff goes by this flag.
        w->redrawOff = !wParam;
        return 0;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        HICON previous;
        if (wParam == ICON_BIG) {
            previous = w->iconBig;
            w->iconBig = icon;
        } else {
            previous = w->iconSmall;
            w->iconSmall = icon;
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_KEYDOWN:
        if (wParam == VK_F1)
            SendMessageA(hWnd, WM_HELP, 0, 0);
        return 0;
    case WM_HELP:
        // Help asked of a control goes up to its dialog.
        if ((w->style & WS_CHILD) && w->parent != NULL)
            return SendMessageA(w->parent, WM_HELP, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> controls = Controls(hDlg);
    if (controls.empty())
        return NULL;
    // Walking the reversed list forwards gives the previous control.
    if (bPrevious)
        std::reverse(controls.begin(), controls.end());
    auto start = std::find(controls.begin(), controls.end(), hCtl);
    size_t count = controls.size();
    // The search starts behind `hCtl`, or at the first control if it is null or not in the list.
    // With four controls and `hCtl` at index 2 the order is 3, 0, 1, 2, so the control itself
    // comes last.
    size_t first = start == controls.end() ? 0 : static_cast<size_t>(start - controls.begin()) + 1;
    for (size_t i = 0; i < count; ++i) {
        HWND candidate = controls[(first + i) % count];
        if (IsTabStop(FindWindowRecord(candidate)))
            return candidate;
    }
    return hCtl;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> controls = Controls(hDlg);
    auto at = std::find(controls.begin(), controls.end(), hCtl);
    if (at == controls.end())
        return NULL;
    // The group runs from the control with WS_GROUP (or the first) up to
    // the next control with WS_GROUP.
    size_t index = static_cast<size_t>(at - controls.begin());
    size_t begin = index;
    while (begin > 0 && !(FindWindowRecord(controls[begin])->style & WS_GROUP))
        --begin;
    size_t end = index + 1;
    while (end < controls.size() && !(FindWindowRecord(controls[end])->style & WS_GROUP))
        ++end;
    size_t size = end - begin;
    for (size_t step = 1; step < size; ++step) {
        // Wraps within the group: in a group of three, going back from offset 0 gives (0 + 3 - 1)
        // % 3 = 2. Adding `size` first keeps the unsigned value from going below zero.
        size_t offset = bPrevious ? (index - begin + size - step) % size : (index - begin + step) % size;
        Window* w = FindWindowRecord(controls[begin + offset]);
        if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return w->handle;
    }
    return hCtl;
}

// TRUE means the message is used up, either as a dialog key or by the dispatch at the end, so the
// caller's loop must not dispatch it again.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
    if (lpMsg == nullptr || FindWindowRecord(hDlg) == nullptr)
        return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;

    if (lpMsg->message == WM_KEYDOWN) {
        // The window the key was meant for decides: DLGC_WANTMESSAGE keeps all the keys below,
        // DLGC_WANTTAB and DLGC_WANTARROWS only their own.
        LRESULT code = SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
        if (!(code & DLGC_WANTMESSAGE)) {
            switch (lpMsg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    SendMessageA(hDlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (!(code & DLGC_WANTARROWS)) {
                    bool previous = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), previous);
                    // The 1 in lParam marks wParam as a handle and not a direction.
                    if (next != NULL)
                        SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
                    return TRUE;
                }
                break;
            case VK_ESCAPE:
                PressCancel(hDlg, false);
                return TRUE;
            case VK_RETURN:
                PressDefault(hDlg);
                return TRUE;
            default:
                break;
            }
        }
    }

    // Everything that was not a dialog key arrives here, and so do the keys a control asked to
    // keep.
    TranslateMessage(lpMsg);
    DispatchMessageA(lpMsg);
    return TRUE;
}

namespace zev::posix {

// For the edit control: Enter and Esc in a multi-line edit act on its dialog.
void DialogPressDefault(HWND control)
{
    // The second test leaves out a dialog passed in as its own control.
    if (HWND hDlg = DialogOf(control); hDlg != NULL && hDlg != control)
        PressDefault(hDlg);
}

}  // namespace zev::posix
