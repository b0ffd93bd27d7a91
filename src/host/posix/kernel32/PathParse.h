// Windows path parsing shared by the file services: a path becomes a drive
// letter and its components (UTF-8), with "." and ".." already resolved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Paths.h"

namespace zev::posix {

struct WindowsLocation {
    char drive = 'c';                     // lower case; 'z' is the Linux root
    std::vector<std::string> components;  // UTF-8, none empty, none "." or ".."
};

// Parses a Windows path given in UTF-8 (already converted from code page
// 932). Relative paths are taken from the current directory. With
// `wildcardsInLast`, '*' and '?' may appear in the last component (a search
// pattern). On failure sets the last error and returns false.
bool ParseWindowsPath(std::string_view utf8, bool wildcardsInLast, WindowsLocation* out);

// The Linux path of a location: the drive's folder, then each component
// matched case-insensitively against what exists; a component that does not
// exist keeps its spelling. Fails with ERROR_PATH_NOT_FOUND for a drive that
// has no folder.
bool LocationToLinux(const WindowsLocation& location, std::string* linuxPath);
// The same, with what the lookup saw of the file on the way (Paths.h).
bool LocationToLinux(const WindowsLocation& location, std::string* linuxPath, PathStatus* status);

// The Linux path of a location as it is written, with no look at the disk.
std::string LocationAsWritten(const WindowsLocation& location);

// Converts a code page 932 path to UTF-8 and checks its length, as the ANSI
// calls do. On failure sets the last error and returns false.
bool WindowsPathToUtf8(const char* cp932, std::string* utf8);

// True for the separators of a Windows path.
inline bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace zev::posix
