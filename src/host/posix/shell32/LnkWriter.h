// The bytes of a shell link (.LNK) file in the published [MS-SHLLINK] binary
// format: a ShellLinkHeader, a LinkInfo with the target's local path (ANSI and
// Unicode), the link's strings in UTF-16 and the terminal block. No ID list:
// the LinkInfo alone names the target, and every reader accepts that.
#pragma once

#include "Win32Types.h"

#include <string>

namespace zev::posix {

struct LnkContents {
    std::string targetPath;          // full Windows path, code page 932
    std::u16string targetPathUtf16;  // the same path in UTF-16
    std::u16string description;      // written only when not empty
    std::u16string arguments;        // written only when not empty
    // Taken from the target when it exists, else all zero.
    DWORD fileAttributes = 0;
    FILETIME creationTime = {0, 0};
    FILETIME accessTime = {0, 0};
    FILETIME writeTime = {0, 0};
    DWORD fileSize = 0;  // the low 32 bits of the target's size
    INT showCommand = SW_SHOWNORMAL;
};

// LinkFlags bits of the header.
enum : DWORD {
    LNK_HAS_LINK_TARGET_ID_LIST = 0x00000001,
    LNK_HAS_LINK_INFO = 0x00000002,
    LNK_HAS_NAME = 0x00000004,
    LNK_HAS_RELATIVE_PATH = 0x00000008,
    LNK_HAS_WORKING_DIR = 0x00000010,
    LNK_HAS_ARGUMENTS = 0x00000020,
    LNK_HAS_ICON_LOCATION = 0x00000040,
    LNK_IS_UNICODE = 0x00000080,
};

constexpr DWORD kLnkHeaderSize = 0x4C;

// Builds the file. Fails (false) only when a string is too long for the
// format's 16-bit character counts.
bool BuildLnkFile(const LnkContents& link, std::string* bytes);

}  // namespace zev::posix
