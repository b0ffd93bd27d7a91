/*
 * Turns the script's code page 932 bytes into UTF-8 for messages and answers questions about those
 * bytes: their width on a terminal, the first invalid one, full-width spaces, leading letters. The
 * scans go from the front by the same byte classes, so that the second byte of a character is not
 * taken for one of its own. ShownCells has to follow the same cases as ShowText, and
 * WithoutFullWidthSpaces relies on the offsets of FullWidthSpacesOutsideQuotes. Nothing is kept
 * between calls.
 */
#include "check/CheckText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/winapi.h"
#include "names/WindowsNames.h"

namespace {

// First bytes of double-byte characters. A match alone proves nothing: the next byte must pass
// IsTrail.
bool IsLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// This range overlaps ASCII letters and the backslash (0x5C), so a byte can only be classed by
// scanning from the start of the text.
bool IsTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
// ASCII and the half-width katakana. 0x80, 0xA0 and 0xFD to 0xFF are neither single nor lead, and
// so count as invalid.
bool IsSingle(unsigned char b)
{
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
}

std::string ControlEscape(unsigned char b)
{
    if (b == '\t')
        return "\\t";
    if (b == '\r')
        return "\\r";
    // Room for the four characters of an escape such as \x07 and the closing NUL.
    char hex[8];
    snprintf(hex, sizeof hex, "\\x%02X", b);
    return hex;
}

// One run of printable code page 932 text to UTF-8 through the host's code
// page calls, the same the updater's Windows build has.
std::string RunToUtf8(std::string_view cp932)
{
    if (cp932.empty())
        return "";
    int n = static_cast<int>(cp932.size());
    // Enough room, as no character here takes more UTF-16 units than it has bytes.
    std::vector<WCHAR> wide(cp932.size() + 1);
    int w = MultiByteToWideChar(932, 0, cp932.data(), n, wide.data(), static_cast<int>(wide.size()));
    // If the conversion fails, the bytes are returned unchanged rather than lost.
    if (w <= 0)
        return std::string(cp932);
    // The first call only asks for the size. The length w is passed explicitly, so no closing NUL
    // is counted.
    int u = WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, NULL, 0, NULL, NULL);
    std::string utf8(u > 0 ? u : 0, '\0');
    if (u > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, &utf8[0], u, NULL, NULL);
    return utf8;
}

}  // namespace

// Uses the plain conversion and not ShowText, whose escapes would become part of the key.
std::string NameKeyCp932(std::string_view cp932)
{
    return zev::names::NameCaseKey(RunToUtf8(cp932));
}

std::string ShowText(std::string_view cp932)
{
    // Valid characters gather between start and i and are converted as one run. For a, tab, b the
    // tab flushes "a", adds \t and sets start to 2; "b" follows after the loop.
    std::string out;
    size_t start = 0;
    size_t i = 0;
    while (i < cp932.size()) {
        unsigned char b = static_cast<unsigned char>(cp932[i]);
        if (IsLead(b) && i + 1 < cp932.size() && IsTrail(static_cast<unsigned char>(cp932[i + 1]))) {
            i += 2;
            continue;
        }
        if (b >= 0x20 && b != 0x7F && IsSingle(b)) {
            i++;
            continue;
        }
        // A control byte or a byte that is no character: shown escaped.
        out += RunToUtf8(cp932.substr(start, i - start));
        if (b < 0x20 || b == 0x7F)
            out += ControlEscape(b);
        else
            out += "\xEF\xBF\xBD";
        // Only one byte is passed over, so the byte after a broken lead byte is judged on its own.
        i++;
        start = i;
    }
    out += RunToUtf8(cp932.substr(start));
    return out;
}

int ShownCells(std::string_view cp932)
{
    int cells = 0;
    size_t i = 0;
    while (i < cp932.size()) {
        unsigned char b = static_cast<unsigned char>(cp932[i]);
        if (IsLead(b) && i + 1 < cp932.size() && IsTrail(static_cast<unsigned char>(cp932[i + 1]))) {
            cells += 2;
            i += 2;
            continue;
        }
        // An invalid byte counts one cell, for the single U+FFFD that ShowText puts there.
        cells += b < 0x20 || b == 0x7F ? static_cast<int>(ControlEscape(b).size()) : 1;
        i++;
    }
    return cells;
}

