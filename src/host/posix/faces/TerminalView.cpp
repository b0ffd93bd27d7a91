/*
 * Keeps what the terminal shows of the top-level windows: their place on the grid and, for each
 * edit box, its split lines and scroll position. Layout rebuilds dialogs_ and editAreas_ from the
 * window model, while edits_ and minimums_ outlive it, so scroll positions last and costly results
 * are reused. The scroll position has two owners: the program sets firstVisibleLine, Scroll writes
 * it back, and modelFirstLine remembers the value last seen, to tell a move by the program. Hit
 * tests and scrolling answer from the last Layout, so that has to run first.
 */
#include "TerminalView.h"

#include <algorithm>

namespace zev::posix {

namespace {

constexpr int kColumnsPerSideStep = 4;
constexpr int kLinesPerWheelStep = 3;

bool IsEdit(const Window& w)
{
    return w.className == "Edit";
}

}  // namespace

CellRect EditTextArea(const Window& edit, const CellRect& cells)
{
    // Under 3 cells either way the border would leave no room for text, so the text takes the
    // whole area.
    if ((edit.style & WS_BORDER) && cells.height >= 3 && cells.width >= 3)
        return CellRect{cells.top + 1, cells.left + 1, cells.height - 2, cells.width - 2};
    return cells;
}

void TerminalView::Layout(int screenRows, int screenColumns)
{
    dialogs_.clear();
    editAreas_.clear();
    neededRows_ = neededColumns_ = 0;
    for (HWND hwnd : Model().order) {
        const Window* w = FindWindowRecord(hwnd);
        if (w == nullptr || (w->style & WS_CHILD) || !(w->style & WS_VISIBLE))
            continue;
        dialogs_.push_back(LayoutDialog(*w, screenRows, screenColumns));
        auto minimum = minimums_.find(hwnd);
        // Found once per window and kept, because MinimumScreen lays the dialog out many times
        // over.
        if (minimum == minimums_.end()) {
            int rows = 0, columns = 0;
            MinimumScreen(*w, &rows, &columns);
            minimum = minimums_.emplace(hwnd, std::make_pair(rows, columns)).first;
        }
        // A dialog that fits adds nothing. One that falls short in either direction adds both of
        // its minimums, and the largest over all dialogs are kept.
        if (screenRows < minimum->second.first || screenColumns < minimum->second.second) {
            neededRows_ = std::max(neededRows_, minimum->second.first);
            neededColumns_ = std::max(neededColumns_, minimum->second.second);
        }
        for (const ControlCells& control : dialogs_.back().controls) {
            Window* c = FindWindowRecord(control.hwnd);
            if (c != nullptr && IsEdit(*c))
                Sync(*c, control.cells);
        }
    }
    if (TooSmall()) {
        // With both emptied, WindowAt finds no window and Scroll refuses, so no unseen control
        // takes the mouse. The views in edits_ stay, with their positions, for when the screen is
        // large enough again.
        dialogs_.clear();
        editAreas_.clear();
    }
    // Forget the views of edit boxes that have gone.
    for (auto it = edits_.begin(); it != edits_.end();)
        it = FindWindowRecord(it->first) == nullptr ? edits_.erase(it) : std::next(it);
    for (auto it = minimums_.begin(); it != minimums_.end();)
        it = FindWindowRecord(it->first) == nullptr ? minimums_.erase(it) : std::next(it);
}

namespace {

// Where the last line of text starts: behind the last CR LF that begins at
// or after `from`, or else `known`.
size_t LastLineStart(const std::string& text, size_t from, size_t known)
{
    // Searches backwards for the last pair: for "ab", CR LF, "cd" it returns 4. The bound is
    // written as from + 2 so that at - 2 cannot wrap below zero.
    for (size_t at = text.size(); at >= from + 2; --at)
        if (text[at - 2] == '\r' && text[at - 1] == '\n')
            return at;
    return known;
}

}  // namespace

void TerminalView::Sync(Window& edit, const CellRect& cells)
{
    CellRect area = EditTextArea(edit, cells);
    editAreas_[edit.handle] = area;
    SyncText(edit, area);
}

void TerminalView::SyncText(Window& edit, const CellRect& area)
{
    EditView& view = edits_[edit.handle];
    // True also when the size is the same, which means there is nothing to split again. A changed
    // rewrite count or a shorter text means the old lines cannot be reused.
    bool grew = view.known && view.textRewrites == edit.textRewrites && view.textSize <= edit.text.size();
    if (grew && view.textSize < edit.text.size()) {
        // Appended: lay out again from the start of the old last line only.
        std::vector<GlyphLine> added = EditLines(std::string_view(edit.text).substr(view.lastLineStart));
        // The old last line may have been continued, so it goes, and the first line in added takes
        // its place.
        view.lines.pop_back();
        for (GlyphLine& line : added) {
            view.widestLine = std::max(view.widestLine, LineWidth(line));
            view.lines.push_back(std::move(line));
        }
        // Starts one byte back, since a CR at the end of the old text may pair with an LF that
        // begins the new one. With "ab" and CR the old size is 3, so the scan covers the pair at
        // 2.
        size_t scanFrom = view.textSize > 0 ? view.textSize - 1 : 0;
        view.lastLineStart = LastLineStart(edit.text, scanFrom, view.lastLineStart);
        view.textSize = edit.text.size();
        // The caret is behind the new text: show the newest line.
        view.top = static_cast<int>(view.lines.size());
        // The top was set past the end on purpose; this brings it back to the last full page, so
        // 50 lines in 10 rows give 40.
        Clamp(view, area);
        // Model and view are set to the same line, or the next call would take the difference for
        // a scroll by the program.
        edit.firstVisibleLine = view.top;
        view.modelFirstLine = view.top;
        return;
    }
    if (!grew) {
        // New text: back to its start, as the edit control does.
        view.known = true;
        view.textSize = edit.text.size();
        view.textRewrites = edit.textRewrites;
        view.lastLineStart = LastLineStart(edit.text, 0, 0);
        view.lines = EditLines(edit.text);
        view.widestLine = 0;
        for (const GlyphLine& line : view.lines)
            view.widestLine = std::max(view.widestLine, LineWidth(line));
        view.top = edit.firstVisibleLine;
        view.left = 0;
    } else if (edit.firstVisibleLine != view.modelFirstLine) {
        view.top = edit.firstVisibleLine;  // the program scrolled it
    }
    view.modelFirstLine = edit.firstVisibleLine;
    Clamp(view, area);
}

void TerminalView::Clamp(EditView& view, const CellRect& area) const
{
    // Text that fits the area gives 0, so it cannot be scrolled at all.
    int lastTop = std::max(0, static_cast<int>(view.lines.size()) - area.height);
    int lastLeft = std::max(0, view.widestLine - area.width);
    view.top = std::clamp(view.top, 0, lastTop);
    view.left = std::clamp(view.left, 0, lastLeft);
}

const EditView* TerminalView::ViewOf(HWND edit) const
{
    auto it = edits_.find(edit);
    // A view is remembered while its box is hidden, so it counts only if the last Layout gave the
    // box an area.
    return it != edits_.end() && editAreas_.count(edit) ? &it->second : nullptr;
}

bool TerminalView::Scroll(HWND edit, EditScroll how)
{
    auto viewIt = edits_.find(edit);
    auto areaIt = editAreas_.find(edit);
    Window* w = FindWindowRecord(edit);
    if (viewIt == edits_.end() || areaIt == editAreas_.end() || w == nullptr)
        return false;
    EditView& view = viewIt->second;
    const CellRect& area = areaIt->second;
    // Text appended since the last layout is taken in first (it shows the
    // newest line, as the program's append did): the key then moves the view
    // from there, and the next layout does not undo it.
    SyncText(*w, area);
    int oldTop = view.top, oldLeft = view.left;
    int page = std::max(1, area.height);
    // The steps may run past either end; the Clamp after them draws the view back. A key pressed
    // at the end of the text thus changes nothing and returns false.
    switch (how) {
    case EditScroll::LineUp:
        view.top -= 1;
        break;
    case EditScroll::LineDown:
        view.top += 1;
        break;
    case EditScroll::PageUp:
        view.top -= page;
        break;
    case EditScroll::PageDown:
        view.top += page;
        break;
    case EditScroll::Top:
        view.top = 0;
        view.left = 0;
        break;
    case EditScroll::Bottom:
        view.top = static_cast<int>(view.lines.size());
        view.left = 0;
        break;
    case EditScroll::Left:
        view.left -= kColumnsPerSideStep;
        break;
    case EditScroll::Right:
        view.left += kColumnsPerSideStep;
        break;
    case EditScroll::WheelUp:
        view.top -= kLinesPerWheelStep;
        break;
    case EditScroll::WheelDown:
        view.top += kLinesPerWheelStep;
        break;
    }
    Clamp(view, area);
    if (view.top == oldTop && view.left == oldLeft)
        return false;
    // Written back so that the model agrees with the screen, and noted as seen so that SyncText
    // does not treat it as the program's move.
    w->firstVisibleLine = view.top;
    view.modelFirstLine = view.top;
    return true;
}

HWND TerminalView::WindowAt(int row, int column) const
{
    if (dialogs_.empty())
        return NULL;
    // Only the last dialog in the model's order takes the mouse. A click beside its frame finds no
    // window, even where another dialog is laid out.
    const DialogCells& top = dialogs_.back();
    // Later controls are drawn over earlier ones.
    for (auto it = top.controls.rbegin(); it != top.controls.rend(); ++it)
        if (it->cells.Contains(row, column))
            return it->hwnd;
    // The border and the gaps between controls belong to the dialog itself.
    return top.frame.Contains(row, column) ? top.dialog : NULL;
}

HWND TerminalView::EditAt(int row, int column) const
{
    HWND hwnd = WindowAt(row, column);
    // Buttons, labels and the dialog itself have no entry in editAreas_, so over them the wheel
    // finds no edit box.
    return editAreas_.count(hwnd) ? hwnd : NULL;
}

}  // namespace zev::posix
