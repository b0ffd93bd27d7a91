// What the terminal shows of the window model, apart from the drawing
// itself: where the visible dialogs go, and how far each edit box is
// scrolled.
//
// An edit box keeps its own view here, because its rows on the terminal
// are fewer than the lines its pixel height holds. Like Windows' edit
// control it starts at the top whenever the program sets its text (or
// scrolls it), and shows the newest line when text is appended at its end;
// the user scrolls it with the keys while it has the focus. Appended text
// is taken in on its own, not the whole text again.
// The first visible line is written back to the window record, so the
// program's EM_GETFIRSTVISIBLELINE tells what the user sees.
#pragma once

#include "TerminalLayout.h"
#include "TerminalText.h"

#include <map>
#include <utility>
#include <string>
#include <vector>

namespace zev::posix {

enum class EditScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Left, Right, WheelUp, WheelDown };

struct EditView {
    // In step with the window record as last seen: its text's size and
    // count of rewrites (while that count stays, the text only grew), and
    // where its last line starts.
    bool known = false;
    size_t textSize = 0;
    unsigned textRewrites = 0;
    size_t lastLineStart = 0;
    int modelFirstLine = 0;
    std::vector<GlyphLine> lines;
    int widestLine = 0;
    // The view.
    int top = 0;   // first line shown
    int left = 0;  // first column shown
};

// The text area of an edit box drawn in `cells`: inside the border when it
// has one and there is room for it.
CellRect EditTextArea(const Window& edit, const CellRect& cells);

class TerminalView {
public:
    // Lays out the visible top-level dialogs, oldest first, for a screen of
    // this size, and brings every shown edit box in step with its record.
    // When the screen is smaller than one of them needs (MinimumScreen),
    // none is laid out, and NeededRows/NeededColumns say what it takes.
    void Layout(int screenRows, int screenColumns);
    const std::vector<DialogCells>& Dialogs() const { return dialogs_; }
    bool TooSmall() const { return neededRows_ > 0; }
    int NeededRows() const { return neededRows_; }
    int NeededColumns() const { return neededColumns_; }

    // The view of an edit box laid out by the last Layout.
    const EditView* ViewOf(HWND edit) const;

    // Scrolls a shown edit box; false when it is not shown or did not move.
    bool Scroll(HWND edit, EditScroll how);

    // The control of the topmost dialog at a cell, else that dialog when the
    // cell is on it, else NULL.
    HWND WindowAt(int row, int column) const;

    // The shown edit box at a cell, or NULL.
    HWND EditAt(int row, int column) const;

private:
    void Sync(Window& edit, const CellRect& cells);
    // Takes in the edit box's text as it is now, in its text area `area`.
    void SyncText(Window& edit, const CellRect& area);
    void Clamp(EditView& view, const CellRect& area) const;

    std::vector<DialogCells> dialogs_;
    std::map<HWND, EditView> edits_;
    std::map<HWND, CellRect> editAreas_;
    int neededRows_ = 0, neededColumns_ = 0;
    std::map<HWND, std::pair<int, int>> minimums_;  // each dialog's smallest screen: rows, columns
};

}  // namespace zev::posix
