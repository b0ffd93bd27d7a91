// Windows wildcard rules of the directory search, case by case.
#include <gtest/gtest.h>

#include "host/posix/kernel32/WildcardMatch.h"

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

const WildcardCase kCases[] = {
    {"*", "abc", true},
    {"*", ".", true},
    {"*.*", "abc", true},  // "*.*" also takes names without a dot
    {"*.*", "a.b.c", true},
    {"*.txt", "a.txt", true},
    {"*.txt", "A.TXT", true},
    {"*.txt", "a.txt.bak", false},
    {"*.txt", "atxt", false},
    {"*.txt", ".txt", true},
    {"*.dll", "x.y.dll", true},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    {"?", "ab", false},
    {"??", "a", true},                // '?' at the end may match nothing
    {"file?.txt", "file.txt", true},  // and so may '?' before a dot
    {"file?.txt", "file1.txt", true},
    {"file?.txt", "file12.txt", false},
    {"*.", "abc", true},  // "*." takes only names without a dot
    {"*.", "a.b", false},
    {"readme.txt", "README.TXT", true},
    {"readme.txt", "readme.txt2", false},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "aXbY", false},
    {"*ab", "xab", true},
    {"*ab", "xabx", false},
    {"foo.*", "foo", true},
    {"foo.*", "foo.bar", true},
    {"foo.*", "foobar", false},
    // Japanese names: each character is one character, whatever its bytes.
    {"\xE3\x82\xBD*", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt", true},  // ソ* / ソフト.txt
    {"?.txt", "\xE3\x82\xBD.txt", true},                                  // ?.txt / ソ.txt
    {"??.txt", "\xE3\x82\xBD.txt", true},
};

// Case is folded by Windows' upper-case mapping of every letter code page 932
// holds, and '?' takes one UTF-16 unit: a character outside the BMP is two.
const WildcardCase kWindowsUnits[] = {
    {"\uFF21.txt", "\uFF41.txt", true},                      // full-width A and a
    {"*.\uFF34\uFF38\uFF34", "a.\uFF54\uFF58\uFF54", true},  // *.ＴＸＴ / a.ｔｘｔ
    {"\u03C9*", "\u03A9.TXT", true},                         // Greek omega
    {"\u0434\u043E?.txt", "\u0414\u041E\u041C.txt", true},   // Cyrillic
    {"\u0451", "\u0401", true},
    {"\u2170.txt", "\u2160.TXT", true},  // Roman numeral one
    {"\uFF21.txt", "A.txt", false},      // full-width and ASCII are two letters
    {"a?.txt", "a\U0001F600.txt", false},
    {"a??.txt", "a\U0001F600.txt", true},
    {"a???.txt", "a\U0001F600.txt", true},  // the third '?' is before the dot
    {"?", "\U0001F600", false},
    {"??", "\U0001F600", true},
    {"?\U0001F600?", "x\U0001F600y", true},
    {"*.txt", "\U0001F600.txt", true},
};

TEST(WildcardMatch, FoldsAndCountsAsWindowsUtf16Units)
{
    for (const WildcardCase& c : kWindowsUnits) {
        EXPECT_EQ(zev::posix::MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

TEST(WildcardMatch, FollowsTheWindowsRules)
{
    for (const WildcardCase& c : kCases) {
        EXPECT_EQ(zev::posix::MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

// Linux names need not be valid UTF-8. Each byte that starts no well-formed
// character is one character of its own, which only '?' and '*' match; it
// never swallows the bytes after it (a dot above all).
const WildcardCase kIllFormedNames[] = {
    {"*.bak", "bad\xFF.bak", true},
    {"bad?.bak", "bad\xFF.bak", true},
    {"bad.bak", "bad\xFF.bak", false},
    {"bad??.bak", "bad\xFF.bak", true},  // '?' before a dot may match nothing
    {"*.bak", "x\xC0nbak", false},       // 0xC0 0x6E would read as an overlong '.'
    {"*.bak", "x\300\256bak", false},    // 0xC0 0xAE, the two-byte overlong form of '.'
    {"x??bak", "x\300\256bak", true},
    {"*.txt", "\xE3\x82.txt", true},  // a three-byte character cut short: two bytes
    {"??.txt", "\xE3\x82.txt", true},
    {"?.txt", "\xE3\x82.txt", false},
    {"*.txt", "\xF0\x9F\x98.txt", true},  // a four-byte one cut short
    {"???.txt", "\xF0\x9F\x98.txt", true},
    {"*.txt", "\x80\xBF.txt", true},  // continuation bytes alone
    {"???", "\xED\xA0\x80", true},    // a surrogate is three bytes, three characters
    {"?", "\xED\xA0\x80", false},
    {"*", "\xF4\x90\x80\x80", true},  // past U+10FFFF
    {"????", "\xF4\x90\x80\x80", true},
    {"?", "\xF4\x90\x80\x80", false},
    {"a", "\xE1", false},  // a lead byte at the end
    {"?", "\xE1", true},
    // Valid Japanese names beside them: one character each, as before.
    {"*.bak", "\xE8\xA1\xA8.bak", true},  // 表.bak
    {"?.bak", "\xE8\xA1\xA8.bak", true},
    {"\xE8\xA1\xA8?.bak", "\xE8\xA1\xA8\xFF.bak", true},
    {"\xE8\xA1\xA8.bak", "\xE8\xA1\xA8\xFF.bak", false},
};

TEST(WildcardMatch, IllFormedBytesAreCharactersOfTheirOwn)
{
    for (const WildcardCase& c : kIllFormedNames) {
        EXPECT_EQ(zev::posix::MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << ::testing::PrintToString(std::string(c.name)) << "\"";
    }
}

TEST(WildcardMatch, LongNamesWithManyStarsFinishQuickly)
{
    std::string name(250, 'a');
    EXPECT_FALSE(zev::posix::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(zev::posix::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*", name));
}

}  // namespace
