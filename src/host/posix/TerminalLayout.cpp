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
    value = std::clamp(value, 0, pixels);
    return static_cast<int>((2LL * value * cells + pixels) / (2LL * pixels));
}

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
    DWORD type = w.style & BS_TYPEMASK;
    return w.className == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

DialogCells LayoutDialog(const Window& dialog, int screenRows, int screenColumns)
{
    DialogCells out;
    out.dialog = dialog.handle;

    int widthPx = std::max(1, static_cast<int>(dialog.rect.right - dialog.rect.left));
    int heightPx = std::max(1, static_cast<int>(dialog.rect.bottom - dialog.rect.top));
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
    out.frame.top = std::max(0, (screenRows - out.frame.height) / 2);
    out.frame.left = std::max(0, (screenColumns - out.frame.width) / 2);
    out.client = CellRect{out.frame.top + 1, out.frame.left + 1, rows, columns};

    for (HWND child : dialog.children) {
        const Window* w = FindWindowRecord(child);
        if (w == nullptr || !(w->style & WS_VISIBLE))
            continue;
        int top = Scale(w->rect.top, rows, heightPx);
        int bottom = Scale(w->rect.bottom, rows, heightPx);
        int left = Scale(w->rect.left, columns, widthPx);
        int right = Scale(w->rect.right, columns, widthPx);
        if (bottom <= top)
            out.rowsFit = false;
        if (right <= left)
            out.columnsFit = false;
        if (IsPushButton(*w) &&
            right - left < std::min(LineWidth(TextLine(w->text)), kButtonCaptionCells) + 2)
            out.columnsFit = false;
        CellRect cells;
        cells.top = out.client.top + std::min(top, rows - 1);
        cells.left = out.client.left + std::min(left, columns - 1);
        cells.height = std::clamp(bottom - top, 1, out.client.Bottom() - cells.top);
        cells.width = std::clamp(right - left, 1, out.client.Right() - cells.left);
        out.controls.push_back(ControlCells{child, cells});
    }
    return out;
}

void MinimumScreen(const Window& dialog, int* screenRows, int* screenColumns)
{
    // Rows and columns are scaled apart, so each is found on its own.
    constexpr int kLargest = 1000;
    int rows = 3;
    while (rows < kLargest && !LayoutDialog(dialog, rows, kLargest).rowsFit)
        ++rows;
    int columns = 3;
    while (columns < kLargest && !LayoutDialog(dialog, kLargest, columns).columnsFit)
        ++columns;
    *screenRows = rows;
    *screenColumns = columns;
}

}  // namespace zev::posix
