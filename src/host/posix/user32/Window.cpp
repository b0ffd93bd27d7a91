// Window records and their handles, creation and destruction, and the
// window properties of user32: text, style, ids, the user slots, position.
#include "Face.h"
#include "WindowModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zev::posix {

// Keeps all windows as records in one shared model and carries out the user32 calls on it.
// NewWindow enters a record in the handle map, in the creation order and in its parent's children;
// DestroyWindow collects a window with its dependants, tells them, and has Forget take them out of
// all three. Records refer to one another by handle, and a lookup of a destroyed window gives
// null, so code that sends a message looks its window up again before using it further. Text calls
// go through the window procedure and end in the record functions, which look after the line
// count. Most changes finish with NotifyWindowsChanged.
WindowModel& Model()
{
    static WindowModel model;
    return model;
}

// The map owns the record. The pointer holds good while other windows are added, but dangles once
// Forget has erased this one.
Window* FindWindowRecord(HWND hwnd)
{
    if (hwnd == NULL)
        return nullptr;
    auto& windows = Model().windows;
    auto it = windows.find(hwnd);
    return it != windows.end() ? it->second.get() : nullptr;
}

// For calls that report a bad handle to the program through the last error; the plain lookup
// leaves the last error alone.
Window* FindWindowRecordOrFail(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

namespace {

int MulDivRound(int a, int b, int c)
{
    // Multiplies as double, so the product cannot overflow an int. Halves round away from zero: 3
    // units across give 3 * 6 / 4 = 4.5, so 5 pixels.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

int DialogUnitsToPixelsX(int du)
{
    return MulDivRound(du, 6, 4);
}
int DialogUnitsToPixelsY(int du)
{
    // 8 units down make 12 pixels: 7 units give 10.5, rounded to 11.
    return MulDivRound(du, 12, 8);
}

// Fills in only identity, class, style and links; the caller sets the text, rectangle, id and
// procedure through the returned pointer.
Window* NewWindow(const std::string& className, HWND parent, HWND owner, DWORD style)
{
    WindowModel& model = Model();
    auto window = std::make_unique<Window>();
    window->handle = reinterpret_cast<HWND>(model.nextHandle);
    // Steps of 4 leave the low bits of a handle clear, which the device contexts use (handle + 1).
    // ResetModel does not turn the counter back, so an old handle does not come to name a new
    // window.
    model.nextHandle += 4;
    window->className = className;
    window->style = style;
    window->parent = parent;
    window->owner = owner;
    // Taken before the move below empties `window`.
    Window* record = window.get();
    model.windows.emplace(record->handle, std::move(window));
    model.order.push_back(record->handle);
    if (Window* parentRecord = FindWindowRecord(parent))
        parentRecord->children.push_back(record->handle);
    return record;
}

// The window and all its parents up to the top-level one must be visible and enabled. A child
// whose chain of parents breaks off takes no input, and owners are not asked.
bool AcceptsInput(HWND hwnd)
{
    if (hwnd == NULL)
        return false;
    for (Window* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->parent)) {
        if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
            return false;
        if (!(w->style & WS_CHILD))
            return true;
    }
    return false;
}

// Climbs only while the parent's record exists, so a child without one counts as its own top. An
// unknown handle gives NULL.
HWND TopLevelOf(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    while (w != nullptr && (w->style & WS_CHILD) && FindWindowRecord(w->parent) != nullptr)
        w = FindWindowRecord(w->parent);
    return w != nullptr ? w->handle : NULL;
}

// Changes the model only and sends no messages; SetFocus sends its own around the call. A null
// `top` leaves no window active and drops the focus.
void Activate(HWND top, bool restoreFocus)
{
    WindowModel& model = Model();
    if (model.active != top) {
        // The window being left remembers its focus, but only if the focus was really inside it.
        if (Window* old = FindWindowRecord(model.active);
            old != nullptr && model.focus != NULL && TopLevelOf(model.focus) == model.active)
            old->savedFocus = model.focus;
        model.active = top;
        if (model.focus != NULL && TopLevelOf(model.focus) != top)
            model.focus = NULL;
    }
    Window* w = FindWindowRecord(top);
    // Only a dialog gets its old focus back, and only if nothing holds the focus by now. The
    // remembered control may be gone, hidden or disabled; then the focus stays empty.
    if (restoreFocus && w != nullptr && w->isDialog && model.focus == NULL) {
        Window* saved = FindWindowRecord(w->savedFocus);
        if (saved != nullptr && (saved->style & WS_VISIBLE) && !(saved->style & WS_DISABLED))
            model.focus = saved->handle;
    }
}

// Drawing turned off in one window covers everything inside it, so the parents are asked too.
bool DrawingOff(HWND hwnd)
{
    for (const Window* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->parent))
        if (w->redrawOff)
            return true;
    return false;
}

void InvalidateTree(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    // With drawing off nothing is marked, and turning it on again marks nothing either; the caller
    // has to ask for the redraw.
    if (w == nullptr || DrawingOff(hwnd))
        return;
    w->needsPaint = true;
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        InvalidateTree(child);
}

namespace {

// The order matters to DestroyWindow. For a dialog D with a button B and an owned popup P the list
// is P, D, B. Read forwards, a parent comes before its children; read backwards, children go
// first.
void CollectForDestruction(HWND hwnd, std::vector<HWND>* out)
{
    // Owned windows go first, then the window, then its children.
    for (HWND other : std::vector<HWND>(Model().order)) {
        // The search of `out` keeps an owned window from being listed twice.
        Window* w = FindWindowRecord(other);
        if (w != nullptr && w->owner == hwnd && !(w->style & WS_CHILD) &&
            std::find(out->begin(), out->end(), other) == out->end())
            CollectForDestruction(other, out);
    }
    out->push_back(hwnd);
    if (Window* w = FindWindowRecord(hwnd))
        for (HWND child : std::vector<HWND>(w->children))
            CollectForDestruction(child, out);
}

// Stops at the first window that is not a child, so an owned popup does not count as part of its
// owner.
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd)
{
    for (Window* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->parent)) {
        if (w->handle == ancestor)
            return true;
        if (!(w->style & WS_CHILD))
            break;
    }
    return false;
}

