// The icon IDI_MAIN as zevupdate.exe carries it and as the .ico file holds it:
// the group, and every pixel of both images.

#include "ResFile.h"

#include "ui/resources/IconData.h"

#include <gtest/gtest.h>

namespace {

using restest::Reader;
using restest::Resource;

// The group entry holds only a directory; each image is an icon entry of its own, found by the id
// in that directory.
constexpr uint16_t kRtIcon = 3, kRtGroupIcon = 14;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A 4-bit icon image decoded the way Windows draws it: a pixel whose mask bit
// is set shows the background, the others show their palette colour.
struct Image {
    uint32_t headerSize = 0, planes = 0, bitCount = 0, compression = 0;
    // As stored: height counts the colour rows and the mask rows together, so it is twice the
    // height of the picture.
    int32_t width = 0, height = 0;
    std::vector<std::vector<bool>> transparent;  // [y][x], y from the top
    std::vector<std::vector<Rgb>> colour;
    // Kept beside the colour because a transparent pixel has to use palette entry 0 itself,
    // whatever colour that entry holds.
    std::vector<std::vector<int>> index;
};

// Reads the header, 16 palette entries of 4 bytes, the colour rows and the mask rows, in that
// order. It takes the image to be square with 4 bits per pixel; the header fields are returned for
// ExpectPlusSign to check. A 32-pixel image with a 40-byte header comes to 40 + 64 + 512 + 128 =
// 744 bytes.
Image DecodeImage(const std::string& bytes)
{
    Image img;
    Reader r(bytes);
    img.headerSize = r.U32();
    img.width = static_cast<int32_t>(r.U32());
    img.height = static_cast<int32_t>(r.U32());
    img.planes = r.U16();
    img.bitCount = r.U16();
    img.compression = r.U32();
    // The fields above took 20 bytes; the rest of the header is not needed, and the palette starts
    // right behind it.
    r.Skip(img.headerSize - 20);
    Rgb palette[16];
    // Palette entries are stored blue, green, red and one unused byte, so 00 00 FF 00 is pure red.
    for (Rgb& c : palette) {
        c.b = r.U8();
        c.g = r.U8();
        c.r = r.U8();
        r.U8();
    }
    int n = img.width;
    // Rows are padded to whole 32-bit units. At 32 pixels a colour row takes 16 bytes and a mask
    // row 4; at 16 pixels they take 8 and 4, although 2 bytes would hold the 16 mask bits.
    int colourRow = (n * 4 + 31) / 32 * 4, maskRow = (n + 31) / 32 * 4;
    img.transparent.assign(static_cast<size_t>(n), std::vector<bool>(static_cast<size_t>(n)));
    img.colour.assign(static_cast<size_t>(n), std::vector<Rgb>(static_cast<size_t>(n)));
    img.index.assign(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n)));
    size_t colourStart = r.Position();
    size_t maskStart = colourStart + static_cast<size_t>(colourRow * n);
    // Skip throws when the two bitmaps do not fit, which has to happen before the loop below
    // indexes bytes without a bounds check of its own.
    Reader end(bytes, maskStart);
    end.Skip(static_cast<size_t>(maskRow * n));
    EXPECT_EQ(end.Position(), bytes.size()) << "image size";
    for (int row = 0; row < n; ++row) {  // bottom-up
        // Row 0 of the data is the bottom line of the picture: with n = 32 it becomes y = 31.
        size_t y = static_cast<size_t>(n - 1 - row);
        for (int x = 0; x < n; ++x) {
            uint8_t pair = static_cast<uint8_t>(bytes[colourStart + static_cast<size_t>(row * colourRow + x / 2)]);
            // Two pixels share a byte with the left one in the high half: 0x1A gives index 1 for
            // an even x and 10 for the odd x after it.
            int idx = (x % 2 == 0) ? pair >> 4 : pair & 15;
            uint8_t mask = static_cast<uint8_t>(bytes[maskStart + static_cast<size_t>(row * maskRow + x / 8)]);
            img.index[y][static_cast<size_t>(x)] = idx;
            img.colour[y][static_cast<size_t>(x)] = palette[idx];
            // The leftmost pixel is the top bit of its byte. For x = 10 this tests 0x80 >> 2 =
            // 0x20 in the row's second byte.
            img.transparent[y][static_cast<size_t>(x)] = (mask & (0x80 >> (x % 8))) != 0;
        }
    }
    return img;
}

// Two crossing bars with inclusive bounds. One set of numbers serves both axes, since the sign is
// the same when x and y are swapped.
struct Plus {
    int size, barFirst, barLast, reachFirst, reachLast;
    // In the 32-pixel sign (15, 2) lies in the vertical bar and (2, 15) in the horizontal one,
    // while (2, 2) lies in neither.
    bool Covers(int x, int y) const
    {
        bool vertical = x >= barFirst && x <= barLast && y >= reachFirst && y <= reachLast;
        bool horizontal = y >= barFirst && y <= barLast && x >= reachFirst && x <= reachLast;
        return vertical || horizontal;
    }
};

