// The compiled resource file as a whole, the version block and the manifest.

#include "ResFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

using restest::Reader;
using restest::Resource;

constexpr uint16_t kRtIcon = 3, kRtDialog = 5, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

TEST(ResourceFile, HoldsExactlyTheProgramsResourcesInJapanese)
{
    const std::vector<restest::ResEntry>& entries = restest::GeneratedResources().entries;
    ASSERT_FALSE(entries.empty());
    // A 32-bit resource file starts with an empty entry of type and name 0.
    EXPECT_EQ(entries[0].type, 0);
    EXPECT_EQ(entries[0].name, 0);
    EXPECT_TRUE(entries[0].data.empty());

    // Collected as a set because the order of the entries does not matter. A set would swallow a
    // repeated entry, so each insert must report that it was new.
    std::set<std::tuple<int, int, int>> found;
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_TRUE(found.insert({entries[i].type, entries[i].name, entries[i].language}).second) << "duplicate";
    std::set<std::tuple<int, int, int>> expected = {
        {kRtDialog, 102, 0x0411},    {kRtDialog, 129, 0x0411}, {kRtIcon, 1, 0x0411},     {kRtIcon, 2, 0x0411},
        {kRtGroupIcon, 128, 0x0411}, {kRtVersion, 1, 0x0411},  {kRtManifest, 1, 0x0411},
    };
    // Comparing whole sets fails on a surplus resource as well as on a missing one.
    EXPECT_EQ(found, expected);
}

// One node of a version block: wLength, wValueLength, wType, key, value, children.
struct VersionNode {
    std::string key;
    // The unit of valueLength depends on type: 16-bit characters when type is 1, bytes otherwise.
    uint16_t valueLength = 0, type = 0;
    std::string value;  // raw bytes
    std::vector<VersionNode> children;
};

// Reads the node at offset at and, by recursion, its children; *end receives the offset just past
// the node. Offsets always count from the start of the whole block, as the 4-byte alignment does,
// so children are parsed from the same bytes and not from a substring.
VersionNode ParseVersionNode(const std::string& bytes, size_t at, size_t* end)
{
    Reader r(bytes, at);
    VersionNode node;
    uint16_t length = r.U16();
    node.valueLength = r.U16();
    node.type = r.U16();
    node.key = r.Text();
    r.AlignTo4();
    // The text "1, 0, 0, 1" with its terminator is 11 characters, so a valueLength of 11 means 22
    // bytes.
    size_t valueBytes = node.type == 1 ? node.valueLength * 2u : node.valueLength;
    size_t valueStart = r.Position();
    r.Skip(valueBytes);
    node.value = bytes.substr(valueStart, valueBytes);
    *end = at + length;
    EXPECT_LE(*end, bytes.size()) << node.key;
    for (;;) {
        // A node's length does not cover the padding behind it, so the position is aligned before
        // each child. After the last child that can step past *end, which is why the test below is
        // >= and not ==.
        r.AlignTo4();
        if (r.Position() >= *end)
            break;
        size_t childEnd = 0;
        node.children.push_back(ParseVersionNode(bytes, r.Position(), &childEnd));
        EXPECT_LE(childEnd, *end) << "child of " << node.key << " runs past it";
        // The child was read by a Reader of its own; this one still stands at the child's start.
        r.Seek(childEnd);
    }
    return node;
}

// The result points into the node and lives only as long as it does. A missing key gives null,
// which callers have to check before use.
const VersionNode* Child(const VersionNode& node, const std::string& key)
{
    for (const VersionNode& c : node.children)
        if (c.key == key)
            return &c;
    return nullptr;
}

// Turns raw little-endian bytes into code page 932 text. The casts to uint8_t stop bytes from 0x80
// upwards from being sign-extended into the other half of the character.
std::string Utf16Value(const std::string& raw)
{
    std::u16string s;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        s.push_back(static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8));
    // The value length may include the terminator, so trailing zeros are dropped before comparing.
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    return restest::Utf16ToCp932(s);
}

TEST(ResourceFile, VersionBlockIs1001ForJapaneseUnicode)
{
    const restest::ResEntry& e = Resource(kRtVersion, 1);
    size_t end = 0;
    VersionNode root = ParseVersionNode(e.data, 0, &end);
    // The root's own length has to cover the whole resource, with nothing behind it.
    EXPECT_EQ(end, e.data.size());
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    // 52 bytes are thirteen 32-bit fields. The first ten are read below, and the size is asserted
    // first so that those reads stay in range.
    ASSERT_EQ(root.value.size(), 52u);
    Reader fixed(root.value);
    EXPECT_EQ(fixed.U32(), 0xFEEF04BDu) << "signature";
    fixed.U32();
    EXPECT_EQ(fixed.U32(), 0x00010000u) << "file version 1.0";
    EXPECT_EQ(fixed.U32(), 0x00000001u) << "file version .0.1";
    EXPECT_EQ(fixed.U32(), 0x00010000u) << "product version 1.0";
    EXPECT_EQ(fixed.U32(), 0x00000001u) << "product version .0.1";
    fixed.U32();  // flags mask
    EXPECT_EQ(fixed.U32(), 0u) << "flags";
    EXPECT_EQ(fixed.U32(), 0x00000004u) << "VOS__WINDOWS32";
    EXPECT_EQ(fixed.U32(), 0x00000001u) << "VFT_APP";

    const VersionNode* strings = Child(root, "StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionNode& table = strings->children[0];
    // The key is language and code page in hexadecimal: 0411 is Japanese and 04B0 is 1200, UTF-16.
    EXPECT_EQ(table.key, "041104B0");
    std::map<std::string, std::string> values;
    for (const VersionNode& s : table.children) {
        EXPECT_EQ(s.type, 1) << s.key;
        values[s.key] = Utf16Value(s.value);
    }
    const std::map<std::string, std::string> named = {
        {"FileDescription", "zevupdate"},      {"InternalName", "zevupdate"}, {"ProductName", "zevupdate"},
        {"OriginalFilename", "zevupdate.exe"}, {"FileVersion", "1, 0, 0, 1"}, {"ProductVersion", "1, 0, 0, 1"},
    };
    for (const auto& [key, value] : named)
        EXPECT_EQ(values[key], value) << key;
    // Strings beyond the six named ones may exist, but only with an empty value.
    for (const auto& [key, value] : values)
        if (named.count(key) == 0) {
            EXPECT_EQ(value, "") << key << " should be empty";
        }

    const VersionNode* vars = Child(root, "VarFileInfo");
    ASSERT_NE(vars, nullptr);
    const VersionNode* translation = Child(*vars, "Translation");
    ASSERT_NE(translation, nullptr);
    // The same pair as the table's key, here as two little-endian words: 0x0411, then 0x04B0.
    EXPECT_EQ(translation->value, std::string("\x11\x04\xB0\x04", 4));
}

TEST(ResourceFile, ManifestRunsAsInvokerWithCodePage932)
{
    const restest::ResEntry& e = Resource(kRtManifest, 1);
    // The manifest has to arrive byte for byte, so the searches below hold for the source file as
    // well.
    EXPECT_EQ(e.data, restest::GeneratedResources().manifest);
    const std::string& m = e.data;
    // These are plain text searches: other spacing or another attribute order in the manifest
    // would fail them even with the same meaning.
    EXPECT_NE(m.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(m.find("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">ja-JP<"),
              std::string::npos);
    for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                           "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                           "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(m.find(std::string("<supportedOS Id=\"{") + os + "}\"/>"), std::string::npos) << os;
}

}  // namespace
