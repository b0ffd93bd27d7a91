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

// Whether an existing path is a plain file: not a folder, and not a device,
// pipe or socket, which would never end or never answer when read.
bool HostIsPlainFile(const std::string& windowsPath);

// Makes the console show the UTF-8 that the program writes.
void HostUseUtf8Console();

// Whether standard output is a terminal that shows colour escapes; on Windows
// this also switches the console to read them.
bool HostStdoutIsColourTerminal();

// A new empty file in the temporary folder, as a Windows path, for a copy of
// standard input; empty when none can be made. The caller deletes it.
std::string HostNewTempFile();

// A command-line path (absolute or relative to the current folder) as the
// system itself writes it, absolute and in UTF-8: what a file: URI of it is
// made from (/home/a/x on Linux, C:\a\x on Windows). Dots are resolved by
// the text alone, links are not followed.
std::string HostSystemPathUtf8(const char* argument);