// 32 x 32: bars 6 pixels thick (13 to 18) from 2 to 29; 16 x 16: 4 pixels (6 to 9) from 1 to 14.
const Plus kImages[] = {{32, 13, 18, 2, 29}, {16, 6, 9, 1, 14}};

struct GroupEntry {
    uint8_t width, height, colours, reserved;
    uint16_t planes, bitCount;
    uint32_t bytes;
    uint32_t idOrOffset;
};

// The directory of a group resource and that of an .ico file differ only in the last field of an
// entry, which isFile selects.
std::vector<GroupEntry> ReadDirectory(const std::string& bytes, bool isFile)
{
    Reader r(bytes);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.U16(), 1);
    uint16_t count = r.U16();
    std::vector<GroupEntry> entries;
    for (int i = 0; i < count; ++i) {
        GroupEntry e;
        e.width = r.U8();
        e.height = r.U8();
        e.colours = r.U8();
        e.reserved = r.U8();
        e.planes = r.U16();
        e.bitCount = r.U16();
        e.bytes = r.U32();
        // A group names its image by a 16-bit resource id, a file by a 32-bit offset from its
        // start. Taking the wrong width would shift every later entry by two bytes.
        e.idOrOffset = isFile ? r.U32() : r.U16();
        entries.push_back(e);
    }
    // A group ends with its last entry, at 6 + 2 * 14 = 34 bytes for two images. In a file the
    // image data follows, so the position says nothing there.
    if (!isFile) {
        EXPECT_EQ(r.Position(), bytes.size());
    }
    return entries;
}

void ExpectPlusSign(const Image& img, const Plus& plus)
{
    EXPECT_EQ(img.headerSize, 40u);
    EXPECT_EQ(img.width, plus.size);
    EXPECT_EQ(img.height, plus.size * 2);
    EXPECT_EQ(img.planes, 1u);
    EXPECT_EQ(img.bitCount, 4u);
    EXPECT_EQ(img.compression, 0u);
    int wrong = 0;
    for (int y = 0; y < plus.size; ++y) {
        for (int x = 0; x < plus.size; ++x) {
            size_t yy = static_cast<size_t>(y), xx = static_cast<size_t>(x);
            bool ok = plus.Covers(x, y)
                          ? !img.transparent[yy][xx] && img.colour[yy][xx] == Rgb{255, 0, 0}
                          : img.transparent[yy][xx] && img.index[yy][xx] == 0;  // mask and black: background shows
            // Every wrong pixel is counted, but only the first five are reported one by one, so a
            // badly broken image does not flood the output.
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(IconResource, GroupNamesBothImagesAndEachIsThePlusSign)
{
    const restest::ResEntry& group = Resource(kRtGroupIcon, 128);
    EXPECT_EQ(group.language, 0x0411);
    std::vector<GroupEntry> entries = ReadDirectory(group.data, false);
    ASSERT_EQ(entries.size(), 2u);
    // Entries are matched with kImages by position, so the 32-pixel image has to come first in the
    // group.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("image " + std::to_string(kImages[i].size));
        const GroupEntry& e = entries[i];
        EXPECT_EQ(e.width, kImages[i].size);
        EXPECT_EQ(e.height, kImages[i].size);
        EXPECT_EQ(e.colours, 16);
        EXPECT_EQ(e.planes, 1);
        EXPECT_EQ(e.bitCount, 4);
        const restest::ResEntry& image = Resource(kRtIcon, static_cast<uint16_t>(e.idOrOffset));
        EXPECT_EQ(image.language, 0x0411);
        EXPECT_EQ(e.bytes, image.data.size());
        ExpectPlusSign(DecodeImage(image.data), kImages[i]);
    }
}

TEST(IconResource, IcoFileHoldsTheSameImages)
{
    const std::string& ico = restest::GeneratedResources().ico;
    std::vector<GroupEntry> entries = ReadDirectory(ico, true);
    std::vector<GroupEntry> group = ReadDirectory(Resource(kRtGroupIcon, 128).data, false);
    ASSERT_EQ(entries.size(), group.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].width, group[i].width);
        // Checked first because substr would silently shorten a range that runs past the end of
        // the file.
        ASSERT_LE(entries[i].idOrOffset + entries[i].bytes, ico.size());
        EXPECT_EQ(ico.substr(entries[i].idOrOffset, entries[i].bytes),
                  Resource(kRtIcon, static_cast<uint16_t>(group[i].idOrOffset)).data);
    }
}

// The Linux host draws its icon from IconData: it must be the same picture.
TEST(IconResource, LinuxHostIconDataIsThePlusSign)
{
    int count = 0;
    const IconImage* images = MainIconImages(&count);
    ASSERT_EQ(count, 2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Rgb{kIconRed, kIconGreen, kIconBlue}), (Rgb{255, 0, 0}));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(images[i].size, kImages[i].size);
        for (int y = 0; y < images[i].size; ++y)
            for (int x = 0; x < images[i].size; ++x)
                ASSERT_EQ(IsIconPixelSet(images[i], x, y), kImages[i].Covers(x, y)) << x << "," << y;
    }
}

}  // namespace
