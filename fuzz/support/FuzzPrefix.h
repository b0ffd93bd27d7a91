// What the fuzz targets share: a private prefix for the Linux host, made once
// per process and removed when it ends, and a check that stops the run with
// a message (libFuzzer then keeps the input as a crash).
#pragma once

#include <string>
#include <string_view>

namespace zevfuzz {

// The prefix folder ($ZEVUPDATE_PREFIX), created on the first call.
const std::string& Prefix();
// <prefix>/drive_c/<below>.
std::string DriveC(const std::string& below);

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// Code page 932 bytes to UTF-16 by iconv, independently of the host's own
// conversion; false when the bytes do not all decode.
bool IconvCp932ToUtf16(std::string_view cp932, std::u16string* utf16);

// Prints the message and the value, then aborts.
[[noreturn]] void Fail(const char* what, std::string_view detail = {});
inline void Check(bool ok, const char* what, std::string_view detail = {})
{
    if (!ok)
        Fail(what, detail);
}

}  // namespace zevfuzz
