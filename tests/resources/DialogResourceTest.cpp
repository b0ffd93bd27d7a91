// The dialog resources that go into zevupdate.exe: every field as the program
// defines it, and field by field the same as the templates the Linux host
// builds its dialogs from.

#include "ResFile.h"

#include "ui/resources/DialogTemplates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using restest::Reader;
using restest::Resource;
using zevtest::Sjis;

// The number under which a .res entry files dialogs; Resource() takes it together with the
// dialog's id.
constexpr uint16_t kRtDialog = 5;
// Predefined window classes are stored as 0xFFFF and one of these atoms instead of a name, so the
// tests compare ordinals and not class texts.
constexpr uint16_t kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

// One control, in a form wide enough for both template formats. The classic format has no help id,
// so helpId stays 0 there, and its 16-bit id is widened to 32 bits.
struct Item {
    uint32_t helpId = 0, exStyle = 0, style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    Reader::SzOrOrd windowClass;
    std::string caption;
    // Length of the creation data behind the control. ParseDialog steps over those bytes without
    // keeping them.
    uint16_t extraCount = 0;
};

// A parsed template of either format. Fields the format or the style leaves out keep their zero
// defaults: a classic template never sets helpId, weight, italic or charset.
struct Dialog {
    bool extended = false;
    uint32_t helpId = 0, exStyle = 0, style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    Reader::SzOrOrd menu, windowClass;
    std::string caption;
    uint16_t pointSize = 0, weight = 0;
    uint8_t italic = 0, charset = 0;
    std::string face;
    std::vector<Item> items;
    // Bytes left after the last item. The tests expect 0, which shows that the item count and
    // every text length led exactly to the end of the resource.
    size_t unreadBytes = 0;
};

// DLGTEMPLATEEX or DLGTEMPLATE, as user32 reads them.
Dialog ParseDialog(const std::string& bytes)
{
    Dialog d;
    Reader r(bytes);
    uint16_t count = 0;
    // A classic template starts with its 32-bit style, an extended one with version 1 and the word
    // 0xFFFF, so bytes 2 and 3 decide. The error dialog's style 0x80C800C0 is stored as C0 00 C8
    // 80: C8 80 there means classic. Without the casts a signed char would give -1 and never equal
    // 0xFF.
    if (bytes.size() >= 4 && static_cast<uint8_t>(bytes[2]) == 0xFF && static_cast<uint8_t>(bytes[3]) == 0xFF) {
        d.extended = true;
        EXPECT_EQ(r.U16(), 1) << "dlgVer";
        EXPECT_EQ(r.U16(), 0xFFFF) << "signature";
        d.helpId = r.U32();
        d.exStyle = r.U32();
        d.style = r.U32();
    } else {
        // The classic format has the two styles in the opposite order to the extended one, both
        // here and in each item.
        d.style = r.U32();
        d.exStyle = r.U32();
    }
    count = r.U16();
    d.x = r.I16();
    d.y = r.I16();
    d.cx = r.I16();
    d.cy = r.I16();
    d.menu = r.NameOrOrdinal();
    d.windowClass = r.NameOrOrdinal();
    d.caption = r.Text();
    // The font fields exist only when this style bit is set. Reading them without it would consume
    // the first item's bytes and shift everything after them.
    if (d.style & 0x40) {  // DS_SETFONT
        d.pointSize = r.U16();
        if (d.extended) {
            d.weight = r.U16();
            d.italic = r.U8();
            d.charset = r.U8();
        }
        d.face = r.Text();
    }
    for (int i = 0; i < count; ++i) {
        Item it;
        // Each item starts on a 4-byte boundary counted from the start of the template, which is
        // position 0 of this reader. The step is taken before an item and not after it, so padding
        // behind the last item would show up in unreadBytes.
        r.AlignTo4();
        if (d.extended) {
            it.helpId = r.U32();
            it.exStyle = r.U32();
            it.style = r.U32();
        } else {
            it.style = r.U32();
            it.exStyle = r.U32();
        }
        it.x = r.I16();
        it.y = r.I16();
        it.cx = r.I16();
        it.cy = r.I16();
        // The classic id is widened without sign: a stored 0xFFFF becomes 65535, not 0xFFFFFFFF.
        it.id = d.extended ? r.U32() : r.U16();
        it.windowClass = r.NameOrOrdinal();
        // Only the text is kept, so a caption given as an ordinal would look like an empty one.
        it.caption = r.NameOrOrdinal().text;
        it.extraCount = r.U16();
        r.Skip(it.extraCount);
        d.items.push_back(it);
    }
    d.unreadBytes = r.Size() - r.Position();
    return d;
}

