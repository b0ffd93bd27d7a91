// What a console program of ours needs from the host beyond the Windows
// calls of winapi.h: its arguments as Windows paths and texts in the ANSI
// code page, and a console that shows UTF-8.
#pragma once

#include <string>

// A command-line argument as text in the ANSI code page (932). Windows hands
// it over so already; Linux arguments are UTF-8.
std::string HostArgumentText(const char* argument);

// A command-line path (absolute or relative to the current folder) as the
// absolute Windows path the host's file calls take.
std::string HostFullPath(const char* argument);

// Makes the console show the UTF-8 that the program writes.
void HostUseUtf8Console();
