// The .LNK bytes themselves: the fields that every reader depends on, at the
// offsets the published format gives them.
#include <gtest/gtest.h>

#include <ostream>

#include "support/TestSupport.h"
#include "host/posix/shell32/LnkWriter.h"

namespace {

using zev::posix::BuildLnkFile;
using zev::posix::LnkContents;

// Reads four bytes, lowest first, whatever the byte order of the machine: 4C 00 00 00 gives 0x4C.
// at() throws when the file is too short, so the test fails instead of reading past the end.
DWORD Dword(const std::string& b, size_t at)
{
    DWORD v = 0;
    // Starts at the highest byte and shifts it up. Without the unsigned cast a byte such as 0xEF
    // could be sign-extended and overwrite the bytes above it.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

WORD Word(const std::string& b, size_t at)
{
    return static_cast<WORD>(static_cast<unsigned char>(b.at(at)) | (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

// The count is in 16-bit units, not bytes. A NUL does not stop the read, so callers can include
// the terminator in what they compare.
std::u16string Utf16At(const std::string& b, size_t at, size_t count)
{
    std::u16string s;
    for (size_t i = 0; i < count; ++i)
        s.push_back(static_cast<char16_t>(Word(b, at + 2 * i)));
    return s;
}

// The path is given in both encodings, and the two must name the same file. Fields not set here
// keep their defaults; the tests count on the description and arguments being empty.
LnkContents JapaneseTarget()
{
    LnkContents link;
    link.targetPath = zevtest::Sjis("C:\\アプリ\\表示.exe");  // 表 ends in the byte 0x5C
    link.targetPathUtf16 = u"C:\\アプリ\\表示.exe";
    return link;
}

TEST(LnkFile, HeaderHasSizeClassIdShowCommandAndTargetFacts)
{
    LnkContents link = JapaneseTarget();
    link.fileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    // The low half comes first. The two halves differ, so writing them in the wrong order would
    // show at 0x2C and 0x30.
    link.writeTime = {0x89ABCDEF, 0x01D2A3B4};
    link.fileSize = 123456;
    std::string b;
    ASSERT_TRUE(BuildLnkFile(link, &b));

    ASSERT_GE(b.size(), 0x4Cu);
    EXPECT_EQ(Dword(b, 0), 0x4Cu);
    // The first field of the class id is stored lowest byte first, so 0x00021401 appears as 01 14
    // 02 00; the last eight bytes stand in written order.
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // The length is given because the id contains zero bytes, which would end a plain C string.
    EXPECT_EQ(b.substr(4, 16), std::string(reinterpret_cast<const char*>(clsid), 16));
    EXPECT_EQ(Dword(b, 0x18), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Dword(b, 0x2C), 0x89ABCDEFu);  // WriteTime
    EXPECT_EQ(Dword(b, 0x30), 0x01D2A3B4u);
    EXPECT_EQ(Dword(b, 0x34), 123456u);  // FileSize
    EXPECT_EQ(Dword(b, 0x38), 0u);       // IconIndex
    EXPECT_EQ(Dword(b, 0x3C), static_cast<DWORD>(SW_SHOWNORMAL));
    EXPECT_EQ(Word(b, 0x40), 0u);  // HotKey
}

struct FlagCase {
    const char* name;
    std::u16string description;
    std::u16string arguments;
    DWORD flags;
};
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class LnkFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LnkFlags, StringsAppearOnlyWhenSetAndInOrder)
{
    const FlagCase& c = GetParam();
    LnkContents link = JapaneseTarget();
    link.description = c.description;
    link.arguments = c.arguments;
    std::string b;
    ASSERT_TRUE(BuildLnkFile(link, &b));

    // Compares the whole flags field, so a flag set without its string fails as well as a missing
    // one.
    EXPECT_EQ(Dword(b, 0x14), c.flags);
    // No ID list: the LinkInfo follows the header, the strings follow it.
    size_t at = 0x4C + Dword(b, 0x4C);
    // Each string is a 16-bit count of characters and then the characters, with no NUL. A
    // description of two characters moves the position on by 2 + 2 * 2 = 6 bytes.
    if (!c.description.empty()) {
        ASSERT_EQ(Word(b, at), c.description.size());
        EXPECT_EQ(Utf16At(b, at + 2, c.description.size()), c.description);
        at += 2 + 2 * c.description.size();
    }
    if (!c.arguments.empty()) {
        ASSERT_EQ(Word(b, at), c.arguments.size());
        EXPECT_EQ(Utf16At(b, at + 2, c.arguments.size()), c.arguments);
        at += 2 + 2 * c.arguments.size();
    }
    ASSERT_EQ(b.size(), at + 4) << "only the terminal block may follow the strings";
    EXPECT_EQ(Dword(b, at), 0u);
}

// Set in every case, since each one has a target path and strings in Unicode.
const DWORD kInfoUnicode = zev::posix::LNK_HAS_LINK_INFO | zev::posix::LNK_IS_UNICODE;
INSTANTIATE_TEST_SUITE_P(
    Cases, LnkFlags,
    ::testing::Values(FlagCase{"Bare", u"", u"", kInfoUnicode},
                      FlagCase{"Arguments", u"", u"-q \"日本 語\"", kInfoUnicode | zev::posix::LNK_HAS_ARGUMENTS},
                      FlagCase{"Description", u"説明", u"", kInfoUnicode | zev::posix::LNK_HAS_NAME},
                      FlagCase{"Both", u"説明", u"/x",
                               kInfoUnicode | zev::posix::LNK_HAS_NAME | zev::posix::LNK_HAS_ARGUMENTS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LnkFile, LinkInfoHoldsTheLocalPathInBothForms)
{
    LnkContents link = JapaneseTarget();
    std::string b;
    ASSERT_TRUE(BuildLnkFile(link, &b));
    // Offsets inside LinkInfo count from its own start, so the header is cut off first.
    const std::string info = b.substr(0x4C);

    EXPECT_EQ(Dword(info, 4), 0x24u);  // header with the Unicode offsets
    EXPECT_EQ(Dword(info, 8), 1u);     // VolumeIDAndLocalBasePath
    const DWORD volume = Dword(info, 12);
    EXPECT_EQ(Dword(info, volume + 4), 3u);  // DRIVE_FIXED
    const DWORD ansi = Dword(info, 16);
    // The extra character takes in the terminating NUL. The match also shows that the 0x5C inside
    // 表 was not taken for a separator.
    EXPECT_EQ(info.substr(ansi, link.targetPath.size() + 1), link.targetPath + '\0');
    // The whole path is in the base part, so the suffix is an empty string, but its NUL must still
    // be there.
    const DWORD suffix = Dword(info, 24);
    EXPECT_EQ(info.at(suffix), '\0');
    const DWORD unicode = Dword(info, 28);
    EXPECT_EQ(Utf16At(info, unicode, link.targetPathUtf16.size() + 1), link.targetPathUtf16 + u'\0');
    const DWORD suffixUnicode = Dword(info, 32);
    EXPECT_EQ(Word(info, suffixUnicode), 0u);
    // The Unicode suffix comes last and is only a two-byte NUL, hence the 2.
    EXPECT_EQ(Dword(info, 0), suffixUnicode + 2) << "LinkInfoSize covers exactly its fields";
}

TEST(LnkFile, StringTooLongForItsCountIsRefused)
{
    LnkContents link = JapaneseTarget();
    // 0x10000 is one more than a 16-bit count can hold and would wrap to 0, giving a file whose
    // strings are misread.
    link.arguments.assign(0x10000, u'a');
    std::string b;
    EXPECT_FALSE(BuildLnkFile(link, &b));
    // 0xFFFF is the largest count that fits, so the limit is tested from both sides.
    link.arguments.resize(0xFFFF);
    EXPECT_TRUE(BuildLnkFile(link, &b));
}

}  // namespace
