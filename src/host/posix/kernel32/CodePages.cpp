// MultiByteToWideChar and WideCharToMultiByte for the code pages the program
// meets: the ANSI code page (932) and UTF-8, with the Windows rules for
// lengths: -1 counts the terminating NUL, a zero output size asks for the
// size needed, and a buffer that is too small is an error.
#include <cstring>
#include <string>

#include "Encoding.h"
#include "Faults.h"
#include "Win32Api.h"

using namespace zev::posix;

namespace {

// Converts text between byte strings and UTF-16 for the two Win32 conversion calls, each of which
// follows the same path. A planned fault may end the call first; then the arguments, the code page
// and the flags are checked, in that order. The whole input is converted into a local string, and
// only then is the caller's size looked at, so a size query and a real conversion give the same
// count. Failures leave through one helper that sets the last error and returns 0. No state is
// kept between calls apart from that error.
constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;
constexpr DWORD kMbComposite = 0x00000002;
constexpr DWORD kMbUseGlyphChars = 0x00000004;
constexpr DWORD kWcErrInvalidChars = 0x00000080;
constexpr DWORD kWcCompositeCheck = 0x00000200;
constexpr DWORD kWcDefaultChar = 0x00000040;
constexpr DWORD kWcNoBestFitChars = 0x00000400;
// What code page 932 gives for bytes that stand for no character.
constexpr char16_t kCp932DefaultUnicodeChar = 0x30FB;

enum class Page { kCp932, kUtf8, kUnsupported };

// CP_ACP is taken as 932 whatever the host's locale is, so the program sees the same ANSI code
// page on each machine.
Page PageOf(UINT codePage)
{
    if (codePage == CP_ACP || codePage == 932)
        return Page::kCp932;
    if (codePage == CP_UTF8)
        return Page::kUtf8;
    return Page::kUnsupported;
}

// Lets a caller set the error and return the API's failure value in one statement.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// UTF-8 to UTF-16; malformed sequences become U+FFFD. False when any did.
bool DecodeUtf8(std::string_view in, std::u16string* out)
{
    bool clean = true;
    // The step is taken inside the loop: a good sequence moves on by its length, a bad one by a
    // single byte, so decoding resumes at the very next byte. A lone E3 81 at the end therefore
    // gives two U+FFFD.
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        size_t n = 0;
        char32_t cp = 0, min = 0;
        if (c < 0x80) {
            n = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        // The length check must come first, since the loop below reads up to n - 1 bytes past i. A
        // lead byte outside the ranges above leaves n at 0 and fails here too.
        bool valid = n > 0 && i + n <= in.size();
        for (size_t k = 1; valid && k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(in[i + k]);
            if ((t & 0xC0) != 0x80)
                valid = false;
            // Each continuation byte adds six bits: E3 81 82 starts as 3, becomes 0xC1, then
            // 0x3042.
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses what the byte patterns alone let through: overlong forms (E0 80 80 gives 0,
        // below 0x800), values past U+10FFFF (F4 90 80 80) and encoded surrogates (ED A0 80 gives
        // 0xD800).
        if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            clean = false;
            out->push_back(0xFFFD);
            ++i;
            continue;
        }
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return clean;
}

// UTF-16 to code page 932, character by character where needed, so that each
// character without a form of its own gets the default character.
bool EncodeCp932(std::u16string_view in, const std::string& defaultChar, std::string* out)
{
    // The whole text is tried at once; only when that fails is the output dropped and rebuilt
    // piece by piece.
    if (Utf16ToCp932(in, out))
        return true;
    out->clear();
    for (size_t i = 0; i < in.size();) {
        size_t n = 1;
        // A surrogate pair is passed on as one piece, so it yields one default character, not two.
        if (in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            n = 2;
        std::string one;
        if (Utf16ToCp932(in.substr(i, n), &one))
            *out += one;
        else
            *out += defaultChar;
        i += n;
    }
    return false;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    uint32_t fault;
    if (TakeFault("MultiByteToWideChar", &fault))
        return Fail(fault);
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);
    const Page page = PageOf(CodePage);
    if (page == Page::kUnsupported)
        return Fail(ERROR_INVALID_PARAMETER);
    // For 932 the composition and glyph flags are accepted but do not change the result.
    const DWORD allowed = page == Page::kUtf8 ? MB_ERR_INVALID_CHARS
                                              : MB_PRECOMPOSED | kMbComposite | kMbUseGlyphChars | MB_ERR_INVALID_CHARS;
    if (dwFlags & ~allowed)
        return Fail(kErrorInvalidFlags);

    // With -1 the NUL is converted like any other character and counted in the result: "AB" gives
    // 3. With an explicit length nothing is added, so the output ends in a NUL only if the input
    // did.
    size_t length = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::string_view in(lpMultiByteStr, length);
    std::u16string wide;
    bool clean;
    if (page == Page::kUtf8) {
        clean = DecodeUtf8(in, &wide);
    } else {
        clean = Cp932ToUtf16(in, &wide);
        for (char16_t& c : wide)
            if (c == 0xFFFD)
                c = kCp932DefaultUnicodeChar;
    }
    if (!clean && (dwFlags & MB_ERR_INVALID_CHARS))
        return Fail(kErrorNoUnicodeTranslation);

    if (cchWideChar == 0)
        return static_cast<int>(wide.size());
    // Checked before the copy, so a buffer that is too small is left untouched.
    if (wide.size() > static_cast<size_t>(cchWideChar))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (!wide.empty())
        memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    uint32_t fault;
    if (TakeFault("WideCharToMultiByte", &fault))
        return Fail(fault);
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr))
        return Fail(ERROR_INVALID_PARAMETER);
    const Page page = PageOf(CodePage);
    if (page == Page::kUnsupported)
        return Fail(ERROR_INVALID_PARAMETER);
    // The two pages differ in which arguments they refuse, so this must follow the page lookup.
    if (page == Page::kUtf8) {
        // UTF-8 has a form for everything: no default character to report.
        if (lpDefaultChar || lpUsedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        if (dwFlags & ~kWcErrInvalidChars)
            return Fail(kErrorInvalidFlags);
    } else if (dwFlags & ~(kWcCompositeCheck | kWcDefaultChar | kWcNoBestFitChars)) {
        return Fail(kErrorInvalidFlags);
    }

    size_t length = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[length])
            ++length;
        ++length;
    } else {
        length = static_cast<size_t>(cchWideChar);
    }
    std::u16string_view in(lpWideCharStr, length);
    std::string bytes;
    if (page == Page::kUtf8) {
        // Without the flag, a failed conversion is not an error and the bytes it produced are
        // used.
        if (!Utf16ToUtf8(in, &bytes) && (dwFlags & kWcErrInvalidChars))
            return Fail(kErrorNoUnicodeTranslation);
    } else {
        size_t defaultLength = 1;
        if (lpDefaultChar && lpDefaultChar[0]) {
            unsigned char lead = static_cast<unsigned char>(lpDefaultChar[0]);
            // A lead byte counts as double only if a second byte follows, so the terminating NUL
            // is never taken in: 0x81 0x45 uses both bytes, 0x81 alone uses one.
            const bool doubleByte =
                ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && lpDefaultChar[1];
            defaultLength = doubleByte ? 2 : 1;
        }
        const std::string defaultChar =
            lpDefaultChar && lpDefaultChar[0] ? std::string(lpDefaultChar, defaultLength) : std::string(1, '?');
        const bool clean = EncodeCp932(in, defaultChar, &bytes);
        // Set before the size checks, so the caller learns it from a size query or a failed call
        // with a short buffer as well.
        if (lpUsedDefaultChar)
            *lpUsedDefaultChar = clean ? FALSE : TRUE;
    }

    if (cbMultiByte == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(cbMultiByte))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (!bytes.empty())
        memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}
