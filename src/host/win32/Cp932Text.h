// Text between the logic's code page 932 bytes and the UTF-16 of the wide
// Windows calls. Code page 932 is named at every conversion, so that nothing
// depends on the system's ANSI code page, and no conversion uses best fit:
// a name the system hands over either has an exact code page 932 form or is
// shown so that it leads nowhere.
#pragma once

#include <windows.h>

#include <string>

namespace zev::win32 {

// Code page 932 bytes to UTF-16. False, with ERROR_NO_UNICODE_TRANSLATION as
// the last error, for bytes that are no code page 932 text.
bool Cp932ToWide(const char* cp932, size_t bytes, std::wstring* wide);
bool Cp932ToWide(const char* cp932, std::wstring* wide);

// UTF-16 to code page 932, exactly: every character (a surrogate pair is one)
// that has no code page 932 form, or whose form would be read back as
// another character (U+00A5 YEN SIGN as the backslash, e-acute as e), is one
// '?'. '?' is no character of a Windows name, so a name so shown leads
// nowhere. Returns false when anything had to be replaced.
bool WideToCp932(const wchar_t* wide, size_t units, std::string* cp932);
bool WideToCp932(const wchar_t* wide, std::string* cp932);

// A text argument of an ANSI call in its wide form; null stays null.
class WideArg {
public:
    explicit WideArg(const char* cp932) : null_(cp932 == NULL), ok_(null_ || Cp932ToWide(cp932, &wide_)) {}
    bool ok() const { return ok_; }
    const wchar_t* get() const { return null_ ? NULL : wide_.c_str(); }

private:
    std::wstring wide_;
    bool null_;
    bool ok_;
};

// A found entry as the ANSI calls show it: the name as WideToCp932 gives it,
// cut to fit (host/FoundName.h); the short name only when it is exact.
void ToFindDataA(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* found);

// Copies `text` into an ANSI call's buffer of `size` bytes. False (and an
// empty buffer when it has room for one) when it does not fit whole.
bool CopyOut(const std::string& text, char* buffer, size_t size);

}  // namespace zev::win32