// Takes the window out of every list that could still name it. Pointers to its record are dead
// afterwards.
void Forget(HWND hwnd)
{
    WindowModel& model = Model();
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        return;
    if (Window* parent = FindWindowRecord(w->parent))
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), hwnd),
                               parent->children.end());
    // Messages posted to a destroyed window never arrive.
    model.queue.erase(
        std::remove_if(model.queue.begin(), model.queue.end(), [hwnd](const MSG& msg) { return msg.hwnd == hwnd; }),
        model.queue.end());
    model.order.erase(std::remove(model.order.begin(), model.order.end(), hwnd), model.order.end());
    // Comes last, because it frees the record that `w` points to.
    model.windows.erase(hwnd);
}

// After the active window has gone: its owner, if it can be, or else the
// newest visible, enabled top-level window.
void ActivateAnother(HWND gone, HWND owner)
{
    WindowModel& model = Model();
    // A window without an owner passes NULL, which AcceptsInput turns down, and the search below
    // takes over.
    if (owner != gone && AcceptsInput(owner)) {
        Activate(owner, true);
        return;
    }
    // New windows are added at the end, so walking backwards meets the newest first.
    for (auto it = model.order.rbegin(); it != model.order.rend(); ++it) {
        Window* w = FindWindowRecord(*it);
        if (w != nullptr && *it != gone && !(w->style & WS_CHILD) && AcceptsInput(*it)) {
            Activate(*it, true);
            return;
        }
    }
    Activate(NULL, false);
}

}  // namespace

