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

// Code page 932 to UTF-16 and back (for MultiByteToWideChar and friends).
bool Cp932ToUtf16(std::string_view cp932, std::u16string* utf16);
bool Utf16ToCp932(std::u16string_view utf16, std::string* cp932);
bool Utf16ToUtf8(std::u16string_view utf16, std::string* utf8);

}  // namespace zev::posix
