/*
 * Checks the two functions that work on plain zero-terminated Shift-JIS text. They count in
 * different units: DbcsByteLength returns bytes, while the limit of DbcsCopy is in characters, so
 * a double-byte character is copied whole or not at all. Both tests are tables, and both include a
 * lead byte directly before the terminator, which must not be swallowed as its trail byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "ExactText.h"
#include "text/DbcsString.h"

namespace {

struct LengthCase {
    std::string bytes;
    int length;
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }
};

class DbcsByteLengthTest : public ::testing::TestWithParam<LengthCase> {};

// The result leaves out the terminator and counts bytes: "\x83\x5C\x5C" is two characters but
// gives 3.
TEST_P(DbcsByteLengthTest, CountsBytesToTerminator)
{
    ExactText text(GetParam().bytes);
    EXPECT_EQ(DbcsByteLength(text.get()), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Texts, DbcsByteLengthTest,
                         ::testing::Values(LengthCase{"", 0}, LengthCase{"abc", 3},
                                           LengthCase{"\x82\xA0"
                                                      "a",
                                                      3},
                                           LengthCase{"\x83\x5C\x5C", 3},
                                           LengthCase{"a\x82", 2},  // lone lead byte: stops at the terminator
                                           LengthCase{"\x82", 1}));

struct CopyCase {
    std::string src;
    // Limit in characters, not bytes; a negative value means no limit.
    int maxChars;
    // Also sets the size of the destination, so it has to be the exact result.
    std::string expected;
    // The limit is printed too because several cases share the same source text.
    friend void PrintTo(const CopyCase& c, std::ostream* os)
    {
        *os << ::testing::PrintToString(c.src) << " max " << c.maxChars;
    }
};

class DbcsCopyTest : public ::testing::TestWithParam<CopyCase> {};

// With a limit of 2, "\x82\xA0" and "a" are copied: three bytes, plus one for the terminator, fill
// the four bytes of room. With a limit of 0 the room is a single byte, which leaves space for the
// terminator alone.
TEST_P(DbcsCopyTest, CopiesWholeCharacters)
{
    const CopyCase& c = GetParam();
    ExactText src(c.src);
    // Exactly the room the result needs, so any extra byte written shows.
    ExactText dest = ExactText::Room(c.expected.size() + 1);
    DbcsCopy(dest.data(), src.get(), c.maxChars);
    EXPECT_EQ(std::string(dest.get()), c.expected);
}

// The limits -1, -7 and INT_MIN give the same full copy, so the sign alone matters and not the
// value. A limit of 99 on a three-character text stops at the terminator. Literals are split where
// the next letter would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Texts, DbcsCopyTest,
                         ::testing::Values(CopyCase{"\x82\xA0"
                                                    "ab",
                                                    -1,
                                                    "\x82\xA0"
                                                    "ab"},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    -7,
                                                    "\x82\xA0"
                                                    "ab"},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    INT_MIN,
                                                    "\x82\xA0"
                                                    "ab"},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    0, ""},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    1, "\x82\xA0"},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    2,
                                                    "\x82\xA0"
                                                    "a"},
                                           CopyCase{"\x82\xA0"
                                                    "ab",
                                                    99,
                                                    "\x82\xA0"
                                                    "ab"},
                                           CopyCase{"", 5, ""}, CopyCase{"", -1, ""},
                                           CopyCase{"a\x82", -1,
                                                    "a\x82"},  // lone lead byte is copied, terminator not skipped
                                           CopyCase{"a\x82", 1, "a"}));

}  // namespace
