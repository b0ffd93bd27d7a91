// Window texts as the terminal shows them: code page 932 bytes to wide
// characters with their display widths, the lines of an edit box, and
// cutting a line to a range of columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zev::posix {

struct Glyph {
    wchar_t ch;
    int width;  // cells: 1, or 2 for a wide character
};

using GlyphLine = std::vector<Glyph>;

// Display width of one character in the terminal: 0 for a control
// character, otherwise what the C library says (1 where it does not know).
int CellWidth(wchar_t ch);

// One line of text (a caption, a static text, a button): control
// characters are dropped, a tab becomes a space.
GlyphLine TextLine(std::string_view cp932);

// The lines of a multi-line edit box, as Windows' edit control shows them:
// CR LF ends a line, a tab advances to the next multiple of 8 columns, other
// control characters (a CR or LF on its own included) take no room.
std::vector<GlyphLine> EditLines(std::string_view cp932);

int LineWidth(const GlyphLine& line);

// The part of `line` in columns [from, from + width), padded with spaces to
// exactly `width` cells. A wide character cut by either edge shows as a space.
std::wstring ColumnSlice(const GlyphLine& line, int from, int width);

// The text placed in `width` cells: left-aligned, or centred when `centre`;
// cut at the right when it is too wide.
std::wstring FitText(const GlyphLine& line, int width, bool centre);

// Breaks a text into lines of at most `width` cells (a static text's
// wrapping; a wide character is never split).
std::vector<GlyphLine> WrapText(const GlyphLine& line, int width);

}  // namespace zev::posix
