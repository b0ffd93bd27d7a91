#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/SplitArguments.h"
#include "support/TestSupport.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;  // every slot, empty ones included
    std::vector<int> starts;          // the byte where each piece begins
};

class SplitArgumentsTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTable, GivesPiecesSlotsAndWherePiecesBegin)
{
    const SplitCase& c = GetParam();
    int slots = 0;
    std::vector<int> starts = {-1};
    auto args = SplitArguments(CDbcsString(c.text.c_str()), &slots, &starts);
    ASSERT_EQ(slots, static_cast<int>(c.pieces.size())) << c.text;
    for (int i = 0; i < slots; i++)
        EXPECT_EQ(std::string(args[i].GetBuffer()), c.pieces[i]) << c.text << " slot " << i;
    EXPECT_EQ(starts, c.starts) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitArgumentsTable,
    ::testing::Values(SplitCase{"a b c", {"a", "b", "c"}, {0, 2, 4}}, SplitCase{"a  b", {"a", "b", ""}, {0, 3}},
                      SplitCase{"\"x\" \"\" \"y z\"", {"x", "", "y z"}, {0, 4, 7}},
                      SplitCase{"a\"b c\"d", {"a\"b c\"d"}, {0}}, SplitCase{"\"abc def", {"abc def"}, {0}},
                      SplitCase{"abc \"", {"abc", ""}, {0, 4}}, SplitCase{"\"\"", {""}, {0}},
                      SplitCase{"\"a\"b\"", {"a\"b"}, {0}}, SplitCase{"", {""}, {}}, SplitCase{" a", {"a", ""}, {1}},
                      SplitCase{"a ", {"a", ""}, {0}}, SplitCase{"a\tb", {"a\tb"}, {0}}));

// Double-byte characters are single characters: a trail byte never acts as a
// quote or a space, and a piece keeps both bytes of every character.
TEST(SplitArguments, KeepsDoubleByteCharactersWhole)
{
    std::string so = zevtest::Sjis("ソ");  // 0x83 0x5C
    std::string name = zevtest::Sjis("写真ツール");
    std::string text = "\"" + name + "\" dir" + so + "\\" + so + ".exe";
    int slots = 0;
    std::vector<int> starts;
    auto args = SplitArguments(CDbcsString(text.c_str()), &slots, &starts);
    ASSERT_EQ(slots, 2);
    EXPECT_EQ(std::string(args[0].GetBuffer()), name);
    EXPECT_EQ(std::string(args[1].GetBuffer()), "dir" + so + "\\" + so + ".exe");
    // In bytes, not characters: the checker's columns are bytes.
    EXPECT_EQ(starts, (std::vector<int>{0, static_cast<int>(name.size()) + 3}));

    // A lead byte takes a quote after it for its second byte: that quote
    // neither closes the quotes nor is stripped from the end.
    for (const char* quoteAsSecondByte : {"\"a\x83\" b", "\"a\x83\""}) {
        args = SplitArguments(CDbcsString(quoteAsSecondByte), &slots);
        ASSERT_EQ(slots, 1) << quoteAsSecondByte;
        EXPECT_EQ(std::string(args[0].GetBuffer()), quoteAsSecondByte + 1);
    }
}

}  // namespace
