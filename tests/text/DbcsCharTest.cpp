/*
 * Checks how a character value is made from a number or from the first bytes of a Shift-JIS text,
 * and how such values compare and copy. A lead byte, 0x81-0x9F or 0xE0-0xFC, becomes the high half
 * of a 16-bit code with the next byte as the low half, while other bytes stand alone. The reading
 * rule runs over a table of byte strings; the remaining tests build values directly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ExactText.h"
#include "text/DbcsChar.h"

namespace {

// Bits above the low 16 are dropped, so 0x12345 becomes 0x2345, and -1 comes back as the positive
// number 0xFFFF.
TEST(DbcsChar, CodeKeepsLow16Bits)
{
    EXPECT_EQ(CDbcsChar(0x12345).GetCode(), 0x2345);
    EXPECT_EQ(CDbcsChar(0x82A0).GetCode(), 0x82A0);
    EXPECT_EQ(CDbcsChar(-1).GetCode(), 0xFFFF);
}

struct ReadCase {
    std::string bytes;
    unsigned code;
    // GoogleTest finds this by its argument type and shows the bytes as an escaped string in
    // failure messages.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }
};

class DbcsCharRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DbcsCharRead, ReadsOneCharacterByLeadByteRule)
{
    ExactText text(GetParam().bytes);
    EXPECT_EQ(CDbcsChar(text.get()).GetCode(), GetParam().code);
}

// The literals are split before "a" because a hex escape takes in every hex digit that follows it.
// "ab" gives 0x61: only the first character is read.
INSTANTIATE_TEST_SUITE_P(Bytes, DbcsCharRead,
                         ::testing::Values(ReadCase{"", 0}, ReadCase{"a", 0x61}, ReadCase{"ab", 0x61},
                                           ReadCase{"\x82\xA0", 0x82A0},
                                           ReadCase{"\x81\x40", 0x8140},  // lowest lead byte
                                           ReadCase{"\x9F\x7E", 0x9F7E},  // highest lead of the first range
                                           ReadCase{"\xE0\x5C", 0xE05C},  // trail byte is a backslash
                                           ReadCase{"\xFC\xFC", 0xFCFC},  // highest lead byte
                                           ReadCase{"\x80"
                                                    "a",
                                                    0x80},  // 0x80 is not a lead byte
                                           ReadCase{"\xA0"
                                                    "a",
                                                    0xA0},
                                           ReadCase{"\xB1\xB2", 0xB1},  // half-width katakana are single bytes
                                           ReadCase{"\xDF"
                                                    "a",
                                                    0xDF},
                                           ReadCase{"\xFD"
                                                    "a",
                                                    0xFD},
                                           ReadCase{"\xFF"
                                                    "a",
                                                    0xFF},
                                           ReadCase{"\x82", 0x82}));  // lone lead byte: stops at the terminator

TEST(DbcsChar, EqualityComparesCodes)
{
    EXPECT_TRUE(CDbcsChar("\x82\xA0") == CDbcsChar(0x82A0));
    EXPECT_FALSE(CDbcsChar("\x82\xA0") == CDbcsChar(0x82));
    EXPECT_FALSE(CDbcsChar("a") == CDbcsChar("A"));
}

// Empty text gives code 0, so IsCode(0) recognises the end of a text.
TEST(DbcsChar, IsCodeMatchesAsciiCharacters)
{
    EXPECT_TRUE(CDbcsChar("\n").IsCode(10));
    EXPECT_TRUE(CDbcsChar(" ").IsCode(32));
    EXPECT_TRUE(CDbcsChar("\"").IsCode(34));
    EXPECT_FALSE(CDbcsChar("a").IsCode(32));
    EXPECT_TRUE(CDbcsChar("").IsCode(0));
}

TEST(DbcsChar, IsCodeWithHighByteNeverMatchesTextCharacter)
{
    // The argument is sign-extended, so 0x80-0xFF become 0xFF80-0xFFFF, which
    // no character read from text can be.
    for (int byte = 0x80; byte <= 0xFF; byte++) {
        // A lead byte takes its twin as trail byte: 0xFC twice reads as 0xFCFC, while the argument
        // becomes 0xFFFC. 0xFF is no lead byte, so it reads as 0x00FF and misses 0xFFFF.
        char one[2] = {static_cast<char>(byte), 0};
        char two[3] = {static_cast<char>(byte), static_cast<char>(byte), 0};
        EXPECT_FALSE(CDbcsChar(one).IsCode(static_cast<char>(byte))) << std::hex << byte;
        EXPECT_FALSE(CDbcsChar(two).IsCode(static_cast<char>(byte))) << std::hex << byte;
    }
    EXPECT_TRUE(CDbcsChar(0xFF80).IsCode(static_cast<char>(0x80)));
}

TEST(DbcsChar, CopyKeepsCode)
{
    CDbcsChar original("\x95\x5C");
    CDbcsChar copy(original);
    EXPECT_EQ(copy.GetCode(), 0x955C);
    CDbcsChar assigned(0);
    // Starting from 0 shows that the code comes from the assignment.
    assigned = original;
    EXPECT_EQ(assigned.GetCode(), 0x955C);
}

}  // namespace
