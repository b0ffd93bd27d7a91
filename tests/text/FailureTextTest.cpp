// Failure messages show code page 932 text as UTF-8: what GoogleTest prints
// for two strings that differ, escaped or in a diff, and bytes a test
// streams raw.
#include <gtest/gtest.h>

#include "support/Cp932Failures.h"
#include "support/TestSupport.h"

namespace zevtest {
namespace {

// Calls the helper behind EXPECT_EQ directly, so the caller gets the failure text without a test
// failing. It lives in GoogleTest's internal namespace, so an upgrade of the library may change
// it.
std::string EqualityFailure(const std::string& a, const std::string& b)
{
    return ::testing::internal::CmpHelperEQ("shown", "wanted", a, b).message();
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(FailureText, Cp932InGoogleTestsMessagesReadsAsUtf8)
{
    // The hex digit case: ア is the bytes 83 41 and 41 is the letter A, so GoogleTest prints "\x83"
    // "A1b", closing the literal to keep A out of the escape. The conversion has to join the
    // pieces first.
    struct Case {
        const char* what;
        std::string message;
        std::vector<std::string> shows;
    } const cases[] = {
        {"two short texts",
         EqualityFailure(Sjis("アップデート中です。"), Sjis("終了")),
         {"\"アップデート中です。\"", "\"終了\""}},
        {"escapes split before a hex digit", EqualityFailure(Sjis("ア1b"), "x"), {"\"ア1b\""}},
        {"with line ends, in the diff too",
         EqualityFailure(Sjis("開始\r\nコピー\r\n"), Sjis("開始\r\n削除\r\n")),
         {"\"開始\\r\\nコピー\\r\\n\"", "コピー", "削除"}},
        {"streamed raw", "the box shows:\n" + Sjis("C:\\Apps\\A を作成"), {"the box shows:\nC:\\Apps\\A を作成"}},
        {"half-width katakana", EqualityFailure(Sjis("ｱｯﾌﾟ"), ""), {"\"ｱｯﾌﾟ\""}},
        {"UTF-8 already", EqualityFailure("終了", "x"), {"終了"}},
    };
    for (const Case& c : cases) {
        std::string shown = Cp932AsUtf8(c.message);
        for (const std::string& part : c.shows)
            EXPECT_TRUE(Has(shown, part)) << c.what << ": no " << part << " in\n" << shown;
        // An escape left over from a lead byte such as 83 would show here, even when the wanted
        // parts are present.
        EXPECT_FALSE(Has(shown, "\\x8")) << c.what << ":\n" << shown;
    }
}

TEST(FailureText, BytesThatAreNoTextStayEscaped)
{
    // The explicit length 3 fixes the byte count. FF cannot begin a character in code page 932, so
    // the message must come back unchanged.
    std::string message = EqualityFailure(std::string("\xFF\xFE\x80", 3), "x");
    EXPECT_EQ(Cp932AsUtf8(message), message);
    EXPECT_EQ(Cp932AsUtf8("plain ASCII \"quoted\" \\x41"), "plain ASCII \"quoted\" \\x41");
}

TEST(FailureText, ThisProgramsFailuresPassThroughIt)
{
    EXPECT_TRUE(FailuresShowCp932AsUtf8());
}

}  // namespace
}  // namespace zevtest
