// Reads what the resource generator writes: the compiled resource file
// (.res) that windres links into zevupdate.exe, and the .ico file. Written
// from the published formats, independently of the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace restest {

struct ResEntry {
    uint16_t type = 0;
    uint16_t name = 0;
    uint16_t language = 0;
    uint16_t memoryFlags = 0;
    std::string data;
};

// Little-endian reads with bounds checks (a read past the end fails the test).
class Reader {
public:
    explicit Reader(const std::string& bytes, size_t at = 0) : bytes_(bytes), at_(at) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    // A NUL-terminated UTF-16 text, returned as code page 932 bytes.
    std::string Text();
    // A resource name or class: 0xFFFF and an ordinal, or a text.
    struct SzOrOrd {
        bool isOrdinal = false;
        uint16_t ordinal = 0;
        std::string text;
    };
    SzOrOrd NameOrOrdinal();
    void AlignTo4() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
    void Skip(size_t n);
    void Seek(size_t at) { at_ = at; }
    size_t Position() const { return at_; }
    size_t Size() const { return bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_;
};

// UTF-16LE to code page 932 by iconv.
std::string Utf16ToCp932(const std::u16string& text);

// All entries of a .res file, the leading empty entry included.
std::vector<ResEntry> ParseResFile(const std::string& bytes);

// The output of the generator, produced once per test program.
struct Generated {
    std::string res;
    std::string ico;
    std::string manifest;  // the manifest file it was given
    std::vector<ResEntry> entries;
};
const Generated& GeneratedResources();

// The one entry of this type and name; fails the test when there is not exactly one.
const ResEntry& Resource(uint16_t type, uint16_t name);

}  // namespace restest
