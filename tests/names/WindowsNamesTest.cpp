// Names as Windows compares and orders them: every letter code page 932
// holds folded by Windows' upper-case mapping, one UTF-16 unit at a time, and
// the order of an NTFS folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "names/WindowsNames.h"

namespace {

using zev::names::NameCaseKey;
using zev::names::NameOrderLess;
using zev::names::SameNameIgnoringCase;
using zev::names::UpperCaseUnit;

std::string Shown(const std::string& name)
{
    return ::testing::PrintToString(name);
}

struct PairCase {
    const char* a;
    const char* b;
    bool same;
    const char* what;
};

const PairCase kPairs[] = {
    {"readme.txt", "README.TXT", true, "ASCII"},
    {"\uFF41\uFF42\uFF43.txt", "\uFF21\uFF22\uFF23.txt", true, "full-width Latin"},
    {"\uFF5A", "\uFF3A", true, "full-width z, the last of its range"},
    {"\u03C9.txt", "\u03A9.txt", true, "Greek omega"},
    {"\u03B1\u03C1\u03C3", "\u0391\u03A1\u03A3", true, "Greek alpha, rho, sigma (either side of final sigma)"},
    {"\u0434\u043E\u043C", "\u0414\u041E\u041C", true, "Cyrillic"},
    {"\u044F", "\u042F", true, "Cyrillic ya, the last of its range"},
    {"\u0451", "\u0401", true, "Cyrillic io, outside the run of the others"},
    {"\u2170\u2179", "\u2160\u2169", true, "small Roman numerals"},
    {"\uFF21", "A", false, "full-width and ASCII A are two letters"},
    {"\uFF41", "a", false, "full-width and ASCII a are two letters"},
    {"\u30A2", "\uFF71", false, "full-width and half-width katakana a"},
    {"\u304B", "\u30AB", false, "hiragana and katakana ka"},
    {"\u03A3", "\u0421", false, "Greek sigma and Cyrillic es"},
    {"a\U0001F600", "A\U0001F600", true, "a character outside the BMP beside a letter"},
    {"\U0001F600", "\U0001F601", false, "two characters outside the BMP"},
    {"bad\xFF.bak", "BAD\xFF.BAK", true, "a stray byte equals itself"},
    {"bad\xFF.bak", "bad\xFE.bak", false, "two stray bytes differ"},
    {"\xC3", "\xC3\x83", false, "a stray lead byte and the character it would start"},
    {"\xED\xA0\x80", "\xF0\x90\x80\x80", false, "an encoded surrogate and the character U+10000"},
    {"\xF0\x90\x80\x80"
     "\x80",
     "\xF0\x90\x80\x80", false, "a stray continuation byte after a pair"},
    {"a", "a.", false, "a trailing dot is part of the name here"},
    {"", "", true, "empty names"},
};

TEST(WindowsNames, LettersOfCodePage932FoldByTheirUpperCase)
{
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(std::string(c.what) + ": " + Shown(c.a) + " / " + Shown(c.b));
        EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same);
        EXPECT_EQ(SameNameIgnoringCase(c.b, c.a), c.same);
        // The key is the same rule, for maps of names.
        EXPECT_EQ(NameCaseKey(c.a) == NameCaseKey(c.b), c.same);
        // Names the same to Windows neither come before the other but by their bytes.
        if (c.same && std::string(c.a) != c.b) {
            EXPECT_NE(NameOrderLess(c.a, c.b), NameOrderLess(c.b, c.a));
        }
    }
}

struct UnitCase {
    char16_t unit;
    char16_t upper;
};

TEST(WindowsNames, UpperCaseUnitKeepsTheEdgesOfEachRange)
{
    const UnitCase cases[] = {
        {u'a', u'A'},           {u'z', u'Z'},
        {u'`', u'`'},           {u'{', u'{'},
        {u'A', u'A'},           {u'\u03B1', u'\u0391'},
        {u'\u03C1', u'\u03A1'}, {u'\u03C3', u'\u03A3'},
        {u'\u03C9', u'\u03A9'}, {u'\u03B0', u'\u03B0'},
        {u'\u0430', u'\u0410'}, {u'\u044F', u'\u042F'},
        {u'\u0451', u'\u0401'}, {u'\u0410', u'\u0410'},
        {u'\u2170', u'\u2160'}, {u'\u2179', u'\u2169'},
        {u'\u2160', u'\u2160'}, {u'\uFF41', u'\uFF21'},
        {u'\uFF5A', u'\uFF3A'}, {u'\uFF40', u'\uFF40'},
        {u'\uFF5B', u'\uFF5B'}, {u'\u3042', u'\u3042'},
        {0xD83D, 0xD83D},       {0xDCFF, 0xDCFF},
        {0xFFFF, 0xFFFF},       {0, 0},
    };
    for (const UnitCase& c : cases)
        EXPECT_EQ(static_cast<int>(UpperCaseUnit(c.unit)), static_cast<int>(c.upper))
            << "U+" << std::hex << static_cast<int>(c.unit);
}

// The order of an NTFS folder: upper-cased UTF-16 units as unsigned numbers,
// so '_' (0x5F) comes after every letter and a character outside the BMP
// (a surrogate, 0xD800..) before the full-width letters (0xFF21..).
TEST(WindowsNames, NamesSortAsAnNtfsFolderOrdersThem)
{
    const std::vector<std::string> ordered = {
        "A.txt",
        "a.txt",  // the same name to Windows: by its bytes after A.txt
        "a.txt.bak",  "b.TXT",          "_a.txt",
        "\u0391.txt",  // Greek Alpha
        "\u0432.txt",  // Cyrillic ve, upper-cased to U+0412
        "\u3042.txt", "\U0001F600.txt",
        "\uFF41.txt",  // full-width a, upper-cased to U+FF21
        "\uFF22.txt",
    };
    std::vector<std::string> shuffled(ordered.rbegin(), ordered.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
    std::vector<std::string> sorted = shuffled;
    std::sort(shuffled.begin(), shuffled.end(), NameOrderLess);
    EXPECT_EQ(shuffled, ordered);
    std::rotate(sorted.begin(), sorted.begin() + 3, sorted.end());
    zev::names::SortInNameOrder(&sorted);
    EXPECT_EQ(sorted, ordered);
    for (const std::string& name : ordered)
        EXPECT_FALSE(NameOrderLess(name, name)) << Shown(name);
}

TEST(WindowsNames, NameUnitsAreUtf16WithStrayBytesOfTheirOwn)
{
    EXPECT_EQ(zev::names::NameUnits("a\U0001F600"), (std::u16string{u'a', 0xD83D, 0xDE00}));
    EXPECT_EQ(zev::names::NameUnits("\xE8\xA1\xA8\xFF."), (std::u16string{u'\u8868', 0xDCFF, u'.'}));
    // A sequence cut short is one unit per byte, and the byte after it is read anew.
    EXPECT_EQ(zev::names::NameUnits("\xE3\x82."), (std::u16string{0xDCE3, 0xDC82, u'.'}));
    EXPECT_EQ(zev::names::UpperCaseUnits("\uFF41b\xFF"), (std::u16string{u'\uFF21', u'B', 0xDCFF}));
}

}  // namespace
