// The REGEDIT4 store (user.reg). The first byte picks the mode:
// - even: the rest is a file's text. When it parses, writing the tree and
//   parsing that again must give the same tree (names, types, bytes, and the
//   text of every string that was quoted in the file), and writing that tree
//   the same text.
// - odd: the rest builds a tree of keys and values of any type and bytes;
//   writing it and parsing the text must give the same tree back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/posix/advapi32/HiveText.h"
#include "support/FuzzPrefix.h"

using zev::posix::RegKeyNode;
using zev::posix::RegValue;

namespace {

bool SameTree(const RegKeyNode& a, const RegKeyNode& b, bool compareFileText, std::string* where)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size()) {
        *where = "key " + a.name;
        return false;
    }
    for (size_t i = 0; i < a.values.size(); i++) {
        const RegValue& x = a.values[i];
        const RegValue& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data ||
            (compareFileText && x.hasFileText && (!y.hasFileText || x.fileText != y.fileText))) {
            *where = "value " + x.name + " of key " + a.name;
            return false;
        }
    }
    for (size_t i = 0; i < a.subkeys.size(); i++) {
        if (!SameTree(*a.subkeys[i], *b.subkeys[i], compareFileText, where))
            return false;
    }
    return true;
}

void RoundTrip(const RegKeyNode& tree, bool compareFileText)
{
    const std::string text = zev::posix::FormatHive(tree);
    RegKeyNode again;
    zevfuzz::Check(zev::posix::ParseHive(text, &again), "the writer's text does not parse", text);
    std::string where;
    zevfuzz::Check(SameTree(tree, again, compareFileText, &where), "the tree changed when written and read",
                   where + "\n" + text);
    zevfuzz::Check(zev::posix::FormatHive(again) == text, "writing the tree read back gives other text", text);
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string Take(size_t n)
    {
        std::string s;
        while (s.size() < n && at_ < size_)
            s.push_back(static_cast<char>(data_[at_++]));
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Names as the API hands them over (UTF-8 from code page 932, never a line
// break), spelt from characters that matter to the file's syntax.
std::string Name(Bytes& in, bool keyName)
{
    static const char* const kPieces[] = {"a", "B",  " ",        "\"",           "\\",           "[", "]",  "=", "@",
                                          ";", "\t", "\xC3\xA9", "\xE3\x82\xBD", "\xEF\xBC\xA1", ",", "hex"};
    size_t n = in.Byte() % 6 + (keyName ? 1 : 0);
    std::string s;
    for (size_t i = 0; i < n; i++) {
        const char* piece = kPieces[in.Byte() % (sizeof kPieces / sizeof kPieces[0])];
        if (keyName && piece[0] == '\\')
            piece = "k";  // a key name never holds the path separator
        s += piece;
    }
    return s;
}

void BuildMode(Bytes& in)
{
    static const DWORD kTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_SZ,
                                   REG_SZ,   11,     0x7FFFFFFF,    0xFFFFFFFF};
    RegKeyNode root;
    RegKeyNode* key = &root;
    while (!in.AtEnd()) {
        uint8_t op = in.Byte();
        switch (op % 4) {
        case 0: {  // a subkey of the current key (or of the root)
            RegKeyNode* parent = op & 4 ? &root : key;
            std::string name = Name(in, true);
            RegKeyNode* sub = parent->FindSubkey(name);
            key = sub ? sub : parent->AddSubkey(name);
            break;
        }
        case 1:
        case 2: {  // a value of any type and bytes
            std::string name = Name(in, false);
            DWORD type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
            std::string data = in.Take(in.Byte() % 48);
            if (op & 8)
                data.push_back('\0');  // as most strings end
            key->SetValue(name, type, data);
            break;
        }
        default:
            key = &root;
            break;
        }
    }
    RoundTrip(root, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0) {
        RegKeyNode tree;
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        if (zev::posix::ParseHive(text, &tree))
            RoundTrip(tree, true);
    } else {
        Bytes in(data + 1, size - 1);
        BuildMode(in);
    }
    return 0;
}
