// MultiByteToWideChar / WideCharToMultiByte on code page 932 (the ANSI code
// page of a Japanese Windows) and UTF-8, as their pages on
// learn.microsoft.com (stringapiset.h) describe them: -1 counts the NUL, an
// output size of 0 asks for the size needed, a short buffer fails with
// ERROR_INSUFFICIENT_BUFFER, MB_ERR_INVALID_CHARS fails on an invalid
// sequence with ERROR_NO_UNICODE_TRANSLATION, and characters without a form
// in the code page become its default character.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

constexpr DWORD kErrorNoUnicodeTranslation = 1113;
using Wide = std::basic_string<WCHAR>;

Wide W(std::initializer_list<unsigned> units)
{
    Wide w;
    for (unsigned u : units)
        w.push_back(static_cast<WCHAR>(u));
    return w;
}

std::vector<unsigned> Units(const Wide& w)
{
    return std::vector<unsigned>(w.begin(), w.end());
}

// Converts all of `bytes` (no NUL), or returns the error in *error.
Wide ToWide(UINT codePage, DWORD flags, const std::string& bytes, DWORD* error = nullptr)
{
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (error)
        *error = n == 0 ? GetLastError() : 0;
    if (n == 0)
        return Wide();
    Wide out(static_cast<size_t>(n), 0);
    int m = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    EXPECT_EQ(m, n) << "the size asked for and the size written differ";
    return out;
}

std::string ToBytes(UINT codePage, const Wide& wide, const char* defaultChar = nullptr, BOOL* usedDefault = nullptr)
{
    int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, defaultChar,
                                usedDefault);
    if (n == 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    int m = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, defaultChar,
                                usedDefault);
    EXPECT_EQ(m, n);
    return out;
}

// Code page 932 as Windows maps it: the NEC and IBM extensions, the
// fullwidth forms where JIS has other characters, 0x5C as the backslash.
struct MapCase {
    const char* label;
    std::string bytes;
    Wide wide;
};

TEST(CodePage932, MapsBothWays)
{
    const MapCase cases[] = {
        {"ASCII and hiragana", "A\x82\xa0", W({0x41, 0x3042})},
        {"half-width katakana", "\xb1\xdf", W({0xFF71, 0xFF9F})},
        {"backslash stays a backslash", "\\", W({0x5C})},
        {"trail byte 0x5C", "\x83\x5c", W({0x30BD})},
        {"fullwidth reverse solidus", "\x81\x5f", W({0xFF3C})},
        {"wave dash as fullwidth tilde", "\x81\x60", W({0xFF5E})},
        {"minus as fullwidth hyphen-minus", "\x81\x7c", W({0xFF0D})},
        {"NEC circled digit", "\x87\x40", W({0x2460})},
        {"IBM extension", "\xfa\x40", W({0x2170})},
        {"kanji", "\x8a\xbf\x8e\x9a", W({0x6F22, 0x5B57})},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Units(ToWide(932, 0, c.bytes)), Units(c.wide));
        EXPECT_EQ(Units(ToWide(CP_ACP, 0, c.bytes)), Units(c.wide)) << "the ANSI code page is 932";
        EXPECT_EQ(ToBytes(932, c.wide), c.bytes);
    }
}

// MB_ERR_INVALID_CHARS: "Fail if an invalid input character is encountered"
// (ERROR_NO_UNICODE_TRANSLATION). Without it, a double-byte code that code
// page 932 leaves unassigned becomes its default Unicode character, U+30FB.
TEST(CodePage932, InvalidSequences)
{
    DWORD error = 0;
    for (const std::string& bad : {std::string("a\x82"), std::string("\x85\x40"), std::string("\xeb\x40")}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_TRUE(ToWide(932, MB_ERR_INVALID_CHARS, bad, &error).empty());
        EXPECT_EQ(error, kErrorNoUnicodeTranslation);
    }
    // The unassigned pair is one character; a lead byte cut off at the end is one too.
    EXPECT_EQ(Units(ToWide(932, 0, "\x85\x40x", &error)), Units(W({0x30FB, 'x'})));
    EXPECT_EQ(Units(ToWide(932, 0, "a\x82", &error)), Units(W({'a', 0x30FB})));
}