namespace {

int CountLineEnds(std::string_view text)
{
    int ends = 0;
    // Steps over both bytes of a line end. A lone CR or LF does not count.
    for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
        ++ends;
    return ends;
}

// Has to run after the text is in place, since the journal copies it from the record. The journal
// grows only while `keepTextJournal` is set.
void TextChanged(Window* w)
{
    WindowModel& model = Model();
    if (model.keepTextJournal)
        model.textJournal.push_back(TextJournalEntry{w->handle, w->id, w->className, w->text});
    InvalidateTree(w->handle);
    NotifyWindowsChanged();
}

}  // namespace

void SetWindowRecordText(Window* w, std::string text)
{
    w->text = std::move(text);
    // -1 means not counted; TextLineCount counts when it is next asked.
    w->lineCount = -1;
    ++w->textRewrites;
    TextChanged(w);
}

// Replaces the bytes from `from` up to, but not including, `to`. The selection is left for the
// caller to move.
void ReplaceWindowRecordText(Window* w, size_t from, size_t to, std::string_view insert)
{
    size_t oldSize = w->text.size();
    from = std::min(from, oldSize);
    // Positions past the end are pulled in: in a 10-byte text, 12 and 3 both become 10, which
    // makes the call an append.
    to = std::clamp(to, from, oldSize);
    if (from == oldSize) {
        // An append: count only the line ends it adds, one of which may
        // join a CR that ended the old text.
        w->text.append(insert);
        // Starts one byte early: "ab\r" with "\ncd" appended is searched from the CR and gives one
        // new line end. An old "\r\n" is not counted again, as only its LF is in view. An unknown
        // count stays unknown.
        if (w->lineCount >= 0)
            w->lineCount += CountLineEnds(std::string_view(w->text).substr(from > 0 ? from - 1 : 0));
    } else {
        w->text.replace(from, to - from, insert);
        // Removed or split line ends could change the count either way, so it is dropped and taken
        // afresh on demand.
        w->lineCount = -1;
        ++w->textRewrites;
    }
    TextChanged(w);
}

// One more than the line ends: empty text has 1 line, and "a\r\n" has 2, the second one empty.
int TextLineCount(Window* w)
{
    if (w->lineCount < 0)
        w->lineCount = 1 + CountLineEnds(w->text);
    return w->lineCount;
}

void ResetModel()
{
    WindowModel& model = Model();
    // Collected first, because DestroyWindow changes `model.order` while it works. Children and
    // owned windows are left out, as they go with their parent or owner.
    std::vector<HWND> tops;
    for (HWND hwnd : model.order) {
        Window* w = FindWindowRecord(hwnd);
        if (w != nullptr && !(w->style & WS_CHILD) && w->owner == NULL)
            tops.push_back(hwnd);
    }
    // Destroys in the regular way, so the windows still get WM_DESTROY. A handler may have
    // destroyed a later one already, hence the lookup.
    for (HWND hwnd : tops)
        if (FindWindowRecord(hwnd) != nullptr)
            DestroyWindow(hwnd);
    // Clears what handlers may have left or created during the destruction above.
    model.windows.clear();
    model.order.clear();
    model.focus = NULL;
    model.active = NULL;
    model.queue.clear();
    model.quitPending = false;
    model.quitCode = 0;
    std::memset(model.keyDown, 0, sizeof model.keyDown);
    model.textJournal.clear();
    model.keepTextJournal = false;
    model.lastDrawIcon = DrawIconRecord();
    model.beepCount = 0;
}

}  // namespace zev::posix

using namespace zev::posix;

