// user.reg as people see it: the text we write, files written by hand, and
// files we cannot read, which must never be replaced.

#include "RegistryFixture.h"

namespace zevtest {
namespace {

using std::string_literals::operator""s;

// Checks user.reg in both directions. Registry calls must produce an exact text, and text put in
// the file by hand must come back through the calls with the right types and bytes, also after a
// later write has rewritten the file. Text outside code page 932 must survive such a rewrite, and
// an empty or missing file counts as an empty hive. For broken texts each call must fail and leave
// the bytes alone; ParseHive is then run on the same text to see which line it reports.
TEST_F(RegistryTest, WritesRegeditText)
{
    HKEY key = Create("Software\\Sample\\PhotoTool");
    ASSERT_EQ(Set(key, "ExecuteProgram", REG_SZ, "C:\\Apps\\PhotoTool\\phototool.exe\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Count", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    // This type is written as hex(2), one pair of digits per byte with the NUL included: C, colon,
    // backslash, NUL become 43,3a,5c,00.
    ASSERT_EQ(Set(key, "Expand", REG_EXPAND_SZ, "C:\\\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "", REG_SZ, "x\0"s), ERROR_SUCCESS);
    RegCloseKey(key);
    // A key without values must still get its header line, or it would be lost on the next read.
    RegCloseKey(Create("Software\\Sample\\TextPad"));

    // Each parent key gets a header of its own before its child, and values keep the order in
    // which they were set, so the unnamed value, written as @, comes last.
    EXPECT_EQ(HiveText(), "REGEDIT4\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Sample]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Sample\\PhotoTool]\n"
                          "\"ExecuteProgram\"=\"C:\\\\Apps\\\\PhotoTool\\\\phototool.exe\"\n"
                          "\"Count\"=dword:00000001\n"
                          "\"Expand\"=hex(2):43,3a,5c,00\n"
                          "@=\"x\"\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Sample\\TextPad]\n"
                          "\n");
}

// A file as a person writes it: CR LF, a byte order mark, comments, blank
// lines, header keys only, odd case, a wrapped hex list, a value on the root,
// single backslashes in a path.
const char kHandWritten[] = "\xEF\xBB\xBFREGEDIT4\r\n"
                            "; tools on this machine\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER]\r\n"
                            "\"Top\"=dword:2a\r\n"
                            "\r\n"
                            "[hkey_current_user\\Software\\Sample\\PhotoTool]\r\n"
                            "  \"ExecuteProgram\" = \"C:\\\\Apps\\\\PhotoTool\\\\phototool.exe\"\r\n"
                            "\"Expand\"=hex(2):43,3a,\\\r\n"
                            "    5c,00\r\n"
                            "\"Blob\"=HEX:DE,AD , BE,EF,\r\n"
                            "\r\n"
                            "   ; indented comment\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Sample\\TextPad]\r\n"
                            "\"ExecuteProgram\"=\"C:\\Tools\\textpad.exe\"\r\n"
                            "\"Name\"=\"日本語\"\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Sample\\PhotoTool]\r\n"
                            "\"Later\"=\"merged into the same key\"\r\n";

TEST_F(RegistryTest, ReadsHandWrittenFile)
{
    WriteFile(HiveFile(), kHandWritten);
    // Top is dword:2a, hexadecimal for 42. Blob ends in a comma and has blanks between its bytes,
    // yet yields four bytes. Name is UTF-8 in the file and comes back as code page 932 bytes.
    // Later stands under a second header for PhotoTool and joins the values of the first.
    struct Expect {
        const char* key;
        const char* name;
        DWORD type;
        // The std::string literals keep embedded NULs, so the closing NUL of a string value is
        // compared too.
        std::string data;
    } expected[] = {
        {"", "Top", REG_DWORD, Dword(42)},
        {"Software\\Sample\\PhotoTool", "ExecuteProgram", REG_SZ, "C:\\Apps\\PhotoTool\\phototool.exe\0"s},
        {"Software\\Sample\\PhotoTool", "Expand", REG_EXPAND_SZ, "C:\\\0"s},
        {"Software\\Sample\\PhotoTool", "Blob", REG_BINARY, "\xDE\xAD\xBE\xEF"s},
        {"Software\\Sample\\PhotoTool", "Later", REG_SZ, "merged into the same key\0"s},
        {"Software\\Sample\\TextPad", "ExecuteProgram", REG_SZ, "C:\\Tools\\textpad.exe\0"s},
        {"Software\\Sample\\TextPad", "Name", REG_SZ, Sjis("日本語") + '\0'},
    };
    for (const Expect& e : expected) {
        // For the empty key path the open yields HKEY_CURRENT_USER itself, where Top lives.
        QueryResult q = QueryPath(e.key, e.name);
        EXPECT_EQ(q.result, ERROR_SUCCESS) << e.key << " " << e.name;
        EXPECT_EQ(q.type, e.type) << e.name;
        EXPECT_EQ(q.data, e.data) << e.name;
    }
    // Keys named only as part of a longer path exist too.
    HKEY parent = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Sample", 0, KEY_READ, &parent), ERROR_SUCCESS);
    RegCloseKey(parent);

    // A write keeps every key and value of the file.
    HKEY key = Create("Software\\Sample\\TextPad");
    ASSERT_EQ(Set(key, "Count", REG_DWORD, Dword(3)), ERROR_SUCCESS);
    RegCloseKey(key);
    for (const Expect& e : expected)
        EXPECT_EQ(QueryPath(e.key, e.name).data, e.data) << e.name;
    EXPECT_EQ(QueryPath("Software\\Sample\\TextPad", "Count").data, Dword(3));
    // The file came in with CR LF; the rewrite ends its lines with LF alone.
    EXPECT_EQ(HiveText().find('\r'), std::string::npos);
}

TEST_F(RegistryTest, TextWithoutCp932FormSurvivesRewrites)
{
    // Neither the emoji nor the accented letter exists in code page 932.
    WriteFile(HiveFile(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Mine]\n\"Note\"=\"caf\xC3\xA9 \xF0\x9F\x98\x80\"\n");
    // An unrelated key is enough to make the whole file be written again.
    RegCloseKey(Create("Software\\Other"));
    EXPECT_NE(HiveText().find("\"Note\"=\"caf\xC3\xA9 \xF0\x9F\x98\x80\"\n"), std::string::npos) << HiveText();
}

TEST_F(RegistryTest, EmptyOrMissingFileIsAnEmptyHive)
{
    // The prefix has no user.reg yet; the second query finds it with zero bytes. Both must mean a
    // missing key and not a corrupt hive.
    EXPECT_EQ(QueryPath("Software", "v").result, ERROR_FILE_NOT_FOUND);
    WriteFile(HiveFile(), "");
    EXPECT_EQ(QueryPath("Software", "v").result, ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    RegCloseKey(Create("Software", &disposition));
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(HiveText(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n");
}

// text is the whole file. line counts from 1, header included.
struct CorruptCase {
    const char* label;
    const char* text;
    size_t line;  // the line a person has to mend
};

class CorruptHive : public RegistryTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptHive, FailsEveryCallAndIsNeverOverwritten)
{
    const std::string text = GetParam().text;
    WriteFile(HiveFile(), text);

    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, "v", REG_SZ, "x\0"s), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "v"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Kept"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "v").result, ERROR_REGISTRY_CORRUPT);
    // Compared after the create, the set and both deletes have been tried.
    EXPECT_EQ(HiveText(), text);

    // The calls return an error code without a position, so the parser is asked directly. line
    // starts at 0, which no case expects, so a position left unset fails.
    zev::posix::RegKeyNode root;
    size_t line = 0;
    EXPECT_FALSE(zev::posix::ParseHive(text, &root, &line));
    EXPECT_EQ(line, GetParam().line);
}

// Each text is refused at its line: a file without the REGEDIT4 line fails at 1, a value before
// any key header at 2. hex:100 is 256 and does not fit a byte, and dword:123456789 has nine digits
// where 32 bits take eight.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptHive,
    ::testing::Values(
        CorruptCase{"NoHeader", "[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"x\"\n", 1},
        CorruptCase{"UnicodeExport", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Kept]\n",
                    1},
        CorruptCase{"ValueBeforeKey", "REGEDIT4\n\"v\"=\"x\"\n[HKEY_CURRENT_USER\\Software\\Kept]\n", 2},
        CorruptCase{"UnterminatedString", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"C:\\\n", 3},
        CorruptCase{"BadHexByte", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=hex:01,zz\n", 3},
        CorruptCase{"HexByteTooWide", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=hex:100\n", 3},
        CorruptCase{"DwordTooWide", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=dword:123456789\n", 3},
        CorruptCase{"OtherRoot", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kept]\n", 2},
        CorruptCase{"KeyDeletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\Software\\Kept]\n", 2},
        CorruptCase{"ValueDeletion", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=-\n", 3},
        CorruptCase{"UnknownType", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=str(2):\"x\"\n", 3},
        CorruptCase{"EmptyKeyName", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\\\Kept]\n", 2},
        CorruptCase{"UnclosedHeader", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept\n", 2},
        CorruptCase{"StrayText", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\nv=x\n", 3},
        CorruptCase{"TextAfterString", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"v\"=\"x\" y\n", 3}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zevtest
