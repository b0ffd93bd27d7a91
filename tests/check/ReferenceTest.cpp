// The script reference (docs/update-script.md) and the checker cannot
// disagree: its table of codes is the checker's own, and its table of
// keywords names each keyword's arguments as the reader's table does.
#include <gtest/gtest.h>

#include <string>

#include "check/Codes.h"
#include "plan/ScriptCommand.h"
#include "support/TestSupport.h"

namespace {

const char kBegin[] = "<!-- codes: zevcheck --list-codes -->\n";
const char kEnd[] = "<!-- end of codes -->\n";

std::string Reference()
{
    return zevtest::ReadFile(std::string(ZEV_SOURCE_DIR) + "/docs/update-script.md");
}

TEST(ScriptReference, HoldsTheTableOfCodes)
{
    std::string doc = Reference();
    size_t begin = doc.find(kBegin);
    size_t end = doc.find(kEnd);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    begin += sizeof kBegin - 1;
    ASSERT_LT(begin, end);
    EXPECT_EQ(doc.substr(begin, end - begin), CodesMarkdownTable())
        << "docs/update-script.md is out of date: put the output of zevcheck --list-codes between its markers";
}

TEST(ScriptReference, NamesEveryKeywordsArguments)
{
    std::string doc = Reference();
    for (const ScriptKeyword& keyword : kScriptKeywords) {
        std::string row = "| `" + std::string(keyword.m_name) + "` |";
        for (int k = 0; k < 3; k++)
            row += " " + std::string(k < keyword.m_slotsRead ? keyword.m_slotNames[k] : "—") + " |";
        EXPECT_NE(doc.find("\n" + row + " "), std::string::npos) << "no row " << row;
    }
}

// Every code has all its texts, and codes are unique.
TEST(ScriptReference, EveryCodeIsExplained)
{
    for (int i = 0; i < kFindingCodeCount; i++) {
        const FindingCode& code = kFindingCodes[i];
        EXPECT_EQ(FindFindingCode(code.m_id), &code) << code.m_id << " twice";
        for (const char* text : {code.m_severities, code.m_meaning, code.m_why, code.m_wrong, code.m_right})
            EXPECT_GT(std::string(text).size(), 1u) << code.m_id;
    }
}

}  // namespace
