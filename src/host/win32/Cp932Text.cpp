/*
 * Converts between code page 932 and UTF-16 and refuses whatever would not survive the round trip.
 * Text going to code page 932 is first tried whole and read back through Cp932ToWide; only if that
 * fails is it taken character by character, with '?' for each one that fails. The remaining
 * functions put converted text into the fixed-size fields and buffers of ANSI calls.
 */
#include "Cp932Text.h"

#include "host/FoundName.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace zev::win32 {

namespace {

const UINT kCodePage = 932;

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// True when `bytes` read back as exactly these UTF-16 units.
bool ReadsBackAs(const std::string& bytes, const wchar_t* wide, int units)
{
    std::wstring back;
    // The lengths are compared first, so wmemcmp never reads past `units`.
    return Cp932ToWide(bytes.data(), bytes.size(), &back) && back.size() == static_cast<size_t>(units) &&
           std::wmemcmp(back.data(), wide, back.size()) == 0;
}

// Converts the units whole; true only when the result is exact.
bool ConvertExactly(const wchar_t* wide, int units, std::string* out)
{
    BOOL usedDefault = FALSE;
    // This call only measures, but it already reports a character that would need the default one.
    int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, units, NULL, 0, NULL, &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    out->assign(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, units, &(*out)[0], n, NULL, &usedDefault) != n ||
        usedDefault)
        return false;
    // The flags alone don't prove exactness: a character can convert without the default and still
    // read back as another.
    return ReadsBackAs(*out, wide, units);
}

}  // namespace

bool Cp932ToWide(const char* cp932, size_t bytes, std::wstring* wide)
{
    wide->clear();
    if (bytes == 0)
        return true;
    // The Windows call takes its length as an int, so a larger count would be cut by the cast.
    if (bytes > INT_MAX) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    const int size = static_cast<int>(bytes);
    int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp932, size, NULL, 0);
    if (n <= 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    wide->assign(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp932, size, &(*wide)[0], n) != n) {
        wide->clear();
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    return true;
}

bool Cp932ToWide(const char* cp932, std::wstring* wide)
{
    // The NUL is not counted, so the result holds the text alone; `cp932` must not be null.
    return Cp932ToWide(cp932, std::strlen(cp932), wide);
}

bool WideToCp932(const wchar_t* wide, size_t units, std::string* cp932)
{
    cp932->clear();
    if (units == 0)
        return true;
    // Most texts convert whole; that proves every character, since the
    // conversions go character by character.
    if (units <= INT_MAX && ConvertExactly(wide, static_cast<int>(units), cp932))
        return true;
    // The failed attempt may have left its bytes here.
    cp932->clear();
    std::string one;
    for (size_t i = 0; i < units;) {
        // A surrogate pair is tried as one and costs one '?'; a lone surrogate is a character by
        // itself. "A", e-acute, "B" becomes "A?B".
        const int n = IsHighSurrogate(wide[i]) && i + 1 < units && IsLowSurrogate(wide[i + 1]) ? 2 : 1;
        if (wide[i] < 0x80)
            cp932->push_back(static_cast<char>(wide[i]));
        else if (ConvertExactly(wide + i, n, &one))
            cp932->append(one);
        else
            cp932->push_back('?');
        i += static_cast<size_t>(n);
    }
    return false;
}

bool WideToCp932(const wchar_t* wide, std::string* cp932)
{
    return WideToCp932(wide, std::wcslen(wide), cp932);
}

void ToFindDataA(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* found)
{
    // Zeroing also leaves the short name empty when it is not copied below.
    std::memset(found, 0, sizeof *found);
    found->dwFileAttributes = wide.dwFileAttributes;
    found->ftCreationTime = wide.ftCreationTime;
    found->ftLastAccessTime = wide.ftLastAccessTime;
    found->ftLastWriteTime = wide.ftLastWriteTime;
    found->nFileSizeHigh = wide.nFileSizeHigh;
    found->nFileSizeLow = wide.nFileSizeLow;
    found->dwReserved0 = wide.dwReserved0;
    found->dwReserved1 = wide.dwReserved1;
    std::string name;
    WideToCp932(wide.cFileName, &name);
    // The copy below takes the NUL too, so it relies on the name being cut to less than the
    // field's size.
    zev::host::FitFoundName(&name, sizeof found->cFileName);
    std::memcpy(found->cFileName, name.c_str(), name.size() + 1);
    std::string shortName;
    if (WideToCp932(wide.cAlternateFileName, &shortName) && shortName.size() < sizeof found->cAlternateFileName)
        std::memcpy(found->cAlternateFileName, shortName.c_str(), shortName.size() + 1);
}

bool CopyOut(const std::string& text, char* buffer, size_t size)
{
    // Strictly less, to leave room for the NUL: three bytes of text need a buffer of four.
    if (text.size() < size) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    }
    if (size > 0)
        buffer[0] = '\0';
    return false;
}

}  // namespace zev::win32
