// Windows paths over a prefix folder, as Wine lays them out: C:\ is
// <prefix>/drive_c, other letters <prefix>/drive_<letter>, Z:\ is the Linux
// root. The prefix is $ZEVUPDATE_PREFIX, or ~/.zevupdate.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zev::posix {

// The prefix folder (read from the environment at every call, so that tests
// can switch prefixes). Creates it and its drive_c on first use.
std::string PrefixDir();

// Windows path (code page 932; '\' or '/' separators; drive-absolute or
// relative to the current directory) to a Linux path (UTF-8). Existing
// components are matched case-insensitively, as Windows does; a component
// that does not exist keeps the spelling given. On failure sets the Win32
// last error (ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME,
// ERROR_FILENAME_EXCED_RANGE for MAX_PATH and longer, ERROR_BAD_NETPATH
// for UNC paths) and returns false.
bool ToLinuxPath(const char* windowsPath, std::string* linuxPath);

// What the lookup of a path saw of its file on the way, so that a call
// need not look again: the file's own status (lstat) when it exists as
// found, or that it is missing from an existing folder. Taken during the
// lookup; `kUnknown` when the lookup did not see the file itself.
struct PathStatus {
    enum Kind { kUnknown, kExists, kMissing };
    Kind kind = kUnknown;
    struct stat file;  // kExists
    bool folderKnown = false;
    struct stat folder;  // when folderKnown: its folder, a plain directory
};
bool ToLinuxPath(const char* windowsPath, std::string* linuxPath, PathStatus* status);

// The same for the target of a copy: a lookup of this very path that has
// just found the name missing (the target's attributes are reset before each
// copy) is taken instead of looking again. Only a copy may: it links its file
// to the name, which fails when a file took the name meanwhile.
bool ToLinuxPathForNewFile(const char* windowsPath, std::string* linuxPath, PathStatus* status);

// The Linux path of a Windows path as it is written, with no look at the
// disk: the path a lookup gives when every component exists as written. For
// opening a file that usually does; when that open fails, look it up.
bool ToLinuxPathAsWritten(const char* windowsPath, std::string* linuxPath);

// Names are matched ignoring case from a listing of each folder kept while
// the folder is unchanged (FolderListings.h, which every call that changes a
// folder tells).

// Linux path (UTF-8, absolute) to its Windows form in code page 932: under a
// drive folder of the prefix it becomes that drive, anything else Z:\...
std::string ToWindowsPath(const std::string& linuxPath);

// The current user's Windows profile folder in the prefix,
// "C:\users\<name>", and the Start-menu Programs folder inside it.
std::string ProfileDirWindows();
std::string ProgramsDirWindows();

}  // namespace zev::posix
