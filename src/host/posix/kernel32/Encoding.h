// Conversions between the logic's code page 932 and the UTF-8 of Linux file
// names and terminals, and UTF-16 for the shell. Used only at the host boundary.
#pragma once

#include <string>
#include <string_view>

namespace zev::posix {

// Code page 932 bytes to UTF-8. Bytes that do not decode become U+FFFD, so a
// display never fails; returns false when anything had to be replaced.
bool Cp932ToUtf8(std::string_view cp932, std::string* utf8);
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to code page 932. Characters without a code page 932 form become '?',
// as the ANSI Windows calls do; returns false when anything had to be replaced.
bool Utf8ToCp932(std::string_view utf8, std::string* cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The length in bytes (1 to 4) of the UTF-8 character at the start of `at`.
// A byte that starts no well-formed character (a stray continuation byte, an
// overlong form, a surrogate, a code past U+10FFFF, a sequence cut short) is
// a character of its own, one byte long, so it never takes its neighbours
// with it. Linux file names need not be valid UTF-8.
size_t Utf8CharLength(const char* at, size_t left);

// UTF-8 text in code page 932 only where it has an exact form: every
// character (as Utf8CharLength splits them) that has no code page 932 form,
// or whose form would be read back as another character (U+00A5 YEN SIGN
// would become the backslash 0x5C, U+301C WAVE DASH the code of U+FF5E),
// becomes one '?'. Returns false when anything had to be replaced.
bool Utf8ToCp932Exact(std::string_view utf8, std::string* cp932);

// One Linux name (a file's or a folder's, not a path) as the ANSI calls show
// it: as Utf8ToCp932Exact, and a backslash, which a Linux name may hold but
// a Windows name never does, is one '?' too. A name so shown therefore never
// leads to another file: '?' is no character of a Windows file name, so the
// name leads nowhere, and no part of it reads as a folder. Returns false when
// anything had to be replaced.
bool Utf8NameToCp932(std::string_view utf8, std::string* cp932);
std::string Utf8NameToCp932(std::string_view utf8);

// Code page 932 to UTF-16 and back (for MultiByteToWideChar and friends).
bool Cp932ToUtf16(std::string_view cp932, std::u16string* utf16);
bool Utf16ToCp932(std::u16string_view utf16, std::string* cp932);
bool Utf16ToUtf8(std::u16string_view utf16, std::string* utf8);

}  // namespace zev::posix
