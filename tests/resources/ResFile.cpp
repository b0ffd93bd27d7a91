/*
 * Runs the resource generator once, reads back its output and splits the .res file into entries
 * for the tests. GeneratedResources() feeds the file to ParseResFile, which walks it with a
 * Reader, and Resource() looks up single entries in the kept result. Bad input and a failed
 * generator run end in an exception, so no caller goes on with half-read data.
 */
#include "ResFile.h"

#include "support/TestSupport.h"

#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace restest {

namespace {

[[noreturn]] void Malformed(const std::string& what)
{
    throw std::runtime_error("malformed resource: " + what);
}

}  // namespace

// The wider reads and Text() are all built on this one, so its bounds check covers them too.
uint8_t Reader::U8()
{
    if (at_ + 1 > bytes_.size())
        Malformed("read past the end");
    return static_cast<uint8_t>(bytes_[at_++]);
}

uint16_t Reader::U16()
{
    // Read in a statement of its own so that the low byte is certain to be taken first: 11 04
    // gives 0x0411.
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
}

uint32_t Reader::U32()
{
    uint32_t lo = U16();
    // The cast comes before the shift because a uint16_t would be promoted to int, where a set top
    // bit does not fit after shifting by 16.
    return lo | (static_cast<uint32_t>(U16()) << 16);
}

std::string Reader::Text()
{
    std::u16string s;
    // The terminator is consumed but not stored. A text without one runs on until U8 throws.
    for (uint16_t c = U16(); c != 0; c = U16())
        s.push_back(static_cast<char16_t>(c));
    return Utf16ToCp932(s);
}

Reader::SzOrOrd Reader::NameOrOrdinal()
{
    SzOrOrd r;
    // A text has no marker in front, so its first word is read as a trial and then given back. FF
    // FF 05 00 is ordinal 5; 00 00 is an empty text.
    size_t start = at_;
    if (U16() == 0xFFFF) {
        r.isOrdinal = true;
        r.ordinal = U16();
    } else {
        at_ = start;
        r.text = Text();
    }
    return r;
}

void Reader::Skip(size_t n)
{
    if (at_ + n > bytes_.size())
        Malformed("skip past the end");
    at_ += n;
}

std::string Utf16ToCp932(const std::u16string& text)
{
    std::string in;
    for (char16_t c : text) {
        // Split into bytes by hand, low byte first, so the input is UTF-16LE whatever the byte
        // order of the host.
        in.push_back(static_cast<char>(c & 0xFF));
        in.push_back(static_cast<char>(c >> 8));
    }
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open");
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        Malformed("text has no code page 932 form");
    // iconv moved dst and lowered dstLeft; what it left unused is cut off here.
    out.resize(out.size() - dstLeft);
    return out;
}

std::vector<ResEntry> ParseResFile(const std::string& bytes)
{
    std::vector<ResEntry> entries;
    Reader r(bytes);
    while (r.Position() < bytes.size()) {
        size_t start = r.Position();
        uint32_t dataSize = r.U32();
        uint32_t headerSize = r.U32();
        ResEntry e;
        Reader::SzOrOrd type = r.NameOrOrdinal();
        Reader::SzOrOrd name = r.NameOrOrdinal();
        // ResEntry has numeric fields only, so a text in either place cannot be represented.
        if (!type.isOrdinal || !name.isOrdinal)
            Malformed("named resource type or name");
        e.type = type.ordinal;
        e.name = name.ordinal;
        r.AlignTo4();
        r.U32();  // data version
        e.memoryFlags = r.U16();
        e.language = r.U16();
        r.U32();  // version
        r.U32();  // characteristics
        // With ordinal type and name the header is 32 bytes; any other layout shows up as a
        // mismatch.
        if (r.Position() - start != headerSize)
            Malformed("header size");
        size_t dataStart = r.Position();
        // Throws if the data is cut short, where substr alone would return fewer bytes.
        r.Skip(dataSize);
        e.data = bytes.substr(dataStart, dataSize);
        entries.push_back(e);
        r.AlignTo4();
    }
    return entries;
}

const Generated& GeneratedResources()
{
    // A static local runs the generator on the first call only; if that throws, the next call
    // tries again.
    static const Generated generated = [] {
        Generated g;
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("zev-genres-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string manifest = std::string(ZEV_SOURCE_DIR) + "/src/ui/resources/app.manifest";
        std::string res = (dir / "zevupdate.res").string();
        std::string ico = (dir / "zevupdate.ico").string();
        std::string command = std::string("'") + ZEV_GENRES + "' '" + manifest + "' '" + res + "' '" + ico + "'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("genres failed: " + command);
        g.res = zevtest::ReadFile(res);
        g.ico = zevtest::ReadFile(ico);
        g.manifest = zevtest::ReadFile(manifest);
        g.entries = ParseResFile(g.res);
        std::filesystem::remove_all(dir);
        return g;
    }();
    return generated;
}

const ResEntry& Resource(uint16_t type, uint16_t name)
{
    const ResEntry* found = nullptr;
    // Counting on after the first match is what exposes duplicates. The returned reference points
    // into the static result and stays valid between calls.
    int count = 0;
    for (const ResEntry& e : GeneratedResources().entries) {
        if (e.type == type && e.name == name) {
            found = &e;
            ++count;
        }
    }
    if (count != 1)
        throw std::runtime_error("expected one resource of type " + std::to_string(type) + " name " +
                                 std::to_string(name) + ", found " + std::to_string(count));
    return *found;
}

}  // namespace restest
