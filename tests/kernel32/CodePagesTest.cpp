// The Linux host's own choices in MultiByteToWideChar and WideCharToMultiByte,
// and its conversions between code page 932 and UTF-8.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Encoding.h"
#include "host/winapi.h"

namespace {

using zevtest::Sjis;

// The Linux host knows code page 932 (the ANSI code page) and UTF-8 only;
// the documented size and error rules are conformance cases.
TEST(CodePagesTest, OtherCodePagesAreRefused)
{
    WCHAR wide[16];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A character beyond the Basic Multilingual Plane is one character: its
// surrogate pair becomes one default character, not two.
TEST(CodePagesTest, ASurrogatePairBecomesOneDefaultCharacter)
{
    char bytes[32];
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\U0001F600b", 4, bytes, 32, nullptr, &usedDefault), 3);
    EXPECT_EQ(std::string(bytes, 3), "a?b");
    EXPECT_TRUE(usedDefault);
}

TEST(EncodingTest, ConvertsBetweenCodePage932AndUtf8)
{
    using namespace zev::posix;
    const std::string text = "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\\xE8\xA1\xA8.txt ~";  // C:\ソフト\表.txt ~
    std::string cp932, back;
    EXPECT_TRUE(Utf8ToCp932(text, &cp932));
    EXPECT_EQ(cp932, Sjis(text));
    EXPECT_TRUE(Cp932ToUtf8(cp932, &back));
    EXPECT_EQ(back, text);

    // What does not convert is replaced, and said so.
    EXPECT_FALSE(Utf8ToCp932("a\xF0\x9F\x98\x80"
                             "b\xFF",
                             &cp932));
    EXPECT_EQ(cp932, "a?b?");
    EXPECT_FALSE(Cp932ToUtf8("a\x81", &back));
    EXPECT_EQ(back, "a\xEF\xBF\xBD");

    std::u16string wide;
    EXPECT_TRUE(Cp932ToUtf16(Sjis("表"), &wide));
    EXPECT_EQ(wide, u"表");
    EXPECT_TRUE(Utf16ToCp932(u"表", &cp932));
    EXPECT_EQ(cp932, Sjis("表"));
    EXPECT_TRUE(Utf16ToUtf8(u"表\U0001F600", &back));
    EXPECT_EQ(back, "\xE8\xA1\xA8\xF0\x9F\x98\x80");
}

TEST(EncodingTest, EachThreadConvertsOnItsOwn)
{
    const std::string expected = Sjis("アップデートの開始");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (zev::posix::Utf8ToCp932("アップデートの開始") != expected)
                    ++wrong;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