BOOL WINAPI IsWindow(HWND hWnd)
{
    return FindWindowRecord(hWnd) != nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return FALSE;
    WindowModel& model = Model();
    // Copied now, because the record is gone by the time the last step needs the owner.
    HWND owner = w->owner;

    std::vector<HWND> doomed;
    CollectForDestruction(hWnd, &doomed);

    // Hidden before another window is chosen, so AcceptsInput passes over this window.
    w->style &= ~WS_VISIBLE;
    for (HWND each : doomed) {
        // The focus is dropped without WM_KILLFOCUS; WM_DESTROY is the message these windows get.
        if (model.focus != NULL && IsSelfOrDescendant(each, model.focus))
            model.focus = NULL;
        if (model.active == each)
            ActivateAnother(each, owner);
    }
    for (HWND each : doomed)
        CurrentFace()->WindowDestroying(each);
    // WM_DESTROY goes to each window before its children, while they exist.
    for (HWND each : doomed)
        if (FindWindowRecord(each) != nullptr)
            SendMessageA(each, WM_DESTROY, 0, 0);
    // Backwards, so a child is forgotten while its parent's record still exists to be updated.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        Forget(*it);
    // The window chosen above may have been on the list itself, or a WM_DESTROY handler may have
    // activated one that was. Now that they are gone, the choice is made again.
    if (model.active != NULL && FindWindowRecord(model.active) == nullptr)
        ActivateAnother(NULL, owner);
    NotifyWindowsChanged();
    return TRUE;
}

// Searches direct children only, in creation order, so among controls that share an id the first
// one made is found.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Window* dlg = FindWindowRecordOrFail(hDlg);
    if (dlg == nullptr)
        return NULL;
    for (HWND child : dlg->children)
        if (Window* w = FindWindowRecord(child); w != nullptr && w->id == nIDDlgItem)
            return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return NULL;
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return 0;
    // A top-level window has no control id, whatever its record holds.
    return (w->style & WS_CHILD) ? w->id : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (control == NULL)
        return FALSE;
    return SetWindowTextA(control, lpString);
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
    // Empty on failure too, so that no caller reads an old buffer.
    if (lpString != nullptr && cchMax > 0)
        lpString[0] = '\0';
    // A missing control sets the last error and gives 0, as an empty text does; only the last
    // error tells the two apart.
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (control == NULL)
        return 0;
    return static_cast<UINT>(GetWindowTextA(control, lpString, cchMax));
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (FindWindowRecordOrFail(hWnd) == nullptr)
        return FALSE;
    // Sent as a message so that the control's procedure takes part: an edit box puts its view and
    // selection back to the start.
    return static_cast<BOOL>(SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    // Emptied before any check can fail or the window procedure runs, so a usable buffer holds a
    // valid string in either case.
    if (lpString != nullptr && nMaxCount > 0)
        lpString[0] = '\0';
    if (FindWindowRecordOrFail(hWnd) == nullptr)
        return 0;
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    return static_cast<int>(
        SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd)
{
    if (FindWindowRecordOrFail(hWnd) == nullptr)
        return 0;
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return 0;
    if (lpClassName == nullptr || nMaxCount <= 0)
        return 0;
    // Leaves room for the terminator: "Button" into 4 bytes gives "But" and returns 3.
    int length = std::min(static_cast<int>(w->className.size()), nMaxCount - 1);
    std::memcpy(lpClassName, w->className.data(), static_cast<size_t>(length));
    lpClassName[length] = '\0';
    return length;
}

// Looks at the window's own style only. A control in a disabled dialog still counts as enabled
// here, but not for AcceptsInput.
BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    return w != nullptr && !(w->style & WS_DISABLED);
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr)
        return FALSE;
    // A hidden parent hides its children, whose own styles stay as they are.
    for (; w != nullptr; w = FindWindowRecord(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            break;
    }
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return FALSE;
    // Also the return value: non-zero if the window was disabled before. If the state already
    // fits, nothing is sent or redrawn.
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        InvalidateTree(hWnd);
        SendMessageA(hWnd, WM_ENABLE, TRUE, 0);
        NotifyWindowsChanged();
    } else if (!bEnable && !wasDisabled) {
        SendMessageA(hWnd, WM_CANCELMODE, 0, 0);
        // A WM_CANCELMODE handler may have destroyed the window.
        if ((w = FindWindowRecord(hWnd)) == nullptr)
            return FALSE;
        w->style |= WS_DISABLED;
        // Otherwise a press begun before could end as a click once the window is enabled again.
        w->pressed = false;
        // A disabled window cannot keep the focus: it goes to no window.
        if (Model().focus == hWnd)
            SetFocus(NULL);
        InvalidateTree(hWnd);
        SendMessageA(hWnd, WM_ENABLE, FALSE, 0);
        NotifyWindowsChanged();
    }
    return wasDisabled;
}