// What the tests demand of one control. The caption is written in UTF-8 and goes through Sjis()
// before the comparison, because Reader returns code page 932 bytes.
struct ExpectedItem {
    uint32_t id;
    uint16_t classAtom;
    const char* captionUtf8;
    uint32_t style;
    int16_t x, y, cx, cy;
};

// Compares by position, so the order of the controls counts too. A wrong item count returns from
// this function before d.items is indexed; the calling test still goes on to its remaining checks.
void ExpectItems(const Dialog& d, const std::vector<ExpectedItem>& expected)
{
    ASSERT_EQ(d.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const Item& it = d.items[i];
        const ExpectedItem& e = expected[i];
        EXPECT_EQ(it.id, e.id);
        // Checked apart from the number, because a class given as text leaves the ordinal at 0 and
        // the flag tells the two cases apart.
        EXPECT_TRUE(it.windowClass.isOrdinal);
        EXPECT_EQ(it.windowClass.ordinal, e.classAtom);
        EXPECT_EQ(it.caption, Sjis(e.captionUtf8));
        EXPECT_EQ(it.style, e.style);
        EXPECT_EQ(it.exStyle, 0u);
        EXPECT_EQ(it.helpId, 0u);
        EXPECT_EQ(it.extraCount, 0);
        EXPECT_EQ(it.x, e.x);
        EXPECT_EQ(it.y, e.y);
        EXPECT_EQ(it.cx, e.cx);
        EXPECT_EQ(it.cy, e.cy);
    }
}

TEST(DialogResource, MainDialogIsTheExtendedTemplate)
{
    const restest::ResEntry& e = Resource(kRtDialog, 102);
    EXPECT_EQ(e.language, 0x0411);
    Dialog d = ParseDialog(e.data);
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.style, 0x90C800C0u);    // POPUP VISIBLE CAPTION SYSMENU MODALFRAME SETFONT
    EXPECT_EQ(d.exStyle, 0x00040000u);  // APPWINDOW
    EXPECT_EQ(d.helpId, 0u);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 226);
    EXPECT_EQ(d.cy, 249);
    // An absent menu or class is a single zero word, which NameOrOrdinal returns as an empty text
    // and not as an ordinal.
    EXPECT_TRUE(!d.menu.isOrdinal && d.menu.text.empty());
    EXPECT_TRUE(!d.windowClass.isOrdinal && d.windowClass.text.empty());
    EXPECT_EQ(d.caption, "ZEV update");
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.weight, 0);
    EXPECT_EQ(d.italic, 0);
    EXPECT_EQ(d.charset, 1);
    EXPECT_EQ(d.face, Sjis("ＭＳ Ｐゴシック"));
    ExpectItems(d, {
                       {1, kButton, "アップデート実行", 0x50010001, 27, 228, 59, 14},
                       {2, kButton, "終了", 0x50010000, 141, 228, 59, 14},
                       {1001, kEdit, "", 0x50B118C4, 7, 7, 212, 197},
                       {1002, kStatic, "", 0x50020000, 7, 209, 212, 9},
                       {1003, kButton, "README", 0x50010000, 88, 228, 50, 14},
                   });
    EXPECT_EQ(d.unreadBytes, 0u);
}

