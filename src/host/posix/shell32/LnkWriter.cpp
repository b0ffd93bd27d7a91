#include "LnkWriter.h"

namespace zev::posix {

namespace {

// {00021401-0000-0000-C000-000000000046} as stored: the first three fields
// little-endian, the last eight bytes as they are.
const BYTE kShellLinkClsidBytes[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

const DWORD kLinkInfoHeaderSizeWithUnicode = 0x24;
const DWORD kVolumeIdAndLocalBasePath = 0x1;
const DWORD kVolumeIdHeaderSize = 0x10;
const DWORD kDriveFixed = 3;

void PutWord(std::string* out, WORD v)
{
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}

void PutDword(std::string* out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutFiletime(std::string* out, const FILETIME& t)
{
    PutDword(out, t.dwLowDateTime);
    PutDword(out, t.dwHighDateTime);
}

void PutUtf16(std::string* out, std::u16string_view s)
{
    for (char16_t c : s)
        PutWord(out, static_cast<WORD>(c));
}

// VolumeID: a fixed drive without a label. The serial number is not known
// on this host; readers use it only to tell volumes apart.
std::string VolumeId()
{
    std::string v;
    PutDword(&v, kVolumeIdHeaderSize + 1);  // VolumeIDSize: header and the empty label
    PutDword(&v, kDriveFixed);
    PutDword(&v, 0);                    // DriveSerialNumber
    PutDword(&v, kVolumeIdHeaderSize);  // VolumeLabelOffset
    v.push_back('\0');                  // empty label
    return v;
}

// LinkInfo with VolumeID, LocalBasePath, an empty CommonPathSuffix and the
// Unicode forms of both, so that a Japanese path survives any reader.
std::string LinkInfo(const LnkContents& link)
{
    const std::string volume = VolumeId();

    const DWORD volumeOffset = kLinkInfoHeaderSizeWithUnicode;
    const DWORD basePathOffset = volumeOffset + static_cast<DWORD>(volume.size());
    const DWORD suffixOffset = basePathOffset + static_cast<DWORD>(link.targetPath.size()) + 1;
    const DWORD basePathUnicodeOffset = suffixOffset + 1;
    const DWORD suffixUnicodeOffset = basePathUnicodeOffset + 2 * (static_cast<DWORD>(link.targetPathUtf16.size()) + 1);
    const DWORD size = suffixUnicodeOffset + 2;

    std::string info;
    PutDword(&info, size);
    PutDword(&info, kLinkInfoHeaderSizeWithUnicode);
    PutDword(&info, kVolumeIdAndLocalBasePath);
    PutDword(&info, volumeOffset);
    PutDword(&info, basePathOffset);
    PutDword(&info, 0);  // CommonNetworkRelativeLinkOffset: none
    PutDword(&info, suffixOffset);
    PutDword(&info, basePathUnicodeOffset);
    PutDword(&info, suffixUnicodeOffset);
    info += volume;
    info += link.targetPath;
    info.push_back('\0');
    info.push_back('\0');  // CommonPathSuffix: empty
    PutUtf16(&info, link.targetPathUtf16);
    PutWord(&info, 0);
    PutWord(&info, 0);  // CommonPathSuffixUnicode: empty
    return info;
}

bool PutCountedString(std::string* out, std::u16string_view s)
{
    if (s.size() > 0xFFFF)
        return false;
    PutWord(out, static_cast<WORD>(s.size()));
    PutUtf16(out, s);
    return true;
}

}  // namespace

bool BuildLnkFile(const LnkContents& link, std::string* bytes)
{
    DWORD flags = LNK_HAS_LINK_INFO | LNK_IS_UNICODE;
    if (!link.description.empty())
        flags |= LNK_HAS_NAME;
    if (!link.arguments.empty())
        flags |= LNK_HAS_ARGUMENTS;

    std::string out;
    // ShellLinkHeader
    PutDword(&out, kLnkHeaderSize);
    out.append(reinterpret_cast<const char*>(kShellLinkClsidBytes), sizeof kShellLinkClsidBytes);
    PutDword(&out, flags);
    PutDword(&out, link.fileAttributes);
    PutFiletime(&out, link.creationTime);
    PutFiletime(&out, link.accessTime);
    PutFiletime(&out, link.writeTime);
    PutDword(&out, link.fileSize);
    PutDword(&out, 0);  // IconIndex
    PutDword(&out, static_cast<DWORD>(link.showCommand));
    PutWord(&out, 0);   // HotKey
    PutWord(&out, 0);   // Reserved1
    PutDword(&out, 0);  // Reserved2
    PutDword(&out, 0);  // Reserved3

    out += LinkInfo(link);

    // StringData, in the format's order: NAME_STRING, then
    // COMMAND_LINE_ARGUMENTS (no relative path or working directory).
    if ((flags & LNK_HAS_NAME) && !PutCountedString(&out, link.description))
        return false;
    if ((flags & LNK_HAS_ARGUMENTS) && !PutCountedString(&out, link.arguments))
        return false;

    PutDword(&out, 0);  // TerminalBlock
    *bytes = std::move(out);
    return true;
}

}  // namespace zev::posix
