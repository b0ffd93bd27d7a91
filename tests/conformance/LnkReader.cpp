/*
 * Checks a .LNK file held in memory and copies out the parts the tests compare. One pass moves a
 * cursor over the header, the optional IDList, the optional LinkInfo and then the strings, with
 * the header's flags deciding which of these are present. A part that is skipped wrongly shifts
 * all that follow, so each size is checked against the input before the cursor relies on it.
 */
#include "LnkReader.h"

namespace conformance {

namespace {

// Offsets given to U16At and U32At count from the start of the file and are not checked, so
// callers test Has first. The bytes are held by reference and must outlive the cursor.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) : b_(bytes) {}
    bool Has(size_t n) const { return pos_ + n <= b_.size(); }
    uint32_t U16At(size_t at) const
    {
        return static_cast<uint8_t>(b_[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(b_[at + 1])) << 8);
    }
    uint32_t U32At(size_t at) const { return U16At(at) | (U16At(at + 2) << 16); }
    size_t pos_ = 0;
    const std::string& b_;
};

}  // namespace

// Fields whose flag is clear keep what `out` already held, and a failure can leave it partly
// filled, so pass a fresh LnkFile.
bool ReadLnk(const std::string& bytes, LnkFile* out, std::string* why)
{
    static const unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    Cursor c(bytes);
    if (!c.Has(0x4C) || c.U32At(0) != 0x4C)
        return *why = "no 76-byte header", false;
    for (int i = 0; i < 16; ++i)
        if (static_cast<unsigned char>(bytes[4 + i]) != kClsid[i])
            return *why = "not the ShellLink CLSID", false;
    out->flags = c.U32At(20);
    c.pos_ = 0x4C;

    if (out->flags & kLnkHasLinkTargetIdList) {
        if (!c.Has(2))
            return *why = "IDList size cut off", false;
        // The size leaves out its own two bytes: a size of 20 moves the cursor by 22.
        c.pos_ += 2 + c.U16At(c.pos_);
        if (c.pos_ > bytes.size())
            return *why = "IDList runs past the end", false;
    }

    if (out->flags & kLnkHasLinkInfo) {
        if (!c.Has(28))
            return *why = "LinkInfo cut off", false;
        size_t start = c.pos_;
        uint32_t size = c.U32At(start);
        uint32_t infoFlags = c.U32At(start + 8);
        uint32_t baseOffset = c.U32At(start + 16);
        uint32_t suffixOffset = c.U32At(start + 24);
        if (size < 28 || start + size > bytes.size())
            return *why = "LinkInfo size wrong", false;
        // Offsets count from the start of LinkInfo. A string without a NUL stops at the
        // structure's end, and an offset at or past the end gives an empty string.
        auto cString = [&](uint32_t offset) {
            std::string s;
            for (size_t i = start + offset; i < start + size && bytes[i] != '\0'; ++i)
                s.push_back(bytes[i]);
            return s;
        };
        if (infoFlags & 1)
            out->localPath = cString(baseOffset) + cString(suffixOffset);
        c.pos_ = start + size;
    }

    const bool unicode = out->flags & kLnkIsUnicode;
    // The order is the order in the file, not just a list of fields.
    const std::pair<uint32_t, std::u16string*> strings[] = {
        {kLnkHasName, &out->name},
        {kLnkHasRelativePath, &out->relativePath},
        {kLnkHasWorkingDir, &out->workingDir},
        {kLnkHasArguments, &out->arguments},
        {kLnkHasIconLocation, &out->iconLocation},
    };
    for (const auto& [flag, target] : strings) {
        if (!(out->flags & flag))
            continue;
        if (!c.Has(2))
            return *why = "string size cut off", false;
        // The count is in characters: 3 characters take 6 bytes in Unicode, 3 otherwise.
        size_t count = c.U16At(c.pos_);
        c.pos_ += 2;
        size_t unit = unicode ? 2 : 1;
        if (!c.Has(count * unit))
            return *why = "string runs past the end", false;
        target->clear();
        for (size_t i = 0; i < count; ++i)
            target->push_back(
                static_cast<char16_t>(unicode ? c.U16At(c.pos_ + 2 * i) : static_cast<uint8_t>(bytes[c.pos_ + i])));
        c.pos_ += count * unit;
    }
    return true;
}

}  // namespace conformance
