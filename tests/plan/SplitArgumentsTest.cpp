#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/SplitArguments.h"
#include "support/TestSupport.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;  // every slot, empty ones included
};

class SplitArgumentsTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTable, GivesPiecesAndSlots)
{
    const SplitCase& c = GetParam();
    int slots = 0;
    auto args = SplitArguments(CDbcsString(c.text.c_str()), &slots);
    ASSERT_EQ(slots, static_cast<int>(c.pieces.size())) << c.text;
    for (int i = 0; i < slots; i++)
        EXPECT_EQ(std::string(args[i].GetBuffer()), c.pieces[i]) << c.text << " slot " << i;
}

INSTANTIATE_TEST_SUITE_P(Rules, SplitArgumentsTable,
                         ::testing::Values(SplitCase{"a b c", {"a", "b", "c"}}, SplitCase{"a  b", {"a", "b", ""}},
                                           SplitCase{"\"x\" \"\" \"y z\"", {"x", "", "y z"}},
                                           SplitCase{"a\"b c\"d", {"a\"b c\"d"}}, SplitCase{"\"abc def", {"abc def"}},
                                           SplitCase{"abc \"", {"abc", ""}}, SplitCase{"\"\"", {""}},
                                           SplitCase{"\"a\"b\"", {"a\"b"}}, SplitCase{"", {""}},
                                           SplitCase{" a", {"a", ""}}, SplitCase{"a ", {"a", ""}},
                                           SplitCase{"a\tb", {"a\tb"}}));

// Double-byte characters are single characters: a trail byte never acts as a
// quote or a space, and a piece keeps both bytes of every character.
TEST(SplitArguments, KeepsDoubleByteCharactersWhole)
{
    std::string so = zevtest::Sjis("ソ");  // 0x83 0x5C
    std::string name = zevtest::Sjis("写真ツール");
    std::string text = "\"" + name + "\" dir" + so + "\\" + so + ".exe";
    int slots = 0;
    auto args = SplitArguments(CDbcsString(text.c_str()), &slots);
    ASSERT_EQ(slots, 2);
    EXPECT_EQ(std::string(args[0].GetBuffer()), name);
    EXPECT_EQ(std::string(args[1].GetBuffer()), "dir" + so + "\\" + so + ".exe");
}

}  // namespace
