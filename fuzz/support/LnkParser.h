// A small reader of shell link (.LNK) files in the published MS-SHLLINK
// format, written from the format's description and independent of the
// writer: the header, the optional ID list, LinkInfo with its local base path
// (ANSI and Unicode), the StringData strings and the extra data blocks up to
// the terminal block. Strict: any offset or size outside its structure, and
// any byte after the terminal block, is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zevfuzz {

struct ParsedLnk {
    uint32_t linkFlags = 0;
    uint32_t fileAttributes = 0;
    uint32_t fileSize = 0;
    uint32_t showCommand = 0;
    bool hasLocalBasePath = false;
    std::string localBasePath;  // ANSI, as stored
    bool hasLocalBasePathUnicode = false;
    std::u16string localBasePathUnicode;
    std::string commonPathSuffix;
    std::u16string name, relativePath, workingDir, arguments, iconLocation;
};

// False with a reason in *error when the bytes are not a well-formed link.
bool ParseLnk(std::string_view bytes, ParsedLnk* link, std::string* error);

}  // namespace zevfuzz
