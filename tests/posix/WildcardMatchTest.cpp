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
    {"\xEF\xBC\xA1.txt", "\xEF\xBD\x81.txt", false},  // full-width Ａ and ａ stay distinct
};

TEST(WildcardMatch, FollowsTheWindowsRules)
{
    for (const WildcardCase& c : kCases) {
        EXPECT_EQ(zev::posix::MatchesWildcard(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

TEST(WildcardMatch, LongNamesWithManyStarsFinishQuickly)
{
    std::string name(250, 'a');
    EXPECT_FALSE(zev::posix::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(zev::posix::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*", name));
}

}  // namespace
