/*
 * Turns the pixel rectangles of a dialog and its controls into terminal cells, and finds the
 * smallest terminal on which that still works. LayoutDialog picks the client size, scales the
 * visible children into it and lets CheckFit judge rows and columns apart. MinimumScreen repeats
 * LayoutDialog with one dimension shrinking and reads just those two flags. Nothing is kept
 * between calls, and the window records are only read.
 */
#include "TerminalLayout.h"

#include "TerminalText.h"

#include <algorithm>

namespace zev::posix {

namespace {

// value * cells / pixels, rounded to the nearest cell.
int Scale(int value, int cells, int pixels)
{
    if (pixels <= 0)
        return 0;
    // A control that reaches outside its dialog is cut at the edge, so the result stays within 0
    // and cells.
    value = std::clamp(value, 0, pixels);
    // Adding half the divisor rounds to nearest, halves up: 3 of 12 pixels over 2 cells is (12 +
    // 12) / 24 = 1. The 2LL makes the product 64 bits wide, so it cannot overflow an int.
    return static_cast<int>((2LL * value * cells + pixels) / (2LL * pixels));
}

// One scroll bar in either direction is enough. Visibility is not asked, so hiding the edit box
// does not change the dialog's size.
bool GrowsWithTheScreen(const Window& dialog)
{
    for (HWND child : dialog.children) {
        const Window* w = FindWindowRecord(child);
        if (w != nullptr && w->className == "Edit" && (w->style & (WS_VSCROLL | WS_HSCROLL)))
            return true;
    }
    return false;
}

bool IsPushButton(const Window& w)
{
    // The button type is a number in the low style bits, not a set of flags, and BS_PUSHBUTTON is
    // 0, so it has to be masked and compared.
    DWORD type = w.style & BS_TYPEMASK;
    return w.className == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool Apart(int firstStart, int firstEnd, int secondStart, int secondEnd)
{
    // The ends are exclusive, so ranges that just touch, such as 0 to 10 and 10 to 20, count as
    // apart.
    return firstEnd <= secondStart || secondEnd <= firstStart;
}

// Controls apart in the template must be apart on the screen: those above
// one another in rows, those side by side in columns. A push button needs
// room for (the start of) its caption.
void CheckFit(DialogCells* out)
{
    for (size_t i = 0; i < out->controls.size(); ++i) {
        // The records are used without a null check because LayoutDialog lists only children whose
        // record it has just found.
        const Window* a = FindWindowRecord(out->controls[i].hwnd);
        const CellRect& ac = out->controls[i].cells;
        // The 2 is for the brackets: a two-cell caption needs 4 cells, and a long one never more
        // than 6.
        if (IsPushButton(*a) && ac.width < std::min(LineWidth(TextLine(a->text)), kButtonCaptionCells) + 2)
            out->columnsFit = false;
        for (size_t j = i + 1; j < out->controls.size(); ++j) {
            const Window* b = FindWindowRecord(out->controls[j].hwnd);
            const CellRect& bc = out->controls[j].cells;
            if (Apart(a->rect.top, a->rect.bottom, b->rect.top, b->rect.bottom) &&
                !Apart(ac.top, ac.Bottom(), bc.top, bc.Bottom()))
                out->rowsFit = false;
            if (Apart(a->rect.left, a->rect.right, b->rect.left, b->rect.right) &&
                !Apart(ac.left, ac.Right(), bc.left, bc.Right()))
                out->columnsFit = false;
        }
    }
}

}  // namespace

DialogCells LayoutDialog(const Window& dialog, int screenRows, int screenColumns)
{
    DialogCells out;
    out.dialog = dialog.handle;

    int widthPx = std::max(1, static_cast<int>(dialog.rect.right - dialog.rect.left));
    int heightPx = std::max(1, static_cast<int>(dialog.rect.bottom - dialog.rect.top));
    // Both sides are doubled to keep 4.5 pixels a whole number: 339 pixels give (678 + 4) / 9 = 75
    // columns.
    int fullColumns = std::max(1, (2 * widthPx + kPixelsPerColumnTimes2 / 2) / kPixelsPerColumnTimes2);
    int fullRows = std::max(1, (2 * heightPx + kPixelsPerRowTimes2 / 2) / kPixelsPerRowTimes2);
    int columns = std::max(1, screenColumns - 2);
    int rows = std::max(1, screenRows - 2);
    if (!GrowsWithTheScreen(dialog)) {
        columns = std::min(columns, fullColumns);
        rows = std::min(rows, fullRows);
    }

    out.frame.height = rows + 2;
    out.frame.width = columns + 2;
    // On a terminal under 3 cells the frame is larger than the screen; it then starts at 0, not at
    // a negative position.
    out.frame.top = std::max(0, (screenRows - out.frame.height) / 2);
    out.frame.left = std::max(0, (screenColumns - out.frame.width) / 2);
    out.client = CellRect{out.frame.top + 1, out.frame.left + 1, rows, columns};

    for (HWND child : dialog.children) {
        const Window* w = FindWindowRecord(child);
        if (w == nullptr || !(w->style & WS_VISIBLE))
            continue;
        // Both edges are scaled, not a start and a size, so controls that share an edge in the
        // template share it on the grid too.
        int top = Scale(w->rect.top, rows, heightPx);
        int bottom = Scale(w->rect.bottom, rows, heightPx);
        int left = Scale(w->rect.left, columns, widthPx);
        int right = Scale(w->rect.right, columns, widthPx);
        CellRect cells;
        // A control that starts at the far edge is pulled back to the last row, which leaves at
        // least one cell for the clamp of its height below.
        cells.top = out.client.top + std::min(top, rows - 1);
        cells.left = out.client.left + std::min(left, columns - 1);
        // A control that rounds to nothing still gets one cell; if that covers a neighbour,
        // CheckFit reports it.
        cells.height = std::clamp(bottom - top, 1, out.client.Bottom() - cells.top);
        cells.width = std::clamp(right - left, 1, out.client.Right() - cells.left);
        out.controls.push_back(ControlCells{child, cells});
    }
    CheckFit(&out);
    return out;
}

void MinimumScreen(const Window& dialog, int* screenRows, int* screenColumns)
{
    // Rows and columns are scaled apart, so each is found on its own: the
    // smallest size from which on every larger one fits, up to full size
    // (larger ones have at least a cell for every line of the dialog font).
    constexpr int kAny = 1000;
    int rows = LayoutDialog(dialog, kAny, kAny).frame.height;
    int columns = LayoutDialog(dialog, kAny, kAny).frame.width;
    int heightPx = static_cast<int>(dialog.rect.bottom - dialog.rect.top);
    int widthPx = static_cast<int>(dialog.rect.right - dialog.rect.left);
    // A dialog that grows with the screen came out at 1000 rows above, so the search starts from
    // its full size instead.
    rows = std::min(rows, (2 * heightPx + kPixelsPerRowTimes2 / 2) / kPixelsPerRowTimes2 + 2);
    columns = std::min(columns, (2 * widthPx + kPixelsPerColumnTimes2 / 2) / kPixelsPerColumnTimes2 + 2);
    // The search goes down one row at a time and stops at the first misfit. Rounding can let a
    // smaller size fit again below one that fails, so halving the range could give a wrong answer.
    // The floor of 3 is the frame and one row.
    while (rows > 3 && LayoutDialog(dialog, rows - 1, kAny).rowsFit)
        --rows;
    while (columns > 3 && LayoutDialog(dialog, kAny, columns - 1).columnsFit)
        --columns;
    *screenRows = rows;
    *screenColumns = columns;
}

}  // namespace zev::posix
