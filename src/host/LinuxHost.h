// What the Linux tools for update authors (zevgen, zevtry) ask of the Linux
// host beyond the Win32 subset of winapi.h: the conversions between the
// logic's code page 932 and the UTF-8 of Linux, and the prefix the dry run
// sets up (its folders, its registry hive, the program it pretends to run).
// Each is the host's own service of the same name (host/posix).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zev::host {

// Code page 932 to UTF-8: bytes that do not decode become U+FFFD; false when
// anything had to be replaced.
bool Cp932ToUtf8(std::string_view cp932, std::string* utf8);
std::string Cp932ToUtf8(std::string_view cp932);
// UTF-8 to code page 932: characters without a form in it become '?'; false
// when anything had to be replaced.
bool Utf8ToCp932(std::string_view utf8, std::string* cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The Linux path of a Windows path in the prefix ($ZEVUPDATE_PREFIX).
bool ToLinuxPath(const char* windowsPath, std::string* linuxPath);
// The Start menu's Programs folder, as a Windows path.
std::string ProgramsDirWindows();
// Makes GetModuleFileNameA report this Linux path as the running program; an
// empty path restores the real one.
void OverrideExecutablePath(const std::string& linuxPath);

// Sets the REG_SZ `valueName` of HKEY_CURRENT_USER\`key` (both UTF-8; the
// key is made) to `text` (UTF-8) as a Windows machine would hold it, in
// UTF-16: a text code page 932 cannot hold exactly is kept as it is, and the
// ANSI calls refuse to read it, as they do on Windows. False when the hive
// cannot be written.
bool SetCurrentUserString(const std::string& key, const std::string& valueName, const std::string& text);

// Why the last file call of an update step failed (DeleteFileA, CopyFileA,
// CreateDirectoryA), as one line: the path, what failed and the system's
// reason; empty when none failed since ForgetFailedFileCalls.
std::string LastFailedFileCall();
void ForgetFailedFileCalls();

// Registry key names match as on Windows: ASCII letters without regard to case.
bool RegNamesEqual(std::string_view a, std::string_view b);
// Every key of HKEY_CURRENT_USER below its root, parents before their
// subkeys, in the hive's order: its path ("Software\Sample", UTF-8) and
// whether it holds values and subkeys.
void ForEachCurrentUserKey(const std::function<void(const std::string& path, bool hasValues, bool hasSubkeys)>& visit);

}  // namespace zev::host