HWND WINAPI GetParent(HWND hWnd)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return NULL;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// A window is not its own child, and the climb ends at the first window without WS_CHILD, so owned
// popups do not count.
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    while (w != nullptr && (w->style & WS_CHILD)) {
        if (w->parent == hWndParent)
            return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return NULL;
    switch (uCmd) {
    case GW_CHILD:
        return w->children.empty() ? NULL : w->children.front();
    case GW_OWNER:
        return (w->style & WS_CHILD) ? NULL : w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        std::vector<HWND> siblings;
        // Children are listed among their parent's children, top-level windows among themselves,
        // both in creation order.
        if (Window* parent = FindWindowRecord(w->parent); parent != nullptr && (w->style & WS_CHILD)) {
            siblings = parent->children;
        } else {
            for (HWND each : Model().order)
                if (!(FindWindowRecord(each)->style & WS_CHILD))
                    siblings.push_back(each);
        }
        auto it = std::find(siblings.begin(), siblings.end(), hWnd);
        if (uCmd == GW_HWNDFIRST)
            return siblings.front();
        // Tests for the end first, so the last sibling gives NULL.
        if (uCmd == GW_HWNDNEXT)
            return (it == siblings.end() || it + 1 == siblings.end()) ? NULL : *(it + 1);
        return (it == siblings.begin() || it == siblings.end()) ? NULL : *(it - 1);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
}

HWND WINAPI GetActiveWindow()
{
    return Model().active;
}

HWND WINAPI SetActiveWindow(HWND hWnd)
{
    WindowModel& model = Model();
    // Returned on success. It is NULL if no window was active, so a caller cannot tell that from a
    // failure by the value alone.
    HWND previous = model.active;
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr || (w->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    if (w->style & WS_DISABLED)
        return NULL;
    Activate(hWnd, true);
    NotifyWindowsChanged();
    return previous;
}

HWND WINAPI GetFocus()
{
    return Model().focus;
}

HWND WINAPI SetFocus(HWND hWnd)
{
    WindowModel& model = Model();
    HWND previous = model.focus;
    if (hWnd == NULL) {
        // Set before the message goes out, so a WM_KILLFOCUS handler that asks GetFocus already
        // sees no focus.
        model.focus = NULL;
        if (previous != NULL && FindWindowRecord(previous) != nullptr)
            SendMessageA(previous, WM_KILLFOCUS, 0, 0);
        NotifyWindowsChanged();
        return previous;
    }
    if (FindWindowRecordOrFail(hWnd) == nullptr)
        return NULL;
    if (hWnd == previous)
        return previous;
    // Neither a disabled window nor anything inside a disabled or minimised
    // window takes the focus.
    for (Window* w = FindWindowRecord(hWnd); w != nullptr; w = FindWindowRecord(w->parent)) {
        // Being hidden is no obstacle: CreateDialogParamA sets the first focus before it shows the
        // dialog.
        if (w->style & (WS_MINIMIZE | WS_DISABLED))
            return NULL;
        if (!(w->style & WS_CHILD))
            break;
    }
    // Goes before the new focus is set, so the window being left can save the old one. `false`
    // stops the target from restoring its remembered focus, which is about to be replaced.
    Activate(TopLevelOf(hWnd), false);
    model.focus = hWnd;
    if (previous != NULL && FindWindowRecord(previous) != nullptr)
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed the window; then
    // WM_SETFOCUS would be wrong.
    if (model.focus == hWnd && FindWindowRecord(hWnd) != nullptr)
        SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    NotifyWindowsChanged();
    return previous;
}

// Returns whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return FALSE;
    WindowModel& model = Model();
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    bool topLevel = !(w->style & WS_CHILD);
    switch (nCmdShow) {
    case SW_HIDE:
        w->style &= ~WS_VISIBLE;
        // Neither the window nor anything in it may keep the focus once hidden; it is dropped
        // without a message.
        if (model.focus != NULL && (model.focus == hWnd || IsChild(hWnd, model.focus)))
            model.focus = NULL;
        // Comes after WS_VISIBLE is cleared, so the search for another window cannot pick this
        // one.
        if (model.active == hWnd)
            ActivateAnother(hWnd, w->owner);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        // A minimised window still counts as visible, so minimising one that was shown sends no
        // WM_SHOWWINDOW.
        w->style |= WS_VISIBLE | WS_MINIMIZE;
        if (model.focus != NULL && (model.focus == hWnd || IsChild(hWnd, model.focus)))
            model.focus = NULL;
        InvalidateTree(hWnd);
        break;
    default:  // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE and the rest show the window
        if (nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE)
            w->style &= ~WS_MINIMIZE;
        w->style |= WS_VISIBLE;
        // Child windows are shown without being activated, and so are top-level ones with the two
        // commands that ask for it.
        if (topLevel && nCmdShow != 4 /* SW_SHOWNOACTIVATE */ && nCmdShow != 8 /* SW_SHOWNA */)
            Activate(hWnd, true);
        InvalidateTree(hWnd);
        break;
    }
    if (static_cast<bool>(wasVisible) != ((w->style & WS_VISIBLE) != 0))
        SendMessageA(hWnd, WM_SHOWWINDOW, (w->style & WS_VISIBLE) ? TRUE : FALSE, 0);
    NotifyWindowsChanged();
    return wasVisible;
}

BOOL WINAPI IsIconic(HWND hWnd)
{
    Window* w = FindWindowRecord(hWnd);
    return w != nullptr && (w->style & WS_MINIMIZE) != 0;
}

namespace {

bool RectHolds(const RECT& rect, POINT point)
{
    // The right and bottom edges lie outside: 0 to 10 holds 9 but not 10, so two windows side by
    // side do not both claim a point.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Whether the mouse can hit the window at all: a hidden window (WM_SETREDRAW
// FALSE hides one too) or a disabled one is passed over, and so is a static
// control, which answers WM_NCHITTEST with HTTRANSPARENT.
bool Hittable(const Window* w)
{
    return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && w->className != "Static";
}

}  // namespace

// The top-level window under the point, the active one first, then the
// others newest first; within it the deepest child under the point, siblings
// in creation order (a dialog's first control lies on top). Windows have no
// frame here, and a window is hit wherever its rectangle is.
HWND WINAPI WindowFromPoint(POINT Point)
{
    WindowModel& model = Model();
    std::vector<HWND> tops;
    if (model.active != NULL)
        tops.push_back(model.active);
    for (auto it = model.order.rbegin(); it != model.order.rend(); ++it)
        if (*it != model.active && !(FindWindowRecord(*it)->style & WS_CHILD))
            tops.push_back(*it);
    for (HWND top : tops) {
        Window* w = FindWindowRecord(top);
        RECT rect;
        // A top-level window that cannot be hit hides nothing: the search goes on to the next one.
        if (!Hittable(w) || !GetWindowRect(top, &rect) || !RectHolds(rect, Point))
            continue;
        HWND hit = top;
        // Each pass goes down one level to the first child that holds the point, and the loop ends
        // when no child does.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND child : FindWindowRecord(hit)->children) {
                Window* c = FindWindowRecord(child);
                if (c != nullptr && Hittable(c) && GetWindowRect(child, &rect) && RectHolds(rect, Point)) {
                    hit = child;
                    deeper = true;
                    break;
                }
            }
        }
        return hit;
    }
    return NULL;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr || lpRect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpRect->left = 0;
    lpRect->top = 0;
    // A minimised window reports its icon size, while `rect` keeps the normal size for when it is
    // restored.
    if (w->style & WS_MINIMIZE) {
        lpRect->right = w->iconicWidth;
        lpRect->bottom = w->iconicHeight;
    } else {
        lpRect->right = w->rect.right - w->rect.left;
        lpRect->bottom = w->rect.bottom - w->rect.top;
    }
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr || lpRect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = w->rect;
    // Children are placed in their parent's client area; windows have no
    // frame here, so the client area starts at the window's corner.
    for (Window* p = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr; p != nullptr;
         p = (p->style & WS_CHILD) ? FindWindowRecord(p->parent) : nullptr) {
        // Adds the corner of each window on the way up: a control at x = 10 in a dialog at 100
        // lies at 110 on the screen.
        lpRect->left += p->rect.left;
        lpRect->right += p->rect.left;
        lpRect->top += p->rect.top;
        lpRect->bottom += p->rect.top;
    }
    return TRUE;
}

