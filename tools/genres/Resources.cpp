#include "Resources.h"

#include "Bytes.h"
#include "Cp932.h"
#include "ui/resources/DialogTemplates.h"
#include "ui/resource.h"
#include "ui/resources/IconData.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// The predefined window classes of dialog items, by their atoms.
void WriteClass(ByteWriter& w, const char* className)
{
    static const struct {
        const char* name;
        uint16_t atom;
    } kAtoms[] = {{"button", 0x0080},  {"edit", 0x0081},      {"static", 0x0082},
                  {"listbox", 0x0083}, {"scrollbar", 0x0084}, {"combobox", 0x0085}};
    for (const auto& a : kAtoms) {
        if (strcasecmp(a.name, className) == 0) {
            w.U16(0xFFFF);
            w.U16(a.atom);
            return;
        }
    }
    w.Text(Cp932ToUtf16(className));
}

// The standard 16-colour palette, as red, green, blue.
const uint8_t kPalette[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

int PaletteIndexOf(uint8_t r, uint8_t g, uint8_t b)
{
    for (int i = 0; i < 16; ++i)
        if (kPalette[i][0] == r && kPalette[i][1] == g && kPalette[i][2] == b)
            return i;
    std::fprintf(stderr, "genres: icon colour is not in the 16-colour palette\n");
    std::exit(1);
}

int ColourRowBytes(int size)
{
    return (size * 4 + 31) / 32 * 4;
}
int MaskRowBytes(int size)
{
    return (size + 31) / 32 * 4;
}

// Header of a version block; returns its start, for PatchLength.
size_t BeginVersionBlock(ByteWriter& w, const char16_t* key, uint16_t valueLength, uint16_t type)
{
    w.AlignTo4();
    size_t start = w.Size();
    w.U16(0);
    w.U16(valueLength);
    w.U16(type);
    w.Text(key);
    w.AlignTo4();
    return start;
}

void EndVersionBlock(ByteWriter& w, size_t start)
{
    w.PatchU16(start, static_cast<uint16_t>(w.Size() - start));
}

void WriteVersionString(ByteWriter& w, const char16_t* key, const std::u16string& value)
{
    size_t start = BeginVersionBlock(w, key, static_cast<uint16_t>(value.size() + 1), 1);
    w.Text(value);
    EndVersionBlock(w, start);
}

void WriteResource(ByteWriter& out, uint16_t type, uint16_t name, uint16_t memoryFlags, uint16_t language,
                   const std::vector<uint8_t>& data)
{
    out.AlignTo4();
    out.U32(static_cast<uint32_t>(data.size()));
    out.U32(32);  // header size: ordinal type and name
    out.U16(0xFFFF);
    out.U16(type);
    out.U16(0xFFFF);
    out.U16(name);
    out.U32(0);  // data version
    out.U16(memoryFlags);
    out.U16(language);
    out.U32(0);  // version
    out.U32(0);  // characteristics
    out.Append(data);
}

constexpr uint16_t kMoveablePure = 0x0030;
constexpr uint16_t kMoveablePureDiscardable = 0x1030;
constexpr uint16_t kMoveableDiscardable = 0x1010;

}  // namespace

std::vector<uint8_t> DialogResource(const DialogTemplate& d)
{
    ByteWriter w;
    bool hasFont = (d.style & DS_SETFONT) != 0;
    if (d.extended) {
        w.U16(1);       // dlgVer
        w.U16(0xFFFF);  // signature
        w.U32(0);       // help id
        w.U32(d.exStyle);
        w.U32(d.style);
    } else {
        w.U32(d.style);
        w.U32(d.exStyle);
    }
    w.U16(static_cast<uint16_t>(d.controlCount));
    w.I16(d.x);
    w.I16(d.y);
    w.I16(d.cx);
    w.I16(d.cy);
    w.U16(0);  // no menu
    w.U16(0);  // the dialog's own window class
    w.Text(Cp932ToUtf16(d.caption));
    if (hasFont) {
        w.U16(d.pointSize);
        if (d.extended) {
            w.U16(d.weight);
            w.U8(d.italic);
            w.U8(d.charset);
        }
        w.Text(Cp932ToUtf16(d.faceName));
    }
    for (int i = 0; i < d.controlCount; ++i) {
        const ControlTemplate& c = d.controls[i];
        w.AlignTo4();
        if (d.extended) {
            w.U32(0);  // help id
            w.U32(c.exStyle);
            w.U32(c.style);
        } else {
            w.U32(c.style);
            w.U32(c.exStyle);
        }
        w.I16(c.x);
        w.I16(c.y);
        w.I16(c.cx);
        w.I16(c.cy);
        if (d.extended)
            w.U32(static_cast<uint32_t>(c.id));
        else
            w.U16(static_cast<uint16_t>(c.id));
        WriteClass(w, c.className);
        w.Text(Cp932ToUtf16(c.caption));
        w.U16(0);  // no creation data
    }
    return w.Bytes();
}

