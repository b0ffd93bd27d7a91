/*
 * Converts code page 932 bytes to glyphs that carry their width in cells, then cuts, pads, centres
 * or wraps by adding up those widths. Bytes come in through TextLine or EditLines, which share
 * AppendGlyphs; the other line functions work on the GlyphLine that results. Positions are
 * therefore columns, not string indexes. Widths come from wcwidth and so depend on the locale in
 * force.
 */
#include "TerminalText.h"

#include "Encoding.h"

#include <algorithm>
#include <cwchar>

namespace zev::posix {

namespace {

constexpr int kTabStop = 8;

// UTF-8 (as Cp932ToUtf8 makes it, so always well formed) to code points.
std::wstring DecodeUtf8(std::string_view utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow, and each of those adds 6 bits: E3 81 82 has
        // two, and gives 3, then C1, then 3042 in hex.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        wchar_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        size_t j = i + 1;
        for (; j < utf8.size() && j <= i + static_cast<size_t>(extra); ++j)
            cp = static_cast<wchar_t>((cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F));
        out.push_back(cp);
        i = j;
    }
    return out;
}

bool IsControl(wchar_t ch)
{
    return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0);
}

// Appends the characters of one line; tabs expand from `column` on.
void AppendGlyphs(std::string_view cp932, bool expandTabs, GlyphLine* line)
{
    int column = LineWidth(*line);
    for (wchar_t ch : DecodeUtf8(Cp932ToUtf8(cp932))) {
        if (ch == L'\t') {
            // From column 5 a tab takes 3 spaces; from column 8, already a stop, it takes all 8.
            int spaces = expandTabs ? kTabStop - column % kTabStop : 1;
            for (int i = 0; i < spaces; ++i)
                line->push_back(Glyph{L' ', 1});
            column += spaces;
            continue;
        }
        int width = CellWidth(ch);
        // Control characters and combining marks are dropped here, so every glyph in a line takes
        // at least one cell.
        if (width == 0)
            continue;
        line->push_back(Glyph{ch, width});
        column += width;
    }
}

}  // namespace

int CellWidth(wchar_t ch)
{
    if (IsControl(ch))
        return 0;
    int width = wcwidth(ch);
    if (width < 0)
        return 1;
    return width > 2 ? 2 : width;
}

GlyphLine TextLine(std::string_view cp932)
{
    GlyphLine line;
    AppendGlyphs(cp932, false, &line);
    return line;
}

std::vector<GlyphLine> EditLines(std::string_view cp932)
{
    // CR and LF are never the second byte of a double-byte character, so
    // the bytes can be split before decoding.
    std::vector<GlyphLine> lines;
    size_t start = 0;
    while (true) {
        // There is one more line than there are CR LF pairs: empty text gives one empty line, and
        // text that ends in CR LF gives an empty last one. SyncText in the view relies on getting
        // at least one.
        size_t end = cp932.find("\r\n", start);
        GlyphLine line;
        AppendGlyphs(cp932.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), true,
                     &line);
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    return lines;
}

int LineWidth(const GlyphLine& line)
{
    int width = 0;
    for (const Glyph& g : line)
        width += g.width;
    return width;
}

std::wstring ColumnSlice(const GlyphLine& line, int from, int width)
{
    std::wstring out;
    int column = 0;  // where the current glyph starts
    int filled = 0;  // cells of the slice written so far
    for (const Glyph& g : line) {
        if (filled >= width)
            break;
        int end = column + g.width;
        if (end > from) {
            // With from 1 and width 3, a wide glyph in columns 0 and 1 shows one cell: min(2, 4) -
            // max(0, 1) = 1 space.
            if (column < from || end > from + width) {
                // Cut by an edge: the visible cells show blank.
                int visible = std::min(end, from + width) - std::max(column, from);
                out.append(static_cast<size_t>(visible), L' ');
                filled += visible;
            } else {
                out.push_back(g.ch);
                filled += g.width;
            }
        }
        column = end;
    }
    // Also covers a slice that starts behind the end of the line, which comes out all blank.
    if (filled < width)
        out.append(static_cast<size_t>(width - filled), L' ');
    return out;
}

std::wstring FitText(const GlyphLine& line, int width, bool centre)
{
    if (width <= 0)
        return std::wstring();
    int textWidth = LineWidth(line);
    // An odd cell left over goes to the right: 4 cells of text in 7 get a pad of 1.
    int pad = centre && textWidth < width ? (width - textWidth) / 2 : 0;
    GlyphLine placed(static_cast<size_t>(pad), Glyph{L' ', 1});
    placed.insert(placed.end(), line.begin(), line.end());
    return ColumnSlice(placed, 0, width);
}

std::vector<GlyphLine> WrapText(const GlyphLine& line, int width)
{
    std::vector<GlyphLine> lines(1);
    if (width <= 0)
        return lines;
    int column = 0;
    for (const Glyph& g : line) {
        // The test on column keeps a glyph wider than the whole width from leaving an empty line
        // before it.
        if (column + g.width > width && column > 0) {
            lines.emplace_back();
            column = 0;
        }
        lines.back().push_back(g);
        column += g.width;
    }
    return lines;
}

}  // namespace zev::posix