int FindInvalidCp932(std::string_view bytes, bool* loneLead)
{
    *loneLead = false;
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (IsSingle(b))
            continue;
        // A lead byte at the very end sets *loneLead; one followed by a wrong byte, such as 0x82
        // 0x20, is plain invalid and its offset is returned.
        if (IsLead(b)) {
            if (i + 1 == bytes.size()) {
                *loneLead = true;
                return static_cast<int>(i);
            }
            if (IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
                i++;
                continue;
            }
        }
        return static_cast<int>(i);
    }
    return -1;
}

int EditDistance(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    const size_t m = b.size();
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 0; i <= n; i++)
        d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; j++)
        d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; i++) {
        for (size_t j = 1; j <= m; j++) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The last two bytes swapped cost one step: PC against CP gives 1, where replacing
            // both would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

namespace {

const char kFullWidthSpace[] = "\x81\x40";

bool IsFullWidthSpaceAt(std::string_view text, size_t at)
{
    // Near the end fewer than two bytes are compared, which is never equal; at must not exceed the
    // text's size.
    return text.compare(at, 2, kFullWidthSpace) == 0;
}

size_t CharSizeAt(std::string_view text, size_t at)
{
    // Invalid bytes count as one, so loops that step by this size keep moving.
    unsigned char b = static_cast<unsigned char>(text[at]);
    return IsLead(b) && at + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[at + 1])) ? 2 : 1;
}

}  // namespace

std::vector<size_t> FullWidthSpacesOutsideQuotes(std::string_view cp932)
{
    std::vector<size_t> found;
    // After a quote without a partner the rest of the text counts as quoted.
    bool quoted = false;
    for (size_t i = 0; i < cp932.size(); i += CharSizeAt(cp932, i)) {
        if (cp932[i] == '"')
            quoted = !quoted;
        else if (!quoted && IsFullWidthSpaceAt(cp932, i))
            found.push_back(i);
    }
    return found;
}

std::string WithoutFullWidthSpaces(std::string_view cp932)
{
    std::vector<size_t> spaces = FullWidthSpacesOutsideQuotes(cp932);
    std::string out;
    size_t next = 0;  // the next of `spaces` to come
    for (size_t i = 0; i < cp932.size();) {
        if (next < spaces.size() && spaces[next] == i) {
            next++;
            i += 2;
            bool wordBefore = !out.empty() && out.back() != ' ';
            // A full-width space right after this one is no word. Of two in a row only the second
            // adds the ASCII space, so the words end up one space apart.
            bool wordAfter = i < cp932.size() && cp932[i] != ' ' && !(next < spaces.size() && spaces[next] == i);
            if (wordBefore && wordAfter)
                out += ' ';
            continue;
        }
        size_t size = CharSizeAt(cp932, i);
        out.append(cp932.substr(i, size));
        i += size;
    }
    return out;
}

std::string LeadingLetters(std::string_view cp932, size_t* bytes, bool* fullWidth)
{
    std::string letters;
    *fullWidth = false;
    size_t i = 0;
    while (i < cp932.size()) {
        unsigned char b = static_cast<unsigned char>(cp932[i]);
        // Zero when no byte follows, which lies in neither full-width range.
        unsigned char t = i + 1 < cp932.size() ? static_cast<unsigned char>(cp932[i + 1]) : 0;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            letters += static_cast<char>(b >= 'a' ? b - 'a' + 'A' : b);
            i++;
        } else if (b == 0x82 && t >= 0x60 && t <= 0x79) {  // Ａ to Ｚ
            // 0x82 0x62 0x82 0x6F gives offsets 2 and 15, so C and P: the result is "CP" and
            // *bytes is 4.
            letters += static_cast<char>('A' + (t - 0x60));
            *fullWidth = true;
            i += 2;
        } else if (b == 0x82 && t >= 0x81 && t <= 0x9A) {  // ａ to ｚ
            letters += static_cast<char>('A' + (t - 0x81));
            *fullWidth = true;
            i += 2;
        } else {
            break;
        }
    }
    *bytes = i;
    return letters;
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) on "..." + a temporary.
std::string ShowQuoted(std::string_view cp932)
{
    std::string quoted = "\"";
    quoted += ShowText(cp932);
    quoted += '"';
    return quoted;
}
