// MultiByteToWideChar and WideCharToMultiByte with the Windows size rules,
// and the host's own conversions between code page 932 and UTF-8.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Encoding.h"
#include "host/winapi.h"

namespace {

using zevtest::Sjis;

// Checks text conversion at two levels. The Win32 calls report through a returned count and the
// thread's last error, while the zev::posix helpers fill a string and return whether everything
// converted. CP_ACP is expected to act as code page 932. The tests share no state, and each clears
// the last error before the failing call whose code it reads.
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

TEST(CodePagesTest, MultiByteToWideCharSizes) {
    const std::string link = Sjis("C:\\ソフト\\a.lnk");
    // Twelve UTF-16 units against fifteen bytes in link, since the three katakana take two bytes
    // each. The NUL makes 13.
    const std::u16string expected = u"C:\\ソフト\\a.lnk";
    // -1 counts the terminating NUL; a zero size asks for the size needed.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, nullptr, 0), 13);
    WCHAR wide[260];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, 260), 13);
    EXPECT_EQ(std::u16string(wide), expected);
    // An explicit length converts just those bytes, with no NUL added.
    wide[12] = u'#';
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, link.c_str(), static_cast<int>(link.size()), wide, 260), 12);
    EXPECT_EQ(std::u16string(wide, 12), expected);
    // The mark planted over the earlier NUL survives, so the call wrote units 0 to 11 and stopped.
    EXPECT_EQ(wide[12], u'#');
    // One short: nothing is returned.
    SetLastError(0);
    // Twelve units would hold the text itself, but -1 also asks for the NUL, so 13 are needed.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, 12), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE6\x97\xA5\xE6\x9C\xAC", -1, wide, 260), 3);  // 日本
    EXPECT_EQ(std::u16string(wide), u"日本");
}

TEST(CodePagesTest, MultiByteToWideCharRefusals) {
    WCHAR wide[16];
    struct Case {
        UINT codePage;
        DWORD flags;
        const char* text;
        int length;
        DWORD error;
    };
    const Case cases[] = {
        {CP_ACP, 0, "abc", 0, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, nullptr, -1, ERROR_INVALID_PARAMETER},
        {1252, 0, "abc", -1, ERROR_INVALID_PARAMETER},
        {CP_ACP, MB_ERR_INVALID_CHARS, "a\x81", 2, kErrorNoUnicodeTranslation},  // lead byte without trail
        {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, kErrorNoUnicodeTranslation},
        {CP_UTF8, MB_PRECOMPOSED, "abc", -1, 1004},  // ERROR_INVALID_FLAGS
    };
    for (const Case& c : cases) {
        SetLastError(0);
        // Sixteen units are ample for each row, so a zero result cannot come from a short buffer.
        EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.text, c.length, wide, 16), 0) << c.codePage;
        EXPECT_EQ(GetLastError(), c.error) << c.codePage << " " << (c.text ? c.text : "(null)");
    }
    // Without the flag a bad byte becomes a substitute.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x81", 2, wide, 16), 2);
    EXPECT_EQ(wide[0], u'a');
    // The Win32 call substitutes U+30FB here; Cp932ToUtf8 is expected to give U+FFFD for the same
    // two bytes.
    EXPECT_EQ(wide[1], u'\u30FB');
}

TEST(CodePagesTest, WideCharToMultiByteSizesAndDefaults) {
    char bytes[32];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ソフト", -1, nullptr, 0, nullptr, nullptr), 7);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ソフト", -1, bytes, 32, nullptr, nullptr), 7);
    EXPECT_EQ(std::string(bytes), Sjis("ソフト"));
    SetLastError(0);
    // Six bytes fit the three double-byte characters but not the NUL, which makes seven.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ソフト", -1, bytes, 6, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    BOOL usedDefault = FALSE;
    // The length of 4 counts UTF-16 units: a, two surrogates and b. The pair is replaced as one
    // character, which gives three bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\U0001F600b", 4, bytes, 32, nullptr, &usedDefault), 3);
    EXPECT_EQ(std::string(bytes, 3), "a?b");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u00E9", 2, bytes, 32, "*", &usedDefault), 2);
    EXPECT_EQ(std::string(bytes, 2), "a*");
    // usedDefault still holds TRUE from the substitutions above, so the call itself has to write
    // FALSE.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, bytes, 32, nullptr, &usedDefault), 2);
    EXPECT_FALSE(usedDefault);

    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"日本", -1, bytes, 32, nullptr, nullptr), 7);
    EXPECT_STREQ(bytes, "\xE6\x97\xA5\xE6\x9C\xAC");
    SetLastError(0);
    // The text is plain and the buffer ample; the non-null usedDefault pointer is what CP_UTF8
    // refuses.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab", 2, bytes, 32, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(EncodingTest, ConvertsBetweenCodePage932AndUtf8) {
    using namespace zev::posix;
    // In code page 932 the second byte of both ソ and 表 is 0x5C, the same as a backslash, so a
    // conversion working byte by byte would damage this path.
    const std::string text = "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\\xE8\xA1\xA8.txt ~";  // C:\ソフト\表.txt ~
    std::string cp932, back;
    EXPECT_TRUE(Utf8ToCp932(text, &cp932));
    EXPECT_EQ(cp932, Sjis(text));
    EXPECT_TRUE(Cp932ToUtf8(cp932, &back));
    EXPECT_EQ(back, text);

    // What does not convert is replaced, and said so.
    EXPECT_FALSE(Utf8ToCp932("a\xF0\x9F\x98\x80" "b\xFF", &cp932));
    // The four-byte emoji becomes one '?' and the stray 0xFF another. The output is filled even
    // though the result is false, and it replaces the path held before.
    EXPECT_EQ(cp932, "a?b?");
    EXPECT_FALSE(Cp932ToUtf8("a\x81", &back));
    EXPECT_EQ(back, "a\xEF\xBF\xBD");

    std::u16string wide;
    EXPECT_TRUE(Cp932ToUtf16(Sjis("表"), &wide));
    EXPECT_EQ(wide, u"表");
    EXPECT_TRUE(Utf16ToCp932(u"表", &cp932));
    EXPECT_EQ(cp932, Sjis("表"));
    EXPECT_TRUE(Utf16ToUtf8(u"表\U0001F600", &back));
    // The surrogate pair must join into one four-byte sequence, not two of three bytes.
    EXPECT_EQ(back, "\xE8\xA1\xA8\xF0\x9F\x98\x80");
}

TEST(EncodingTest, EachThreadConvertsOnItsOwn) {
    const std::string expected = Sjis("アップデートの開始");
    std::vector<std::thread> threads;
    // The threads only count mismatches, and the main thread does the one check on the total of
    // 2000 conversions.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (zev::posix::Utf8ToCp932("アップデートの開始") != expected) ++wrong;
        });
    }
    // The lambdas hold references to expected and wrong, so the threads must end before the count
    // is read and the locals go away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
