/*
 * Checks the string class whose text is Shift-JIS bytes but whose positions are character indexes.
 * Reading, searching and cutting must step from one character to the next, so a trail byte that
 * looks like a backslash or a letter is not taken for one. Assigning, appending and comparing work
 * on bare bytes, and must also cope with a source that lies inside the string's own block. Tables
 * cover the cases that differ only in data; separate tests cover sequences of calls. Results are
 * mostly compared as bytes, so that a failure shows the exact content.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ExactText.h"
#include "support/TestSupport.h"
#include "text/DbcsString.h"

using zevtest::Sjis;

namespace {

// --- Counting and reading characters ------------------------------------

struct MeasureCase {
    std::string bytes;
    // Characters, where length below is bytes: "\x82\xA0" followed by "a" has 2 characters and 3
    // bytes.
    int charCount;
    int length;
    // Needs at least charCount entries, since the test indexes it without a bounds check.
    std::vector<unsigned> codes;  // GetAt(0..charCount-1)
    friend void PrintTo(const MeasureCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }
};

class DbcsStringMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(DbcsStringMeasure, CountsAndReadsCharacters)
{
    const MeasureCase& c = GetParam();
    CDbcsString s(c.bytes.c_str());
    EXPECT_EQ(s.GetCharCount(), c.charCount);
    EXPECT_EQ(s.GetLength(), c.length);
    for (int i = 0; i < c.charCount; i++)
        EXPECT_EQ(s.GetAt(i).GetCode(), c.codes[i]) << "index " << i;
    // An index outside the text, on either side, reads as code 0 instead of touching memory there.
    // That makes 0 the mark for "no character here", both just past the end and far from it.
    EXPECT_EQ(s.GetAt(c.charCount).GetCode(), 0);
    EXPECT_EQ(s.GetAt(c.charCount + 5).GetCode(), 0);
    EXPECT_EQ(s.GetAt(-1).GetCode(), 0);
    EXPECT_EQ(s.GetAt(INT_MIN).GetCode(), 0);
}

// In "\x83\x5C\x5C" the lead byte 0x83 takes the first 0x5C with it, and the second is a character
// of its own: 2 characters in 3 bytes.
INSTANTIATE_TEST_SUITE_P(Texts, DbcsStringMeasure,
                         ::testing::Values(MeasureCase{"", 0, 0, {}}, MeasureCase{"abc", 3, 3, {0x61, 0x62, 0x63}},
                                           MeasureCase{"\x82\xA0"
                                                       "a",
                                                       2,
                                                       3,
                                                       {0x82A0, 0x61}},
                                           MeasureCase{"\x83\x5C\x5C", 2, 3, {0x835C, 0x5C}},
                                           MeasureCase{"\xB1\xB2\x80", 3, 3, {0xB1, 0xB2, 0x80}},
                                           MeasureCase{
                                               "\x82\x61\x82", 2, 3, {0x8261, 0x82}},  // lone lead byte at the end
                                           MeasureCase{"\x82", 1, 1, {0x82}}));

// Looking at the last character needs no check for empty text. The count is then 0, the index
// becomes -1, and GetAt answers with code 0, which is not a line feed.
TEST(DbcsString, LineFeedAtEndIsFoundByIsCode)
{
    CDbcsString line("REG a b\n");
    EXPECT_TRUE(line.GetAt(line.GetCharCount() - 1).IsCode(10));
    CDbcsString empty;
    EXPECT_EQ(empty.GetAt(empty.GetCharCount() - 1).GetCode(), 0);
    EXPECT_FALSE(empty.GetAt(empty.GetCharCount() - 1).IsCode(10));
}

// The bytes add up as 2 + 2 + 1 + 1 = 6. Index 2 is the half-width character at byte offset 4,
// which shows that GetAt takes character indexes and not byte offsets.
TEST(DbcsString, JapaneseTextCountsEachCharacterOnce)
{
    CDbcsString s(Sjis("表示ｱa").c_str());  // two double-byte, one half-width, one ASCII
    EXPECT_EQ(s.GetCharCount(), 4);
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.GetAt(0).GetCode(), 0x955C);
    EXPECT_EQ(s.GetAt(2).GetCode(), 0xB1);
}

// --- Searching ------------------------------------------------------------

struct FindCase {
    std::string text;
    std::string sub;
    // Used by Find only; ReverseFind takes no start, so its expected value does not depend on this
    // field.
    int start;
    // Both results are character indexes counted from the beginning of the text, or -1 when there
    // is no match.
    int find;
    int reverse;
    friend void PrintTo(const FindCase& c, std::ostream* os)
    {
        *os << ::testing::PrintToString(c.text) << " sub " << ::testing::PrintToString(c.sub) << " start " << c.start;
    }
};

class DbcsStringFind : public ::testing::TestWithParam<FindCase> {};

// A match has to begin and end on a character boundary of the searched text. Comparing bytes alone
// would find "\x82" in "\x82\xA0", which is only half of a character.
TEST_P(DbcsStringFind, FindsAtCharacterBoundariesOnly)
{
    const FindCase& c = GetParam();
    CDbcsString s(c.text.c_str());
    ExactText sub(c.sub);
    EXPECT_EQ(s.Find(sub.get(), c.start), c.find);
    EXPECT_EQ(s.ReverseFind(sub.get()), c.reverse);
}

// In "a\x82\xA0" followed by "a", the second "a" is at byte 3 but has index 2, and starting the
// search at 1 does not shift that result. An empty search text is never found, even in an empty
// string. For "aa" in "aaa" the matches at 0 and 1 overlap, so Find gives 0 and ReverseFind gives
// 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, DbcsStringFind,
    ::testing::Values(FindCase{"\x83\x5C\x5C", "\\", 0, 1, 1},  // trail 0x5C is not a backslash
                      FindCase{"\x95\x5C"
                               "a",
                               "\\a", 0, -1, -1},  // nor the start of a match
                      FindCase{"\x82\xA0\x82\xA0", "\xA0", 0, -1, -1},
                      FindCase{"\x82\xA0", "\x82", 0, -1, -1},  // a match never ends inside a character
                      FindCase{"\x82\xA0"
                               "b\x82\xA0",
                               "\x82\xA0", 0, 0, 2},
                      FindCase{"abc", " ", 0, -1, -1}, FindCase{"", "a", 0, -1, -1}, FindCase{"", "", 0, -1, -1},
                      FindCase{"abc", "", 0, -1, -1}, FindCase{"aaa", "aa", 0, 0, 1},  // overlapping occurrences count
                      FindCase{"ab", "abc", 0, -1, -1},                                // sub running past the end
                      FindCase{"a\x82\xA0"
                               "a",
                               "a", 1, 2, 2},  // index counts from the beginning
                      FindCase{"a\x82\xA0"
                               "a",
                               "a", 0, 0, 2},
                      FindCase{"a\x82\xA0"
                               "a",
                               "a", 2, 2, 2},
                      FindCase{"abab", "ab", 3, -1, 2}, FindCase{"abc", "c", 3, -1, 2},  // start at the character count
                      FindCase{"ab\x82", "\x82", 0, 2, 2},  // lone lead byte before the terminator
                      FindCase{"ab\x82", "b\x82", 0, 1, 1}, FindCase{"ab\x82", "b\x82\xA0", 0, -1, -1},
                      FindCase{"A", "a", 0, -1, -1}));  // case-sensitive

// A negative start is refused, not raised to 0, where "a" would be found at once. The value 4 is
// the first one beyond the character count of 3.
TEST(DbcsString, FindWithStartOutsideTextReturnsMinusOne)
{
    CDbcsString s("aaa");
    for (int start : {-1, -5, INT_MIN, 4, 100, INT_MAX})
        EXPECT_EQ(s.Find("a", start), -1) << "start " << start;
}

// The last line is the way to cut a path down to its directory: the separator has index 2, so
// Left(3) keeps both kanji or kana and the backslash. Without a separator, -1 + 1 = 0 would give
// empty text.
TEST(DbcsString, FindsBackslashAfterKatakanaSo)
{
    // ソ and 表 both end in 0x5C; only the real separator may be found.
    CDbcsString path(Sjis("ソ表\\示").c_str());
    EXPECT_EQ(path.Find("\\", 0), 2);
    EXPECT_EQ(path.ReverseFind("\\"), 2);
    EXPECT_EQ(Bytes(path.Left(path.ReverseFind("\\") + 1)), Sjis("ソ表\\"));
}

// --- Extraction -----------------------------------------------------------

struct CutCase {
    // Doubles as the test's name suffix, so it must be unique in the table and made of letters,
    // digits and underscores. That is why negative numbers are spelled "Minus".
    const char* name;
    // A callable lets one table mix Left, Right and both forms of Mid.
    std::function<CDbcsString(const CDbcsString&)> cut;
    std::string expected;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

// Three characters: a double-byte one, then "a", then "b".
const char kThree[] = "\x82\xA0"
                      "ab";

class DbcsStringCut : public ::testing::TestWithParam<CutCase> {};

// Cuts return a new string and must leave the source as it was, which the second check confirms.
TEST_P(DbcsStringCut, ClampsToTheText)
{
    CDbcsString s(kThree);
    EXPECT_EQ(Bytes(GetParam().cut(s)), GetParam().expected);
    EXPECT_EQ(Bytes(s), kThree);
}

// Negative numbers mean different things by position. A negative count gives nothing for Left and
// Right, but for Mid it means the rest of the text, so Mid(1, -1) is "ab". A negative start gives
// empty text and is not treated as 0: Mid(-1, 2) is "". Counts that are too large stop at the end
// of the text.
INSTANTIATE_TEST_SUITE_P(
    LeftRightMid, DbcsStringCut,
    ::testing::Values(CutCase{"LeftMinus1", [](const CDbcsString& s) { return s.Left(-1); }, ""},
                      CutCase{"Left0", [](const CDbcsString& s) { return s.Left(0); }, ""},
                      CutCase{"Left1", [](const CDbcsString& s) { return s.Left(1); }, "\x82\xA0"},
                      CutCase{"Left2", [](const CDbcsString& s) { return s.Left(2); },
                              "\x82\xA0"
                              "a"},
                      CutCase{"Left3", [](const CDbcsString& s) { return s.Left(3); }, kThree},
                      CutCase{"Left99", [](const CDbcsString& s) { return s.Left(99); }, kThree},
                      CutCase{"RightMinus1", [](const CDbcsString& s) { return s.Right(-1); }, ""},
                      CutCase{"Right0", [](const CDbcsString& s) { return s.Right(0); }, ""},
                      CutCase{"Right1", [](const CDbcsString& s) { return s.Right(1); }, "b"},
                      CutCase{"Right2", [](const CDbcsString& s) { return s.Right(2); }, "ab"},
                      CutCase{"Right3", [](const CDbcsString& s) { return s.Right(3); }, kThree},
                      CutCase{"Right99", [](const CDbcsString& s) { return s.Right(99); }, kThree},
                      CutCase{"Mid0_0", [](const CDbcsString& s) { return s.Mid(0, 0); }, ""},
                      CutCase{"Mid0_1", [](const CDbcsString& s) { return s.Mid(0, 1); }, "\x82\xA0"},
                      CutCase{"Mid1_1", [](const CDbcsString& s) { return s.Mid(1, 1); }, "a"},
                      CutCase{"Mid1_Minus1", [](const CDbcsString& s) { return s.Mid(1, -1); }, "ab"},
                      CutCase{"Mid1_99", [](const CDbcsString& s) { return s.Mid(1, 99); }, "ab"},
                      CutCase{"Mid3_1", [](const CDbcsString& s) { return s.Mid(3, 1); }, ""},
                      CutCase{"MidMinus1_2", [](const CDbcsString& s) { return s.Mid(-1, 2); }, ""},
                      CutCase{"Mid0", [](const CDbcsString& s) { return s.Mid(0); }, kThree},
                      CutCase{"Mid1", [](const CDbcsString& s) { return s.Mid(1); }, "ab"},
                      CutCase{"Mid2", [](const CDbcsString& s) { return s.Mid(2); }, "b"},
                      CutCase{"Mid3", [](const CDbcsString& s) { return s.Mid(3); }, ""},
                      CutCase{"Mid4", [](const CDbcsString& s) { return s.Mid(4); }, ""},
                      CutCase{"MidMinus1", [](const CDbcsString& s) { return s.Mid(-1); }, ""},
                      CutCase{"MidIntMin", [](const CDbcsString& s) { return s.Mid(INT_MIN); }, ""},
                      CutCase{"MidIntMax", [](const CDbcsString& s) { return s.Mid(INT_MAX); }, ""}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The lone lead byte counts as one character of one byte. Each cut has to copy just that byte and
// then end the text, without taking the old terminator as its trail byte.
TEST(DbcsString, CutsKeepLoneLeadByteAtEnd)
{
    CDbcsString s("a\x82");
    EXPECT_EQ(Bytes(s.Left(2)), "a\x82");
    EXPECT_EQ(Bytes(s.Right(1)), "\x82");
    EXPECT_EQ(Bytes(s.Mid(1)), "\x82");
    EXPECT_EQ(Bytes(s.Mid(1, 1)), "\x82");
    EXPECT_EQ(Bytes(s.Mid(2)), "");
}

// --- Changes in place -----------------------------------------------------

struct UpperCase {
    std::string before;
    std::string after;
    // The number of letters that MakeUpper really changes, not the length of the text.
    int changed;
    friend void PrintTo(const UpperCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.before); }
};

class DbcsStringUpper : public ::testing::TestWithParam<UpperCase> {};

TEST_P(DbcsStringUpper, UpperCasesSingleByteLettersOnly)
{
    CDbcsString s(GetParam().before.c_str());
    // Kept to compare after the call: upper-casing does not change the length, so the text must
    // stay in the same block.
    const char* block = s.GetBuffer();
    EXPECT_EQ(s.MakeUpper(), GetParam().changed);
    EXPECT_EQ(Bytes(s), GetParam().after);
    EXPECT_EQ(s.GetBuffer(), block);  // changed in place
}

// The first case splits into "a", 0x8361, "z" and 0xB1. Only "a" and "z" change, giving 2; raising
// the 0x61 inside the pair would turn it into a different character. The characters in "`{@[" are
// the direct neighbours of a-z and A-Z, which catches a range that is off by one.
INSTANTIATE_TEST_SUITE_P(Texts, DbcsStringUpper,
                         ::testing::Values(UpperCase{"a\x83"
                                                     "az\xB1",
                                                     "A\x83"
                                                     "aZ\xB1",
                                                     2},  // trail 'a' of 0x8361 stays
                                           UpperCase{"abcxyz", "ABCXYZ", 6},
                                           UpperCase{"`{@[", "`{@[", 0},  // just outside a-z
                                           UpperCase{"ABC", "ABC", 0}, UpperCase{"", "", 0},
                                           UpperCase{"\xE0z\x82", "\xE0z\x82", 0},  // trail 'z', then a lone lead byte
                                           UpperCase{"a\x82", "A\x82", 1}));

// Appending empty text changes nothing, and the final count is 4 because the two bytes in the
// middle are one character.
TEST(DbcsString, AppendJoinsBytes)
{
    CDbcsString s("ab");
    s += CDbcsString("\x82\xA0");
    EXPECT_EQ(Bytes(s), "ab\x82\xA0");
    s += "c";
    EXPECT_EQ(Bytes(s), "ab\x82\xA0"
                        "c");
    s += "";
    EXPECT_EQ(Bytes(s), "ab\x82\xA0"
                        "c");
    EXPECT_EQ(s.GetCharCount(), 4);
}

// The source ends at the very terminator that the append overwrites. Its length must therefore be
// known before any byte is written, or the copy would chase its own output. The text goes from 3
// to 6 bytes, and then to 10, because skipping the first two bytes leaves 4 to append.
TEST(DbcsString, AppendToItselfDoubles)
{
    CDbcsString s("\x82\xA0"
                  "a");
    s += s;
    EXPECT_EQ(Bytes(s), "\x82\xA0"
                        "a\x82\xA0"
                        "a");
    s += s.GetBuffer() + 2;  // raw text inside its own block
    EXPECT_EQ(Bytes(s), "\x82\xA0"
                        "a\x82\xA0"
                        "a"
                        "a\x82\xA0"
                        "a");
    CDbcsString empty;
    empty += empty;
    EXPECT_EQ(Bytes(empty), "");
}

// Appending joins bytes without regard to characters, so it can change what the last character is.
// Before the call there are two characters, "a" and the lone 0x82; afterwards there are still two,
// because 0xA0 completes the second. Adding up the counts of both parts would wrongly give 3.
TEST(DbcsString, AppendAfterLoneLeadByteCompletesTheCharacter)
{
    CDbcsString s("a\x82");
    s += "\xA0";
    EXPECT_EQ(Bytes(s), "a\x82\xA0");
    EXPECT_EQ(s.GetCharCount(), 2);
}

// Each + yields a new value, so a chain builds on the intermediate result while the named operands
// keep their text.
TEST(DbcsString, ConcatenationLeavesOperandsAlone)
{
    CDbcsString left("C:\\");
    CDbcsString right("app.exe");
    EXPECT_EQ(Bytes(left + right), "C:\\app.exe");
    EXPECT_EQ(Bytes(left + "x"), "C:\\x");
    EXPECT_EQ(Bytes(left + right + ".LNK"), "C:\\app.exe.LNK");
    EXPECT_EQ(Bytes(left), "C:\\");
    EXPECT_EQ(Bytes(right), "app.exe");
}

// --- Assignment and copies --------------------------------------------------

TEST(DbcsString, SelfAssignmentKeepsText)
{
    CDbcsString s("\x82\xA0"
                  "abc");
    // Going through a reference is still self-assignment, without the warning some compilers give
    // for s = s.
    CDbcsString& same = s;
    s = same;
    EXPECT_EQ(Bytes(s), "\x82\xA0"
                        "abc");
    // The source is now a bare pointer, so comparing the addresses of the two objects cannot
    // reveal the overlap.
    s.Assign(s.GetBuffer());
    EXPECT_EQ(Bytes(s), "\x82\xA0"
                        "abc");
}

TEST(DbcsString, AssignFromOwnBytesAtOffset)
{
    // The text has 5 bytes, so offset 5 points at the terminator and must give empty text. Offset
    // 1 starts on the trail byte 0xA0, which is then kept as an ordinary byte.
    for (int offset = 0; offset <= 5; offset++) {
        CDbcsString s("\x82\xA0"
                      "abc");
        std::string expected = std::string("\x82\xA0"
                                           "abc")
                                   .substr(offset);
        // The old block has to stay readable until the new text has been taken from it.
        s.Assign(s.GetBuffer() + offset);
        EXPECT_EQ(Bytes(s), expected) << "offset " << offset;
        EXPECT_EQ(s.GetLength(), static_cast<int>(expected.size()));
    }
    CDbcsString t("xyz");
    // The same overlap, reached through the assignment operator.
    t = t.GetBuffer() + 1;
    EXPECT_EQ(Bytes(t), "yz");
}

// Copy construction and assignment both have to give the new string its own block. The pointers
// are compared first, then each copy is changed in a different way, in place and by growing, to
// show that the original does not follow.
TEST(DbcsString, CopiesShareNothing)
{
    CDbcsString original("abc");
    CDbcsString copy(original);
    CDbcsString assigned;
    assigned = original;
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    EXPECT_NE(assigned.GetBuffer(), original.GetBuffer());
    copy.MakeUpper();
    assigned += "d";
    EXPECT_EQ(Bytes(original), "abc");
    EXPECT_EQ(Bytes(copy), "ABC");
    EXPECT_EQ(Bytes(assigned), "abcd");
}

TEST(DbcsString, DefaultIsEmpty)
{
    CDbcsString s;
    // A default string has a real, empty text, so the buffer can be read without a null check; the
    // checks below depend on that.
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_EQ(Bytes(s), "");
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCharCount(), 0);
}

// --- Equality --------------------------------------------------------------

struct EqualCase {
    std::string left;
    std::string right;
    bool equal;
    friend void PrintTo(const EqualCase& c, std::ostream* os)
    {
        *os << ::testing::PrintToString(c.left) << " vs " << ::testing::PrintToString(c.right);
    }
};

class DbcsStringEqual : public ::testing::TestWithParam<EqualCase> {};

// Each pair is compared twice, once with another string and once with raw text, and both operators
// must agree.
TEST_P(DbcsStringEqual, ComparesBytesExactly)
{
    const EqualCase& c = GetParam();
    CDbcsString left(c.left.c_str());
    ExactText right(c.right);
    EXPECT_EQ(left == CDbcsString(right.get()), c.equal);
    EXPECT_EQ(left == right.get(), c.equal);
}

// "ab" and "abc" are tried in both orders, because a comparison that stops at the end of one side
// would call them equal. 0x82A0 and 0x82A1 differ in the trail byte alone.
INSTANTIATE_TEST_SUITE_P(Texts, DbcsStringEqual,
                         ::testing::Values(EqualCase{"", "", true}, EqualCase{"abc", "abc", true},
                                           EqualCase{"abc", "abC", false}, EqualCase{"ab", "abc", false},
                                           EqualCase{"abc", "ab", false}, EqualCase{"", "a", false},
                                           EqualCase{"\x82\xA0", "\x82\xA0", true},
                                           EqualCase{"\x82\xA0", "\x82\xA1", false},
                                           EqualCase{"a\x82", "a\x82", true}));

}  // namespace

// Appends grow the block ahead of need; every value still holds exactly its
// bytes, including after appending its own text and after reassigning from
// its own bytes once the block is larger than the text.
TEST(DbcsString, ManyAppendsKeepEveryByte)
{
    CDbcsString text;
    std::string expected;
    // The last piece is a lone lead byte, and the next one starts with 0x82, so the joined text
    // pairs 0x81 with 0x82 and moves the character boundaries. That is why the test follows bytes
    // and lengths, not character counts.
    const char* pieces[] = {"\x82\xa0", "a", "", "\x83\x5c\\", "line\r\n", "\x81"};
    for (int i = 0; i < 2000; i++) {
        const char* piece = pieces[i % 6];
        // Step 0 doubles an empty string; later multiples of 97 double whatever has been
        // collected, which forces sudden large growth between the small appends.
        if (i % 97 == 0) {
            text += text;  // doubling from the value itself
            expected += expected;
        } else if (i % 89 == 0) {
            text += CDbcsString(piece);
            expected += piece;
        } else {
            text += piece;
            expected += piece;
        }
        // Keeps the text bounded, as the repeated doubling would otherwise reach hundreds of
        // megabytes. The size is over 100000 here, so offset 50000 lies inside the text and more
        // than 50000 bytes remain.
        if (expected.size() > 100000) {
            text = text.GetBuffer() + 50000;  // from its own bytes
            expected.erase(0, 50000);
        }
        // Checking the length at every step stops the test where the two first drift apart; the
        // bytes themselves are compared once, after the loop.
        ASSERT_EQ(text.GetLength(), static_cast<int>(expected.size())) << "step " << i;
    }
    EXPECT_EQ(std::string(text.GetBuffer()), expected);
    EXPECT_TRUE(text == expected.c_str());
    // One extra byte at the end must be enough to make them differ.
    EXPECT_FALSE(text == (expected + "x").c_str());
}

TEST(DbcsString, AppendOfOwnTailWhileGrowing)
{
    // The appended bytes lie inside the block that the append replaces.
    CDbcsString text("abc");
    // The last three bytes are "abc" in every round, so 12 rounds add 36 bytes to the first 3,
    // which makes 13 copies.
    for (int i = 0; i < 12; i++)
        text += text.GetBuffer() + text.GetLength() - 3;
    std::string expected;
    for (int i = 0; i < 13; i++)
        expected += "abc";
    EXPECT_EQ(std::string(text.GetBuffer()), expected);
}

TEST(DbcsString, ShorterAssignmentAfterGrowthCutsLength)
{
    CDbcsString text;
    for (int i = 0; i < 100; i++)
        text += "0123456789";
    // The length drops from 1000 to 2. If the old length or count survived, the next append would
    // land behind the old text and Right would cut from the wrong place.
    text = "ab";
    EXPECT_EQ(text.GetLength(), 2);
    EXPECT_EQ(text.GetCharCount(), 2);
    EXPECT_TRUE(text == "ab");
    // Must write at byte 2, directly after "ab".
    text += "c";
    EXPECT_EQ(std::string(text.GetBuffer()), "abc");
    EXPECT_TRUE(text.Right(2) == "bc");
}
