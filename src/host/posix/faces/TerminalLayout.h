// Where a dialog and its controls go on the terminal's grid of cells.
//
// A dialog keeps its template's proportions. At full size a column is 3
// dialog units (4.5 pixels) and a row 8 dialog units (12 pixels, one line of
// the dialog font), so the 226 x 249 main dialog takes 75 x 31 cells inside
// its frame; on a smaller terminal the dialog shrinks to fit (on 80 x 24:
// 75 x 22). On a larger one a dialog that holds a scrolling edit box grows
// to fill the terminal, so that its text has more room; other dialogs stay
// at full size, centred.
//
// Below some size a dialog cannot be used: a control would get no cell of
// its own, or a push button too few to tell it from the others.
#pragma once

#include "WindowModel.h"

#include <vector>

namespace zev::posix {

struct CellRect {
    int top = 0, left = 0, height = 0, width = 0;

    int Bottom() const { return top + height; }  // one past the last row
    int Right() const { return left + width; }   // one past the last column
    bool Contains(int row, int column) const
    {
        return row >= top && row < Bottom() && column >= left && column < Right();
    }
};

struct ControlCells {
    HWND hwnd;
    CellRect cells;
};

struct DialogCells {
    HWND dialog = NULL;
    CellRect frame;                      // the border; the caption sits on its top line
    CellRect client;                     // inside the border
    std::vector<ControlCells> controls;  // the visible controls, in creation order
    // Controls apart in the template are apart here, and each push button
    // has room for its caption (see kButtonCaptionCells).
    bool rowsFit = true;
    bool columnsFit = true;
};

// Full-size scale, in pixels per cell (9 and 24 are twice 4.5 and 12).
constexpr int kPixelsPerColumnTimes2 = 9;
constexpr int kPixelsPerRowTimes2 = 24;

// A push button is usable when it shows its caption in brackets, or at
// least this many cells of it.
constexpr int kButtonCaptionCells = 4;

DialogCells LayoutDialog(const Window& dialog, int screenRows, int screenColumns);

// The smallest screen from which on the dialog fits on every larger one.
void MinimumScreen(const Window& dialog, int* screenRows, int* screenColumns);

}  // namespace zev::posix