// lpUsedDefaultChar: set when a character had no form in the code page and
// the default character (the code page's own, or lpDefaultChar) took its place.
TEST(CodePage932, UnmappableCharactersBecomeTheDefault)
{
    BOOL used = FALSE;
    EXPECT_EQ(ToBytes(932, W({0x3042}), nullptr, &used), "\x82\xa0");
    EXPECT_FALSE(used);
    used = FALSE;
    EXPECT_EQ(ToBytes(932, W({'a', 0xAC00, 'b'}), nullptr, &used), "a?b");
    EXPECT_TRUE(used);
    used = FALSE;
    EXPECT_EQ(ToBytes(932, W({0xAC00}), "*", &used), "*");
    EXPECT_TRUE(used);
}

TEST(CodePage932, LengthsAndShortBuffers)
{
    const char text[] = "\x82\xa0\x82\xa2";  // two characters and the NUL
    // -1: the NUL is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, nullptr, 0), 3);
    WCHAR wide[8];
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, wide, 8), 3);
    EXPECT_EQ(wide[2], 0);
    // Too small: nothing usable, ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // cbMultiByte 0 is invalid.
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 0, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr), 5);
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, bytes, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(bytes, text);
    // A double-byte character is never split: 3 bytes do not hold two.
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, 2, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// An explicit length converts just those bytes and adds no NUL. A null
// input is ERROR_INVALID_PARAMETER; for UTF-8 "dwFlags must be set to either
// 0 or MB_ERR_INVALID_CHARS. Otherwise, the function fails with
// ERROR_INVALID_FLAGS."
TEST(CodePages, ExplicitLengthsAndRefusedArguments)
{
    const char text[] = "a\x82\xa0";
    WCHAR wide[8];
    for (WCHAR& w : wide)
        w = u'#';
    EXPECT_DOCUMENTED(MultiByteToWideChar(932, 0, text, 3, wide, 8), 2);
    EXPECT_DOCUMENTED(static_cast<unsigned>(wide[1]), 0x3042u);
    EXPECT_DOCUMENTED(static_cast<unsigned>(wide[2]), static_cast<unsigned>(u'#'));

    struct Case {
        const char* label;
        UINT codePage;
        DWORD flags;
        const char* bytes;
        DWORD error;
        Difference known;
    } const cases[] = {
        {"no input", 932, 0, nullptr, ERROR_INVALID_PARAMETER, Difference::None},
        {"UTF-8 with MB_PRECOMPOSED", CP_UTF8, MB_PRECOMPOSED, "abc", 1004 /* ERROR_INVALID_FLAGS */,
         Difference::WineUtf8AcceptsOtherFlags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLastError(0);
        int n = MultiByteToWideChar(c.codePage, c.flags, c.bytes, -1, wide, 8);
        DWORD error = GetLastError();
        EXPECT_DOCUMENTED_OR_KNOWN(n, 0, c.known);
        EXPECT_DOCUMENTED_OR_KNOWN(error, c.error, c.known);
    }
}

// UTF-8: "Starting with Windows Vista, the function does not drop illegal
// code points if the application does not set this flag, but instead
// replaces illegal sequences with U+FFFD". lpDefaultChar and
// lpUsedDefaultChar must be NULL for CP_UTF8 (ERROR_INVALID_PARAMETER).
TEST(CodePageUtf8, ConvertsAndReportsInvalidBytes)
{
    EXPECT_EQ(Units(ToWide(CP_UTF8, 0, "\xe3\x81\x82z")), Units(W({0x3042, 'z'})));
    EXPECT_EQ(Units(ToWide(CP_UTF8, 0, "a\xffz")), Units(W({'a', 0xFFFD, 'z'})));
    DWORD error = 0;
    // A byte that starts nothing, and a sequence cut off at the end.
    for (const char* bad : {"a\xffz", "a\xc3"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_TRUE(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, bad, &error).empty());
        EXPECT_EQ(error, kErrorNoUnicodeTranslation);
    }

    EXPECT_EQ(ToBytes(CP_UTF8, W({0x3042})), "\xe3\x81\x82");
    BOOL used = FALSE;
    const Wide a = W({'a'});
    char out[4];
    SetLastError(0);
    int n = WideCharToMultiByte(CP_UTF8, 0, a.data(), 1, out, sizeof out, nullptr, &used);
    error = GetLastError();
    EXPECT_DOCUMENTED_OR_KNOWN(n, 0, Difference::WineUtf8AcceptsUsedDefaultChar);
    EXPECT_DOCUMENTED_OR_KNOWN(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER),
                               Difference::WineUtf8AcceptsUsedDefaultChar);
}

}  // namespace
}  // namespace conformance