std::vector<uint8_t> IconImageResource(const IconImage& image)
{
    int n = image.size;
    int colourRow = ColourRowBytes(n);
    int maskRow = MaskRowBytes(n);
    int set = PaletteIndexOf(kIconRed, kIconGreen, kIconBlue);

    ByteWriter w;
    w.U32(40);  // BITMAPINFOHEADER
    w.U32(static_cast<uint32_t>(n));
    w.U32(static_cast<uint32_t>(n * 2));  // colour bits and mask
    w.U16(1);                             // planes
    w.U16(4);                             // bits per pixel
    w.U32(0);                             // BI_RGB
    w.U32(static_cast<uint32_t>((colourRow + maskRow) * n));
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    for (const auto& rgb : kPalette) {
        w.U8(rgb[2]);
        w.U8(rgb[1]);
        w.U8(rgb[0]);
        w.U8(0);
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(colourRow), 0);
        for (int x = 0; x < n; ++x)
            if (IsIconPixelSet(image, x, y))
                row[static_cast<size_t>(x / 2)] |= (x % 2 == 0) ? set << 4 : set;
        w.Append(row);
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(maskRow), 0);
        for (int x = 0; x < n; ++x)
            if (!IsIconPixelSet(image, x, y))
                row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
        w.Append(row);
    }
    return w.Bytes();
}

std::vector<uint8_t> GroupIconResource(const IconImage* images, int count, uint16_t firstId)
{
    ByteWriter w;
    w.U16(0);  // reserved
    w.U16(1);  // icon
    w.U16(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        w.U8(static_cast<uint8_t>(images[i].size));
        w.U8(static_cast<uint8_t>(images[i].size));
        w.U8(16);  // colours
        w.U8(0);
        w.U16(1);  // planes
        w.U16(4);  // bits per pixel
        w.U32(static_cast<uint32_t>(IconImageResource(images[i]).size()));
        w.U16(static_cast<uint16_t>(firstId + i));
    }
    return w.Bytes();
}

std::vector<uint8_t> IconFile(const IconImage* images, int count)
{
    ByteWriter w;
    w.U16(0);
    w.U16(1);
    w.U16(static_cast<uint16_t>(count));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        uint32_t size = static_cast<uint32_t>(IconImageResource(images[i]).size());
        w.U8(static_cast<uint8_t>(images[i].size));
        w.U8(static_cast<uint8_t>(images[i].size));
        w.U8(16);
        w.U8(0);
        w.U16(1);
        w.U16(4);
        w.U32(size);
        w.U32(offset);
        offset += size;
    }
    for (int i = 0; i < count; ++i)
        w.Append(IconImageResource(images[i]));
    return w.Bytes();
}

// The program's version, from the project() line of the top CMakeLists.txt.
#if !defined(ZEV_VERSION_MAJOR) || !defined(ZEV_VERSION_MINOR) || !defined(ZEV_VERSION_PATCH) ||                       \
    !defined(ZEV_VERSION_TWEAK)
#error "build with -DZEV_VERSION_MAJOR=... -DZEV_VERSION_MINOR=... -DZEV_VERSION_PATCH=... -DZEV_VERSION_TWEAK=..."
#endif

namespace {

std::u16string Decimal(uint32_t n)
{
    std::u16string s;
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return s;
}

}  // namespace

