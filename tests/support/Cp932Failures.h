// Failure messages show code page 932 text as UTF-8. GoogleTest prints the
// bytes of a std::string above 0x7F as \x escapes, and a message streamed
// by a test holds them raw; either way the reader sees no Japanese. Every
// test program of tests/ links the listener that rewrites its messages
// (zev_test_cp932_failures).
#pragma once

#include <string>

namespace zevtest {

// `message` with each quoted string of escapes, and each raw byte sequence,
// that is code page 932 text written as UTF-8. Text that is UTF-8 already,
// or no code page 932 text, stays as it is.
std::string Cp932AsUtf8(const std::string& message);

// Whether this program's failure messages pass through Cp932AsUtf8.
bool FailuresShowCp932AsUtf8();

}  // namespace zevtest
