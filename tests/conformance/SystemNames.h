// What a case needs that the program's ANSI calls cannot do: files and
// registry values whose names or texts code page 932 cannot hold, as real
// machines have them. Each implementation makes them its own way
// (implementation/*.cpp): Windows through the wide calls, the Linux host
// as Linux names and as the text of its hive file.
#pragma once

#include <string>

namespace conformance {

// A file named `name` (UTF-8) in `folder` (a code page 932 Windows path).
bool MakeFileNamedUtf8(const std::string& folder, const std::string& name, const std::string& bytes);
bool MakeFolderNamedUtf8(const std::string& folder, const std::string& name);
// Whether such a file is still there, and its content.
bool ReadFileNamedUtf8(const std::string& folder, const std::string& name, std::string* bytes);
// Removes `folder` and everything in it, whatever the names.
void RemoveTreeWhole(const std::string& folder);

// Sets a REG_SZ of HKEY_CURRENT_USER\`key` (code page 932) to `text` (UTF-8).
bool SetStringValueUtf8(const std::string& key, const std::string& valueName, const std::string& text);

// Copies this test program into `folder`\`name` (UTF-8 folder name, made
// here) and runs the copy, which writes what GetModuleFileNameA gives it
// into `report` (a code page 932 Windows path) and ends.
bool RunCopyInFolderNamedUtf8(const std::string& folder, const std::string& name, const std::string& report);

// The variable that makes a run of this program write its module name.
inline constexpr char kModuleNameReport[] = "ZEV_CONFORMANCE_MODULE_NAME_REPORT";

}  // namespace conformance
