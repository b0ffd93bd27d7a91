// A small reader of .LNK files ([MS-SHLLINK]), enough to check what
// IPersistFile::Save wrote: the header, the link target's local path from
// the LinkInfo structure, and the string data.
#pragma once

#include <cstdint>
#include <string>

namespace conformance {

struct LnkFile {
    uint32_t flags = 0;     // LinkFlags
    std::string localPath;  // LocalBasePath + CommonPathSuffix, ANSI code page bytes
    std::u16string name;    // StringData, each empty when absent
    std::u16string relativePath;
    std::u16string workingDir;
    std::u16string arguments;
    std::u16string iconLocation;
};

constexpr uint32_t kLnkHasLinkTargetIdList = 0x1;
constexpr uint32_t kLnkHasLinkInfo = 0x2;
constexpr uint32_t kLnkHasName = 0x4;
constexpr uint32_t kLnkHasRelativePath = 0x8;
constexpr uint32_t kLnkHasWorkingDir = 0x10;
constexpr uint32_t kLnkHasArguments = 0x20;
constexpr uint32_t kLnkHasIconLocation = 0x40;
constexpr uint32_t kLnkIsUnicode = 0x80;

// Parses the bytes of a .LNK file; false (with the reason) when malformed.
bool ReadLnk(const std::string& bytes, LnkFile* out, std::string* why);

}  // namespace conformance