// For a child, X and Y are relative to the parent, as its stored rectangle is. The window to
// insert behind is not used.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return FALSE;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    if (!(uFlags & SWP_NOSIZE)) {
        width = cx;
        height = cy;
    }
    if (!(uFlags & SWP_NOMOVE)) {
        w->rect.left = X;
        w->rect.top = Y;
    }
    // Worked out after both flags, so a move alone keeps the size: 10 to 60 moved to 30 becomes 30
    // to 80.
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? 8 /* SW_SHOWNA */ : SW_SHOW);
    else if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    NotifyWindowsChanged();
    return TRUE;
}

// The dialog slots exist only for records marked as dialogs; elsewhere their indexes fail. As 0
// can also be a stored value, the last error marks the failure.
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->userData;
    default:
        break;
    }
    if (w->isDialog) {
        if (nIndex == static_cast<int>(DWLP_MSGRESULT))
            return w->msgResult;
        if (nIndex == static_cast<int>(DWLP_DLGPROC))
            return reinterpret_cast<LONG_PTR>(w->dlgProc);
        if (nIndex == static_cast<int>(DWLP_USER))
            return w->dlgUser;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return 0;
    // Read before the write, as the old value is the result.
    LONG_PTR previous = GetWindowLongPtrA(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE:
        // Stores the bits and nothing more: focus, activation and painting stay as they were, and
        // the window gets no message.
        w->style = static_cast<DWORD>(dwNewLong);
        NotifyWindowsChanged();
        return previous;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(dwNewLong);
        return previous;
    case GWLP_ID:
        w->id = static_cast<int>(dwNewLong);
        return previous;
    case GWLP_USERDATA:
        w->userData = dwNewLong;
        return previous;
    default:
        break;
    }
    if (w->isDialog) {
        if (nIndex == static_cast<int>(DWLP_MSGRESULT)) {
            // DefDlgProcA returns this value once the dialog procedure reports the message as
            // handled, so it must be set during that message.
            w->msgResult = dwNewLong;
            return previous;
        }
        if (nIndex == static_cast<int>(DWLP_DLGPROC)) {
            // Takes effect with the next message; DefDlgProcA has already fetched the procedure
            // for the one in progress.
            w->dlgProc = reinterpret_cast<DLGPROC>(dwNewLong);
            return previous;
        }
        if (nIndex == static_cast<int>(DWLP_USER)) {
            w->dlgUser = dwNewLong;
            return previous;
        }
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Fixed answers, whatever the real display is. An index without a case gives 0 and leaves the last
// error alone.
int WINAPI GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXSCREEN:
        return 1024;
    case SM_CYSCREEN:
        return 768;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}
