// Draws the dialogs: a frame with the caption on its top line, push
// buttons as [ caption ] (the default one as < caption >), edit boxes with
// a border and scroll marks, static texts. The focused control is shown in
// reverse video, a disabled one dim.
#include "TerminalScreen.h"

#include <algorithm>
#include <string>

// Both must stand before curses.h: the first makes it declare the wide-character calls such as
// mvaddnwstr, the second keeps it from defining macros whose names clash with C++ code.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace zev::posix {

namespace {

constexpr DWORD kStaticAlignMask = 0x3;  // SS_LEFT 0, SS_CENTER 1, SS_RIGHT 2

// Writes `text` at a cell, cut at the screen's right edge.
void Put(int row, int column, const std::wstring& text, attr_t attrs)
{
    // A negative column is let through here, since part of the text may still reach the screen.
    if (row < 0 || row >= LINES || column >= COLS)
        return;
    std::wstring shown = text;
    if (column < 0) {
        GlyphLine glyphs;
        for (wchar_t ch : text)
            glyphs.push_back(Glyph{ch, CellWidth(ch)});
        // Cuts off what lies left of the screen: ten cells at column -3 lose three, and the other
        // seven start at column 0. Text wholly off the left is left with width 0.
        shown = ColumnSlice(glyphs, -column, std::max(0, LineWidth(glyphs) + column));
        column = 0;
    }
    GlyphLine glyphs;
    for (wchar_t ch : shown)
        glyphs.push_back(Glyph{ch, CellWidth(ch)});
    // Measured in cells, not characters, as a wide character takes two. Without the cut curses
    // would carry the rest on to the next row; on 80 columns, ten cells at column 75 keep five.
    if (LineWidth(glyphs) > COLS - column)
        shown = ColumnSlice(glyphs, 0, COLS - column);
    attr_set(attrs, 0, nullptr);
    mvaddnwstr(row, column, shown.c_str(), static_cast<int>(shown.size()));
    attr_set(A_NORMAL, 0, nullptr);
}

// A negative width must become 0 before the cast, which would otherwise turn it into a huge
// length.
void Fill(const CellRect& r, attr_t attrs)
{
    for (int row = r.top; row < r.Bottom(); ++row)
        Put(row, r.left, std::wstring(static_cast<size_t>(std::max(0, r.width)), L' '), attrs);
}

void Box(const CellRect& r, attr_t attrs)
{
    // The corners alone need two rows and two columns; anything narrower would make the length of
    // `inner` below wrap round.
    if (r.height < 2 || r.width < 2)
        return;
    std::wstring inner(static_cast<size_t>(r.width - 2), L'─');
    Put(r.top, r.left, L"┌" + inner + L"┐", attrs);
    Put(r.Bottom() - 1, r.left, L"└" + inner + L"┘", attrs);
    for (int row = r.top + 1; row < r.Bottom() - 1; ++row) {
        Put(row, r.left, L"│", attrs);
        Put(row, r.Right() - 1, L"│", attrs);
    }
}

bool IsPushButton(const Window& w)
{
    // The button types are numbers within the mask, not single bits, so they are compared whole;
    // check boxes and group boxes fail here.
    DWORD type = w.style & BS_TYPEMASK;
    return w.className == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// Windows shows the default frame on the focused push button, or else on
// the dialog's default button.
HWND ShownDefault(const Window& dialog)
{
    HWND focus = Model().focus;
    if (const Window* f = FindWindowRecord(focus); f != nullptr && f->parent == dialog.handle && IsPushButton(*f))
        return focus;
    // The focus is elsewhere, in another dialog or on a control that is no push button. If no
    // control has this id, no button is marked.
    return GetDlgItem(dialog.handle, dialog.defId);
}

attr_t StateAttrs(const Window& w)
{
    attr_t attrs = A_NORMAL;
    if (!IsWindowEnabled(w.handle))
        attrs |= A_DIM;
    // A held button looks the same as a focused one.
    if (Model().focus == w.handle || w.pressed)
        attrs |= A_REVERSE;
    return attrs;
}

void DrawButton(const Window& w, const CellRect& cells, bool isDefault)
{
    // The middle row, or the upper of the two middle ones: height 3 gives the second row, height 2
    // the first.
    int row = cells.top + (cells.height - 1) / 2;
    // Leave a gap to the next button when there is room for it.
    int width = cells.width;
    GlyphLine caption = TextLine(w.text);
    // The gap never costs caption text: a caption of 4 in 7 cells shrinks the button to 6, which
    // still holds it with its two brackets, while a width of 6 stays as it is.
    if (width > LineWidth(caption) + 2)
        --width;
    // No room for both brackets, so just the caption is shown, as far as it fits.
    if (width < 2) {
        Put(row, cells.left, FitText(caption, width, false), StateAttrs(w));
        return;
    }
    attr_t attrs = StateAttrs(w) | (isDefault ? A_BOLD : A_NORMAL);
    std::wstring text = isDefault ? L"<" : L"[";
    text += FitText(caption, width - 2, true);
    text += isDefault ? L">" : L"]";
    Put(row, cells.left, text, attrs);
}

void DrawStatic(const Window& w, const CellRect& cells)
{
    DWORD align = w.style & kStaticAlignMask;
    attr_t attrs = IsWindowEnabled(w.handle) ? A_NORMAL : A_DIM;
    std::vector<GlyphLine> lines = WrapText(TextLine(w.text), cells.width);
    // Wrapped lines beyond the control's height are not shown.
    for (int i = 0; i < cells.height && i < static_cast<int>(lines.size()); ++i) {
        int pad = 0;
        int lineWidth = LineWidth(lines[static_cast<size_t>(i)]);
        // For a line of 8 cells in a control of 20, centring pads 6 and right alignment 12. A line
        // wider than the control gets no padding.
        if (align == SS_CENTER)
            pad = std::max(0, (cells.width - lineWidth) / 2);
        else if (align == 2 /* SS_RIGHT */)
            pad = std::max(0, cells.width - lineWidth);
        GlyphLine placed(static_cast<size_t>(pad), Glyph{L' ', 1});
        placed.insert(placed.end(), lines[static_cast<size_t>(i)].begin(), lines[static_cast<size_t>(i)].end());
        // Cut to the control's width, so that a long line cannot run over its neighbours.
        Put(cells.top + i, cells.left, ColumnSlice(placed, 0, cells.width), attrs);
    }
}

// A mark on the border where the view lies within the whole text.
int ThumbAt(int position, int range, int track)
{
    // Nothing to scroll, or just one cell to mark; this also keeps the division below from
    // dividing by zero.
    if (range <= 0 || track <= 1)
        return 0;
    // With 40 scroll positions on a track of 9 cells, position 10 gives 10 * 8 / 40 = 2, and
    // position 40 gives 8, the last cell.
    return std::clamp(position * (track - 1) / range, 0, track - 1);
}

void DrawEdit(const TerminalView& view, const Window& w, const CellRect& cells)
{
    const EditView* ev = view.ViewOf(w.handle);
    if (ev == nullptr)
        return;
    CellRect area = EditTextArea(w, cells);
    bool focused = Model().focus == w.handle;
    attr_t textAttrs = IsWindowEnabled(w.handle) ? A_NORMAL : A_DIM;
    // The text area starts lower than the control only when a border row lies above it; without a
    // border there is no place for scroll marks.
    if (area.top != cells.top) {
        Box(cells, textAttrs | (focused ? A_BOLD : A_NORMAL));
        int lines = static_cast<int>(ev->lines.size());
        // Drawn after the box, as the mark replaces one cell of its right side. The range is the
        // number of lines that do not fit: 50 lines in 10 rows give 40.
        if ((w.style & WS_VSCROLL) && lines > area.height)
            Put(area.top + ThumbAt(ev->top, lines - area.height, area.height), cells.Right() - 1, L"█", textAttrs);
        if ((w.style & WS_HSCROLL) && ev->widestLine > area.width)
            Put(cells.Bottom() - 1, area.left + ThumbAt(ev->left, ev->widestLine - area.width, area.width), L"█",
                textAttrs);
    }
    for (int i = 0; i < area.height; ++i) {
        size_t line = static_cast<size_t>(ev->top + i);
        GlyphLine empty;
        // Rows below the last line use an empty one, so the index never leaves the list.
        const GlyphLine& glyphs = line < ev->lines.size() ? ev->lines[line] : empty;
        Put(area.top + i, area.left, ColumnSlice(glyphs, ev->left, area.width), textAttrs);
    }
}

void DrawDialog(const TerminalView& view, const DialogCells& cells, bool topmost)
{
    const Window* dialog = FindWindowRecord(cells.dialog);
    if (dialog == nullptr)
        return;
    // Blanked first, so that a dialog drawn earlier does not show through.
    Fill(cells.frame, A_NORMAL);
    Box(cells.frame, topmost ? A_NORMAL : A_DIM);
    // The title starts two cells in and has a space on each side, which leaves a border cell and
    // the corner at the right. In a frame of 30 the caption gets at most 24 cells.
    if (cells.frame.width > 6) {
        GlyphLine caption = TextLine(dialog->text);
        std::wstring title = L" " + FitText(caption, std::min(LineWidth(caption), cells.frame.width - 6), false) + L" ";
        Put(cells.frame.top, cells.frame.left + 2, title, topmost ? A_BOLD : A_DIM);
    }
    HWND shownDefault = ShownDefault(*dialog);
    for (const ControlCells& control : cells.controls) {
        const Window* w = FindWindowRecord(control.hwnd);
        // The layout may still hold a control whose window record is gone.
        if (w == nullptr)
            continue;
        // Other kinds of button are drawn with brackets too, but IsPushButton keeps the default
        // mark off them. Any class but Button and Edit is drawn as static text.
        if (w->className == "Button")
            DrawButton(*w, control.cells, control.hwnd == shownDefault && IsPushButton(*w));
        else if (w->className == "Edit")
            DrawEdit(view, *w, control.cells);
        else
            DrawStatic(*w, control.cells);
    }
}

}  // namespace

// Works from the last Layout of the view, which must come first, and leaves erasing and refreshing
// the screen to the caller. Later dialogs cover earlier ones, and the last counts as topmost.
void DrawDialogs(const TerminalView& view)
{
    const std::vector<DialogCells>& dialogs = view.Dialogs();
    for (size_t i = 0; i < dialogs.size(); ++i)
        DrawDialog(view, dialogs[i], i + 1 == dialogs.size());
}

void DrawTooSmall(const TerminalView& view)
{
    // Short enough for the narrowest terminals: "terminal too small (30x12)".
    std::string note =
        "terminal too small (" + std::to_string(view.NeededColumns()) + "x" + std::to_string(view.NeededRows()) + ")";
    // Widening byte by byte is right only because the note is plain ASCII; Put cuts it if the
    // terminal is narrower still.
    Put(0, 0, std::wstring(note.begin(), note.end()), A_BOLD);
}

}  // namespace zev::posix
