// Process services of the Linux host beyond the Win32 calls.
#pragma once

#include <string>

namespace zev::posix {

// Makes GetModuleFileNameA report this Linux path as the running program,
// so that tests can place "the program" in a folder of their prefix. An
// empty path restores the real one.
void OverrideExecutablePath(const std::string& linuxPath);

}  // namespace zev::posix