TEST(DialogResource, ErrorDialogIsTheClassicTemplate)
{
    const restest::ResEntry& e = Resource(kRtDialog, 129);
    EXPECT_EQ(e.language, 0x0411);
    Dialog d = ParseDialog(e.data);
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.style, 0x80C800C0u);  // POPUP CAPTION SYSMENU MODALFRAME SETFONT, not VISIBLE
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 187);
    EXPECT_EQ(d.cy, 49);
    EXPECT_TRUE(!d.menu.isOrdinal && d.menu.text.empty());
    EXPECT_TRUE(!d.windowClass.isOrdinal && d.windowClass.text.empty());
    EXPECT_EQ(d.caption, "error");
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.face, Sjis("ＭＳ Ｐゴシック"));
    // The text control's id is the 16-bit 0xFFFF, so it is expected as 65535.
    ExpectItems(d, {
                       {1, kButton, "OK", 0x50010001, 67, 28, 50, 14},
                       {0xFFFF, kStatic, "設定ファイルが見つかりません。", 0x50020001, 7, 7, 173, 15},
                   });
    EXPECT_EQ(d.unreadBytes, 0u);
}

// The Linux host builds its dialogs from these templates: every field must
// be the one the Windows resource carries.
TEST(DialogResource, ResourcesCarryTheTemplatesOfTheLinuxHost)
{
    // The host's templates name a class by text while the resource holds an atom; this table joins
    // the two.
    const struct {
        const char* label;
        const char* className;
        uint16_t atom;
    } kClasses[] = {{"button", "button", kButton}, {"edit", "edit", kEdit}, {"static", "static", kStatic}};
    for (int id : {102, 129}) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const DialogTemplate* t = FindProgramDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        Dialog d = ParseDialog(Resource(kRtDialog, static_cast<uint16_t>(id)).data);
        EXPECT_EQ(d.extended, t->extended);
        EXPECT_EQ(d.caption, t->caption);
        EXPECT_EQ(d.style, t->style);
        EXPECT_EQ(d.exStyle, t->exStyle);
        EXPECT_EQ(d.x, t->x);
        EXPECT_EQ(d.y, t->y);
        EXPECT_EQ(d.cx, t->cx);
        EXPECT_EQ(d.cy, t->cy);
        EXPECT_EQ(d.pointSize, t->pointSize);
        EXPECT_EQ(d.face, t->faceName);
        // A classic template has no room for these three, so there is nothing in the resource to
        // compare them with.
        if (t->extended) {
            EXPECT_EQ(d.weight, t->weight);
            EXPECT_EQ(d.italic, t->italic);
            EXPECT_EQ(d.charset, t->charset);
        }
        // Must hold before the loop, which uses the host's count to index the parsed items.
        ASSERT_EQ(static_cast<int>(d.items.size()), t->controlCount);
        for (int i = 0; i < t->controlCount; ++i) {
            SCOPED_TRACE("control " + std::to_string(i));
            const ControlTemplate& c = t->controls[i];
            const Item& it = d.items[static_cast<size_t>(i)];
            // The resource keeps 32 bits of an extended id but only the low 16 of a classic one.
            // An id of -1 is therefore expected as 0xFFFFFFFF in the first case and as 65535 in
            // the second.
            EXPECT_EQ(it.id, t->extended ? static_cast<uint32_t>(c.id) : static_cast<uint16_t>(c.id));
            EXPECT_EQ(it.caption, c.caption);
            EXPECT_EQ(it.style, c.style);
            EXPECT_EQ(it.exStyle, c.exStyle);
            EXPECT_EQ(it.x, c.x);
            EXPECT_EQ(it.y, c.y);
            EXPECT_EQ(it.cx, c.cx);
            EXPECT_EQ(it.cy, c.cy);
            // Without this flag a class name missing from the table would match no row, and the
            // atom would go unchecked without a failure.
            bool classKnown = false;
            for (const auto& k : kClasses) {
                if (std::string(c.className) == k.className) {
                    classKnown = true;
                    EXPECT_EQ(it.windowClass.ordinal, k.atom) << k.label;
                }
            }
            EXPECT_TRUE(classKnown) << c.className;
        }
    }
}

}  // namespace
