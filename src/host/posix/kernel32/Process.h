// Process services of the Linux host beyond the Win32 calls.
#pragma once

#include <string>

namespace zev::posix {

// Makes GetModuleFileNameA report this Linux path as the running program,
// so that tests can place "the program" in a folder of their prefix. An
// empty path restores the real one.
void OverrideExecutablePath(const std::string& linuxPath);

// Runs `flush` in ExitProcess, before the process ends without its
// destructors: for what on Windows would be stored already (the registry's
// pending keys). Each function is run once however often it is registered.
void FlushAtExitProcess(void (*flush)());

}  // namespace zev::posix
