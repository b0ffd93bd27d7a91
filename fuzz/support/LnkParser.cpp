#include "support/LnkParser.h"

namespace zevfuzz {

namespace {

// LinkFlags.
const uint32_t kHasLinkTargetIdList = 1u << 0;
const uint32_t kHasLinkInfo = 1u << 1;
const uint32_t kHasName = 1u << 2;
const uint32_t kHasRelativePath = 1u << 3;
const uint32_t kHasWorkingDir = 1u << 4;
const uint32_t kHasArguments = 1u << 5;
const uint32_t kHasIconLocation = 1u << 6;
const uint32_t kIsUnicode = 1u << 7;
// LinkInfoFlags.
const uint32_t kVolumeIdAndLocalBasePath = 1u << 0;

const unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8)); }
    uint32_t U32(size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
    unsigned Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

    // A NUL-terminated ANSI string starting at `at`, ending before `end`.
    bool AnsiZ(size_t at, size_t end, std::string* out) const
    {
        for (size_t i = at; i < end; i++) {
            if (bytes_[i] == 0) {
                out->assign(bytes_.substr(at, i - at));
                return true;
            }
        }
        return false;
    }
    bool Utf16Z(size_t at, size_t end, std::u16string* out) const
    {
        out->clear();
        for (size_t i = at; i + 1 < end; i += 2) {
            char16_t c = U16(i);
            if (c == 0)
                return true;
            out->push_back(c);
        }
        return false;
    }

private:
    std::string_view bytes_;
};

bool Error(std::string* error, const char* what)
{
    *error = what;
    return false;
}

}  // namespace

bool ParseLnk(std::string_view bytes, ParsedLnk* link, std::string* error)
{
    Reader r(bytes);
    if (!r.Has(0, 0x4C) || r.U32(0) != 0x4C)
        return Error(error, "header size is not 0x4C");
    for (size_t i = 0; i < 16; i++) {
        if (r.Byte(4 + i) != kClsid[i])
            return Error(error, "LinkCLSID is not the shell link class");
    }
    link->linkFlags = r.U32(0x14);
    link->fileAttributes = r.U32(0x18);
    link->fileSize = r.U32(0x34);
    link->showCommand = r.U32(0x3C);
    if (r.U16(0x42) != 0 || r.U32(0x44) != 0 || r.U32(0x48) != 0)
        return Error(error, "reserved header fields are not zero");
    size_t at = 0x4C;

    if (link->linkFlags & kHasLinkTargetIdList) {
        if (!r.Has(at, 2))
            return Error(error, "IDList size past the end");
        size_t size = r.U16(at);
        if (!r.Has(at + 2, size))
            return Error(error, "IDList past the end");
        at += 2 + size;
    }

    if (link->linkFlags & kHasLinkInfo) {
        if (!r.Has(at, 0x1C))
            return Error(error, "LinkInfo header past the end");
        uint32_t size = r.U32(at);
        uint32_t headerSize = r.U32(at + 4);
        uint32_t flags = r.U32(at + 8);
        if (size < 0x1C || !r.Has(at, size))
            return Error(error, "LinkInfoSize out of range");
        if (headerSize != 0x1C && headerSize < 0x24)
            return Error(error, "LinkInfoHeaderSize neither 0x1C nor at least 0x24");
        if (headerSize > size)
            return Error(error, "LinkInfoHeaderSize beyond LinkInfoSize");
        const size_t end = at + size;
        if (flags & kVolumeIdAndLocalBasePath) {
            uint32_t volumeOffset = r.U32(at + 12);
            uint32_t baseOffset = r.U32(at + 16);
            if (volumeOffset < headerSize || volumeOffset + 0x10 > size)
                return Error(error, "VolumeID out of LinkInfo");
            uint32_t volumeSize = r.U32(at + volumeOffset);
            if (volumeSize <= 0x10 || volumeOffset + volumeSize > size)
                return Error(error, "VolumeIDSize out of range");
            if (baseOffset < headerSize || baseOffset >= size)
                return Error(error, "LocalBasePathOffset out of LinkInfo");
            if (!r.AnsiZ(at + baseOffset, end, &link->localBasePath))
                return Error(error, "LocalBasePath not terminated");
            link->hasLocalBasePath = true;
            if (headerSize >= 0x24) {
                uint32_t baseUnicode = r.U32(at + 0x1C);
                if (baseUnicode < headerSize || baseUnicode >= size)
                    return Error(error, "LocalBasePathOffsetUnicode out of LinkInfo");
                if (!r.Utf16Z(at + baseUnicode, end, &link->localBasePathUnicode))
                    return Error(error, "LocalBasePathUnicode not terminated");
                link->hasLocalBasePathUnicode = true;
            }
        }
        uint32_t suffixOffset = r.U32(at + 24);
        if (suffixOffset < headerSize || suffixOffset >= size)
            return Error(error, "CommonPathSuffixOffset out of LinkInfo");
        if (!r.AnsiZ(at + suffixOffset, end, &link->commonPathSuffix))
            return Error(error, "CommonPathSuffix not terminated");
        at = end;
    }

    // StringData, in the format's order.
    const struct {
        uint32_t flag;
        std::u16string* field;
    } strings[] = {{kHasName, &link->name},
                   {kHasRelativePath, &link->relativePath},
                   {kHasWorkingDir, &link->workingDir},
                   {kHasArguments, &link->arguments},
                   {kHasIconLocation, &link->iconLocation}};
    for (const auto& s : strings) {
        if (!(link->linkFlags & s.flag))
            continue;
        if (!(link->linkFlags & kIsUnicode))
            return Error(error, "ANSI StringData is not expected from this writer");
        if (!r.Has(at, 2))
            return Error(error, "CountCharacters past the end");
        size_t count = r.U16(at);
        at += 2;
        if (!r.Has(at, 2 * count))
            return Error(error, "StringData past the end");
        s.field->clear();
        for (size_t i = 0; i < count; i++)
            s.field->push_back(static_cast<char16_t>(r.U16(at + 2 * i)));
        at += 2 * count;
    }

    // ExtraData blocks, then the terminal block (a size below 4).
    for (;;) {
        if (!r.Has(at, 4))
            return Error(error, "no terminal block");
        uint32_t size = r.U32(at);
        if (size < 4) {
            at += 4;
            break;
        }
        if (size < 8 || !r.Has(at, size))
            return Error(error, "ExtraData block out of range");
        at += size;
    }
    if (at != bytes.size())
        return Error(error, "bytes after the terminal block");
    return true;
}

}  // namespace zevfuzz