std::vector<uint8_t> VersionResource()
{
    const uint32_t kVersionMS = (uint32_t{ZEV_VERSION_MAJOR} << 16) | uint32_t{ZEV_VERSION_MINOR};
    const uint32_t kVersionLS = (uint32_t{ZEV_VERSION_PATCH} << 16) | uint32_t{ZEV_VERSION_TWEAK};
    const std::u16string kName = u"zevupdate";
    const std::u16string kVersionText = Decimal(ZEV_VERSION_MAJOR) + u", " + Decimal(ZEV_VERSION_MINOR) + u", " +
                                        Decimal(ZEV_VERSION_PATCH) + u", " + Decimal(ZEV_VERSION_TWEAK);

    ByteWriter w;
    size_t root = BeginVersionBlock(w, u"VS_VERSION_INFO", 52, 0);
    w.U32(0xFEEF04BD);  // VS_FIXEDFILEINFO signature
    w.U32(0x00010000);  // structure version
    w.U32(kVersionMS);  // file version
    w.U32(kVersionLS);
    w.U32(kVersionMS);  // product version
    w.U32(kVersionLS);
    w.U32(0x3F);  // VS_FFI_FILEFLAGSMASK
    w.U32(0);     // no flags
    w.U32(0x4);   // VOS__WINDOWS32
    w.U32(0x1);   // VFT_APP
    w.U32(0);     // subtype
    w.U32(0);     // date
    w.U32(0);

    size_t stringInfo = BeginVersionBlock(w, u"StringFileInfo", 0, 1);
    size_t table = BeginVersionBlock(w, u"041104B0", 0, 1);
    const struct {
        const char16_t* key;
        std::u16string value;
    } kStrings[] = {
        {u"Comments", u""},
        {u"CompanyName", u""},
        {u"FileDescription", kName},
        {u"FileVersion", kVersionText},
        {u"InternalName", kName},
        {u"LegalCopyright", u""},
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"zevupdate.exe"},
        {u"PrivateBuild", u""},
        {u"ProductName", kName},
        {u"ProductVersion", kVersionText},
        {u"SpecialBuild", u""},
    };
    for (const auto& s : kStrings)
        WriteVersionString(w, s.key, s.value);
    EndVersionBlock(w, table);
    EndVersionBlock(w, stringInfo);

    size_t varInfo = BeginVersionBlock(w, u"VarFileInfo", 0, 1);
    size_t translation = BeginVersionBlock(w, u"Translation", 4, 0);
    w.U16(kLangJapanese);
    w.U16(0x04B0);  // Unicode
    EndVersionBlock(w, translation);
    EndVersionBlock(w, varInfo);
    EndVersionBlock(w, root);
    return w.Bytes();
}

std::vector<uint8_t> ResourceFile(const std::string& manifest)
{
    ByteWriter out;
    // The empty entry that marks a 32-bit resource file.
    out.U32(0);
    out.U32(32);
    out.U16(0xFFFF);
    out.U16(0);
    out.U16(0xFFFF);
    out.U16(0);
    out.U32(0);
    out.U16(0);
    out.U16(0);
    out.U32(0);
    out.U32(0);

    for (int id : {IDD_UPDATER_DIALOG, IDD_ERROR}) {
        const DialogTemplate* d = FindProgramDialogTemplate(id);
        if (d == nullptr) {
            std::fprintf(stderr, "genres: no dialog template %d\n", id);
            std::exit(1);
        }
        WriteResource(out, kRtDialog, static_cast<uint16_t>(id), kMoveablePureDiscardable, kLangJapanese,
                      DialogResource(*d));
    }

    int count = 0;
    const IconImage* images = MainIconImages(&count);
    const uint16_t kFirstIconId = 1;
    for (int i = 0; i < count; ++i)
        WriteResource(out, kRtIcon, static_cast<uint16_t>(kFirstIconId + i), kMoveableDiscardable, kLangJapanese,
                      IconImageResource(images[i]));
    WriteResource(out, kRtGroupIcon, IDI_MAIN, kMoveablePureDiscardable, kLangJapanese,
                  GroupIconResource(images, count, kFirstIconId));

    WriteResource(out, kRtVersion, 1, kMoveablePure, kLangJapanese, VersionResource());
    WriteResource(out, kRtManifest, 1, kMoveablePure, kLangJapanese,
                  std::vector<uint8_t>(manifest.begin(), manifest.end()));
    out.AlignTo4();
    return out.Bytes();
}
