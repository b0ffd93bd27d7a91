// Code page 932 text to UTF-16, as Windows resources store it.
#pragma once

#include <string>

// Converts NUL-terminated code page 932 bytes; ends the program with a message
// when the bytes are not valid code page 932.
std::u16string Cp932ToUtf16(const char* cp932);
