// The registry calls as the updater and its tests use them: values, sizes,
// key creation, names, handles and errors.

#include "RegistryFixture.h"

#include <cstring>

namespace zevtest {
namespace {

using std::string_literals::operator""s;

// ------------------------------------------------------------ value types

struct ValueCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* label;
    DWORD type;
    // The exact bytes passed to the call, including a terminating NUL where the case has one.
    // Nothing is added for the cases that lack it.
    std::string data;
    std::string fileLine;  // how the value is written in user.reg
};

class ValueRoundTrip : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// The writing handle is closed first, and the value is then looked up again by path. Type and
// bytes must survive that, and the file must hold the expected notation.
TEST_P(ValueRoundTrip, ReadsBackTypeAndBytesThroughTheFile)
{
    const ValueCase& c = GetParam();
    HKEY key = Create("Software\\Types");
    ASSERT_EQ(Set(key, "v", c.type, c.data), ERROR_SUCCESS);
    RegCloseKey(key);

    QueryResult q = QueryPath("Software\\Types", "v");
    ASSERT_EQ(q.result, ERROR_SUCCESS);
    EXPECT_EQ(q.type, c.type);
    EXPECT_EQ(q.data, c.data);
    // The newlines on both sides force a match of the whole line; without them a longer line that
    // merely starts or ends alike would pass.
    EXPECT_NE(HiveText().find("\n" + c.fileLine + "\n"), std::string::npos) << HiveText();
}

// REG_SZ is written as quoted text only if it ends in its single NUL, has no line break and
// converts to Unicode and back to the same bytes; otherwise it falls back to hex(1). A DWORD needs
// exactly four bytes for the dword form, low byte first: 01 02 03 04 gives 04030201, while three
// bytes give hex(4). Other types carry their number in hex, so REG_QWORD, 11, is hex(b), and plain
// hex is REG_BINARY. The s suffix keeps NULs inside the literals.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueRoundTrip,
    ::testing::Values(ValueCase{"Sz", REG_SZ, "C:\\Apps\\PhotoTool\\phototool.exe\0"s,
                                R"("v"="C:\\Apps\\PhotoTool\\phototool.exe")"},
                      ValueCase{"SzQuote", REG_SZ, "say \"hi\"\0"s, R"("v"="say \"hi\"")"},
                      ValueCase{"SzEmpty", REG_SZ, "\0"s, R"("v"="")"},
                      ValueCase{"SzNoNul", REG_SZ, "abc", R"("v"=hex(1):61,62,63)"},
                      ValueCase{"SzZeroBytes", REG_SZ, "", R"("v"=hex(1):)"},
                      ValueCase{"SzInnerNul", REG_SZ, "a\0b\0"s, R"("v"=hex(1):61,00,62,00)"},
                      ValueCase{"SzLineBreak", REG_SZ, "a\r\nb\0"s, R"("v"=hex(1):61,0d,0a,62,00)"},
                      ValueCase{"SzLoneLeadByte", REG_SZ, "\x81\0"s, R"("v"=hex(1):81,00)"},
                      // Both read as a character whose code page 932 form is another pair of bytes.
                      ValueCase{"SzNecRowThirteen", REG_SZ, "\x87\x90\0"s, R"("v"=hex(1):87,90,00)"},
                      ValueCase{"SzNecSelectedIbm", REG_SZ, "x\xED\x40\0"s, R"("v"=hex(1):78,ed,40,00)"},
                      ValueCase{"ExpandSz", REG_EXPAND_SZ, "C:\\\0"s, R"("v"=hex(2):43,3a,5c,00)"},
                      ValueCase{"Binary", REG_BINARY, "\x00\xff\x10"s, R"("v"=hex:00,ff,10)"},
                      ValueCase{"Dword", REG_DWORD, "\x01\x02\x03\x04"s, R"("v"=dword:04030201)"},
                      ValueCase{"DwordShort", REG_DWORD, "\x01\x02\x03"s, R"("v"=hex(4):01,02,03)"},
                      ValueCase{"MultiSz", REG_MULTI_SZ, "a\0b\0\0"s, R"("v"=hex(7):61,00,62,00,00)"},
                      ValueCase{"Qword", REG_QWORD, "\x01\0\0\0\0\0\0\x80"s, R"("v"=hex(b):01,00,00,00,00,00,00,80)"},
                      ValueCase{"None", REG_NONE, "", R"("v"=hex(0):)"},
                      ValueCase{"OddType", 0x12345678, "\x01"s, R"("v"=hex(12345678):01)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, LongBinaryIsWrappedAndReadBack)
{
    std::string data;
    // Steps of 7 run through all 256 byte values before repeating, so 300 bytes cover each value
    // at least once, NUL and line break characters included.
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<char>(i * 7));
    HKEY key = Create("Software\\Wide");
    ASSERT_EQ(Set(key, "blob", REG_BINARY, data), ERROR_SUCCESS);
    RegCloseKey(key);

    std::string text = HiveText();
    size_t start = 0;
    int continued = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // The line is cut before its newline but still includes the continuation backslash, so the
        // limit of 80 counts that too.
        EXPECT_LE(line.size(), 80u) << line;
        if (!line.empty() && line.back() == '\\')
            ++continued;
        start = end + 1;
    }
    // 300 bytes take two digits each plus 299 commas, 899 characters, which cannot fit in fewer
    // than twelve lines of 80.
    EXPECT_GT(continued, 5);
    QueryResult q = QueryPath("Software\\Wide", "blob");
    EXPECT_EQ(q.result, ERROR_SUCCESS);
    EXPECT_EQ(q.data, data);
}

// Null and the empty string both name the key's default value. Each is used once to write and once
// to read, crosswise, so a difference between the two would show.
TEST_F(RegistryTest, DefaultValueByNullOrEmptyName)
{
    HKEY key = Create("Software\\Default");
    ASSERT_EQ(Set(key, nullptr, REG_SZ, "one\0"s), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "").data, "one\0"s);
    ASSERT_EQ(Set(key, "", REG_SZ, "two\0"s), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr).data, "two\0"s);
    // In the file the default value has no quoted name but a bare @, and it holds the second text,
    // as the second write replaced the first.
    EXPECT_NE(HiveText().find("\n@=\"two\"\n"), std::string::npos) << HiveText();
    RegCloseKey(key);
}

// ------------------------------------------------------------ names

TEST_F(RegistryTest, KeysAndValuesMatchWithoutCaseAndKeepTheirSpelling)
{
    HKEY key = Create("Software\\Sample\\PhotoTool");
    ASSERT_EQ(Set(key, "ExecuteProgram", REG_SZ, "C:\\a\\b.exe\0"s), ERROR_SUCCESS);
    RegCloseKey(key);

    QueryResult q = QueryPath("SOFTWARE\\sample\\phototool", "EXECUTEprogram");
    EXPECT_EQ(q.result, ERROR_SUCCESS);
    EXPECT_EQ(q.data, "C:\\a\\b.exe\0"s);

    DWORD disposition = 0;
    // Another spelling of an existing path must open that key, not create a sibling that differs
    // only in case.
    key = Create("software\\SAMPLE\\PHOTOTOOL", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // Replaces the data under the first spelling of the name; the spelling used for this write is
    // not taken over.
    ASSERT_EQ(Set(key, "executeprogram", REG_SZ, "C:\\c\\d.exe\0"s), ERROR_SUCCESS);
    RegCloseKey(key);

    std::string text = HiveText();
    EXPECT_EQ(text.find("[HKEY_CURRENT_USER\\SOFTWARE"), std::string::npos) << text;
    // Header and value are searched as one string, so the value must stand directly below its own
    // key, still in the spelling it was created with.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Sample\\PhotoTool]\n"
                        "\"ExecuteProgram\"=\"C:\\\\c\\\\d.exe\"\n"),
              std::string::npos)
        << text;
    // Neither a second value nor a renamed one may appear in the spelling of the later write.
    EXPECT_EQ(text.find("executeprogram"), std::string::npos) << text;
}

// Beyond ASCII, key and value names fold as file names do: every letter code
// page 932 holds, by Windows' upper-case mapping.
TEST_F(RegistryTest, NamesFoldEveryLetterOfCodePage932)
{
    const struct {
        const char* stored;  // UTF-8, a key and a value of that name
        const char* asked;
        bool same;
    } cases[] = {
        {"ＰｈｏｔｏＴｏｏｌ", "ｐＨＯＴＯｔＯＯＬ", true},
        {"Ωμεγα", "ωΜΕΓΑ", true},
        {"Программа", "пРОГРАММА", true},
        {"Ёлка", "ёЛКА", true},
        {"ⅰⅱ", "ⅠⅡ", true},
        {"Ｔｏｏｌ", "Tool", false},  // full-width and ASCII letters are other letters
    };
    // The cases share one hive and their keys pile up, so the names have to stay distinct from
    // case to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.asked);
        const std::string stored = Sjis(c.stored), asked = Sjis(c.asked);
        HKEY key = Create("Software\\" + stored);
        ASSERT_EQ(Set(key, stored.c_str(), REG_SZ, "v\0"s), ERROR_SUCCESS);
        RegCloseKey(key);

        // Has to run before the Create below, which would make the asked key itself when the names
        // do not match.
        EXPECT_EQ(QueryPath("Software\\" + asked, asked.c_str()).result, c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        DWORD disposition = 0;
        key = Create("Software\\" + asked, &disposition);
        EXPECT_EQ(disposition, static_cast<DWORD>(c.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY));
        // Asks under the stored spelling inside the key just obtained. If the names are the same
        // it is the original key with its value; if not, it is a new key without values.
        EXPECT_EQ(Query(key, stored.c_str()).result, c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        RegCloseKey(key);
    }
}

TEST_F(RegistryTest, JapaneseNamesAndDataAreCp932OutsideAndUtf8InTheFile)
{
    // ソ is 0x83 0x5C in code page 932: its second byte is a backslash.
    std::string subKey = Sjis("Software\\ソフト\\表示");
    std::string name = Sjis("実行ファイル");
    // The NUL is appended after the conversion, so it is part of the data that is stored and
    // compared.
    std::string path = Sjis("C:\\アプリ\\ソフト\\tool.exe") + '\0';
    // Makes sure the conversion really yields a backslash as second byte; otherwise the checks
    // below would prove nothing about it.
    ASSERT_EQ(std::string(Sjis("ソ")), "\x83\x5C");

    HKEY key = Create(subKey);
    ASSERT_EQ(Set(key, name.c_str(), REG_SZ, path), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "so", REG_SZ, "\x83\x5C\0"s), ERROR_SUCCESS);
    RegCloseKey(key);

    std::string text = HiveText();
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\ソフト]\n"), std::string::npos) << text;
    // Real path separators are doubled as escapes, but the 0x5C inside a two-byte character is
    // not: the file shows that character alone between the quotes.
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\ソフト\\表示]\n"
                        "\"実行ファイル\"=\"C:\\\\アプリ\\\\ソフト\\\\tool.exe\"\n"
                        "\"so\"=\"ソ\"\n"),
              std::string::npos)
        << text;

    QueryResult q = QueryPath(subKey, name.c_str());
    ASSERT_EQ(q.result, ERROR_SUCCESS);
    EXPECT_EQ(q.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(q.data, path);
    EXPECT_EQ(QueryPath(subKey, "so").data, "\x83\x5C\0"s);
    // The 0x5C inside ソ never separates names.
    EXPECT_EQ(QueryPath(Sjis("Software\\ソ"), "so").result, ERROR_FILE_NOT_FOUND);
}

// 0x81 is a lead byte that needs a second byte, so alone it is no character. Creating or writing
// under such a name is an error of its own, while a query just finds nothing.
TEST_F(RegistryTest, NameThatIsNotCp932IsRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\\x81", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_NAME);
    key = Create("Software\\Names");
    EXPECT_EQ(Set(key, "\x81", REG_SZ, "x\0"s), ERROR_INVALID_NAME);
    EXPECT_EQ(Query(key, "\x81").result, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// user.reg has one line per key header and per value: a line break in a name
// cannot be written there, and storing one would leave a file no later call
// can read.
TEST_F(RegistryTest, NameWithLineBreakIsRefusedAndTheHiveStaysReadable)
{
    HKEY key = Create("Software\\Names");
    // This value is stored before the refused names are tried and read again at the end, which
    // shows that the file can still be parsed.
    ASSERT_EQ(Set(key, "kept", REG_DWORD, Dword(7)), ERROR_SUCCESS);
    for (const char* name : {"line\nbreak", "line\r\nbreak"}) {
        HKEY sub = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
                  ERROR_INVALID_NAME);
        EXPECT_EQ(sub, nullptr);
        // Only creating and writing report the name as invalid; opening and querying treat it as a
        // name that does not exist.
        EXPECT_EQ(RegOpenKeyExA(key, name, 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(Set(key, name, REG_SZ, "x\0"s), ERROR_INVALID_NAME);
        EXPECT_EQ(Query(key, name).result, ERROR_FILE_NOT_FOUND);
    }
    RegCloseKey(key);
    EXPECT_EQ(QueryPath("Software\\Names", "kept").data, Dword(7));
}

// ------------------------------------------------------------ sizes

class QuerySizes : public RegistryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the key is made, and TearDown goes the other way,
        // closing the key first.
        RegistryTest::SetUp();
        key_ = Create("Software\\Sizes");
    }
    void TearDown() override
    {
        RegCloseKey(key_);
        RegistryTest::TearDown();
    }
    HKEY key_ = nullptr;
};

TEST_F(QuerySizes, StringWithoutNulFillingTheBufferComesBackAsStored)
{
    // Counted without a NUL and followed by none: stored without one.
    std::string text(1024, 'b');
    // An X stands right after the counted bytes, so a call that reads past its count, or takes the
    // next byte for a NUL, would show it.
    std::string passed = text + 'X';
    ASSERT_EQ(RegSetValueExA(key_, "ExecuteProgram", 0, REG_SZ, reinterpret_cast<const BYTE*>(passed.data()), 1024),
              ERROR_SUCCESS);
    // The block is six bytes longer than the size passed. The 0xCC filler there must survive, so a
    // NUL added behind the 1024 bytes is caught.
    std::string block(1030, '\xCC');
    DWORD type = 0, size = 1024;
    ASSERT_EQ(RegQueryValueExA(key_, "ExecuteProgram", nullptr, &type, reinterpret_cast<BYTE*>(block.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(block.substr(0, 1024), text);
    EXPECT_EQ(block.substr(1024), std::string(6, '\xCC'));
}

TEST_F(QuerySizes, BadArgumentsAndMissingValue)
{
    ASSERT_EQ(Set(key_, "v", REG_DWORD, Dword(7)), ERROR_SUCCESS);
    BYTE buffer[8];
    // The type starts at a value that no call here stores, so the check below can tell that the
    // failing calls left it alone.
    DWORD reserved = 0, type = 0xDEAD, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key_, "v", &reserved, &type, buffer, &size), ERROR_INVALID_PARAMETER);
    // A data buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key_, "v", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key_, "missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(type, 0xDEADu);
    EXPECT_EQ(size, sizeof buffer);
    // Null data is an error here because the count is 4, not zero.
    EXPECT_EQ(RegSetValueExA(key_, "w", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

// ------------------------------------------------------------ keys

TEST_F(RegistryTest, CreateMakesEveryMissingLevelThenOpensIt)
{
    DWORD disposition = 0;
    HKEY key = Create("Software\\Sample\\PhotoTool", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // The whole file is compared: each missing level gets its own header, parents before children,
    // with a blank line after each, and nothing else is written.
    EXPECT_EQ(HiveText(), "REGEDIT4\n\n"
                          "[HKEY_CURRENT_USER\\Software]\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Sample]\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Sample\\PhotoTool]\n\n");

    // Reset so that the result checked next must come from the second call.
    disposition = 0;
    key = Create("Software\\Sample\\PhotoTool", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    // A trailing backslash names the same key.
    key = Create("Software\\Sample\\", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubkeysAreRelativeToTheKeyGiven)
{
    HKEY sample = Create("Software\\Sample");
    HKEY tool = nullptr;
    DWORD disposition = 0;
    // Two levels are created at once below the handle, not below the root; the full path used
    // further down confirms where they ended up.
    ASSERT_EQ(RegCreateKeyExA(sample, "Tool\\Plugins", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &tool, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(Set(tool, "n", REG_DWORD, Dword(5)), ERROR_SUCCESS);

    // An empty subkey gives a second handle to the same key.
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExA(tool, "", 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_EQ(Query(same, "n").data, Dword(5));
    HKEY same2 = nullptr;
    ASSERT_EQ(RegCreateKeyExA(tool, "", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &same2, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(Query(same2, "n").data, Dword(5));
    EXPECT_EQ(QueryPath("Software\\Sample\\Tool\\Plugins", "n").data, Dword(5));

    // Each handle is closed on its own. Closing tool must not invalidate same and same2, although
    // they refer to the same key.
    for (HKEY k : {sample, tool, same, same2})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

struct BadPathCase {
    const char* label;
    const char* subKey;
};

class BadPath : public RegistryTest, public ::testing::WithParamInterface<BadPathCase> {};

// An empty first name makes the path malformed, which is a different error from a missing key. As
// no hive file may appear, the refusal has to come before any write.
TEST_P(BadPath, IsRefusedByCreateAndOpenWithoutWriting)
{
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, GetParam().subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_BAD_PATHNAME);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, GetParam().subKey, 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_FALSE(Exists(HiveFile()));
}

INSTANTIATE_TEST_SUITE_P(Paths, BadPath,
                         ::testing::Values(BadPathCase{"LeadingBackslash", "\\Software\\Sample"},
                                           BadPathCase{"OnlyBackslashes", "\\\\"}, BadPathCase{"JustBackslash", "\\"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, OpenOfMissingKeyFailsAndCreatesNothing)
{
    // Starts as a non-null dummy, so the null check below proves that a failed open clears the
    // handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(Exists(HiveFile()));
}

// Follows one key through its removal: first its value, then the key itself, then what a handle
// still open on it can do. The order matters, as Leaf must go before the handle checks.
TEST_F(RegistryTest, DeleteValueAndKey)
{
    HKEY key = Create("Software\\Del\\Leaf");
    ASSERT_EQ(Set(key, "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
    // Deleting ignores case like the other calls: V removes v, and the second delete finds nothing
    // left.
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "v").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);

    // Only a key without subkeys goes.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);
    // Succeeds only because the refused delete of the parent left its subkey in place.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\del\\LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryPath("Software\\Del\\Leaf", "v").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryPath("Software\\Del", "v").result, ERROR_FILE_NOT_FOUND);  // key there, value not
    EXPECT_EQ(HiveText().find("Leaf"), std::string::npos);

    // The handle outlives its key, as on Windows.
    EXPECT_EQ(Query(key, "v").result, ERROR_KEY_DELETED);
    // A write through the stale handle must fail rather than bring the deleted key back.
    EXPECT_EQ(Set(key, "v", REG_SZ, "y\0"s), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // An empty subkey means the key of the handle itself, here the root, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

// ------------------------------------------------------------ handles

TEST_F(RegistryTest, ClosedAndForeignHandles)
{
    HKEY key = Create("Software\\Handles");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is invalid for every call tried here, a second close included.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Query(key, "v").result, ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(key, "v", REG_SZ, "x\0"s), ERROR_INVALID_HANDLE);
    HKEY sub = nullptr;
    // An empty subkey normally duplicates a handle, but it must not revive a closed one.
    EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);

    // An invented number that no call returned must be rejected as a handle, not followed as a
    // pointer.
    HKEY never = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(Query(never, "v").result, ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(never), ERROR_INVALID_HANDLE);

    // HKEY_LOCAL_MACHINE is a known root, so creating below it is denied rather than reported as
    // an invalid handle.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    // Closing a predefined root succeeds, unlike closing an ordinary handle twice.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// Rights are fixed when a handle is opened and checked on each use, so two handles to the same key
// can differ in what they may do.
TEST_F(RegistryTest, HandleKeepsItsAccess)
{
    HKEY key = Create("Software\\Access");
    ASSERT_EQ(Set(key, "v", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY reader = nullptr, writer = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(Query(reader, "v").result, ERROR_SUCCESS);
    EXPECT_EQ(Set(reader, "v", REG_DWORD, Dword(2)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "v"), ERROR_ACCESS_DENIED);
    // KEY_WRITE does not include the right to query, so the writer cannot read even the value it
    // may change.
    EXPECT_EQ(Query(writer, "v").result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(Set(writer, "v", REG_DWORD, Dword(3)), ERROR_SUCCESS);
    // Reads 3, not the refused 2 or the first 1: the reader sees what the other handle wrote after
    // both were open.
    EXPECT_EQ(Query(reader, "v").data, Dword(3));
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, WriteByAnotherHandSeenByOpenKey)
{
    HKEY key = Create("Software\\Live");
    ASSERT_EQ(Set(key, "v", REG_SZ, "old\0"s), ERROR_SUCCESS);
    // Replaces the file behind the open handle. The new text has a header for Live but none for
    // Software above it, and the key must still be found.
    WriteFile(HiveFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Live]\n\"v\"=\"new\"\n");
    EXPECT_EQ(Query(key, "v").data, "new\0"s);
    RegCloseKey(key);
}

// ------------------------------------------------------------ faults

class RegistryFault : public RegistryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RegistryFault, ArmedCallFailsWithTheErrorAndChangesNothing)
{
    // Key and value are made before the fault is armed; otherwise one of these calls could use it
    // up.
    HKEY key = Create("Software\\Fault");
    ASSERT_EQ(Set(key, "v", REG_SZ, "x\0"s), ERROR_SUCCESS);
    std::string before = HiveText();
    const std::string api = GetParam();

    zev::posix::InjectFault(api.c_str(), ERROR_WRITE_FAULT);
    HKEY made = nullptr;
    DWORD size = 16;
    BYTE buffer[16];
    // Success is the failing outcome here: a parameter that matches no branch below leaves it
    // unchanged and the check on r fails.
    LONG r = ERROR_SUCCESS;
    if (api == "RegCreateKeyExA")
        r = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fault\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                            nullptr);
    else if (api == "RegOpenKeyExA")
        r = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fault", 0, KEY_READ, &made);
    else if (api == "RegQueryValueExA")
        r = RegQueryValueExA(key, "v", nullptr, nullptr, buffer, &size);
    else if (api == "RegSetValueExA")
        r = Set(key, "v", REG_SZ, "changed\0"s);
    else if (api == "RegDeleteValueA")
        r = RegDeleteValueA(key, "v");
    else if (api == "RegDeleteKeyA")
        r = RegDeleteKeyA(key, "");
    else if (api == "RegCloseKey")
        r = RegCloseKey(key);
    EXPECT_EQ(r, ERROR_WRITE_FAULT);
    // Reporting the error is not enough: the armed call must also leave the file byte for byte as
    // it was.
    EXPECT_EQ(HiveText(), before);

    // Only the one call fails.
    EXPECT_EQ(Query(key, "v").data, "x\0"s);
    // When RegCloseKey was the armed call this is the second close, and it succeeds because the
    // failed one left the handle open.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Each name both arms the fault and selects the branch in the test, so a name added here needs a
// branch there.
INSTANTIATE_TEST_SUITE_P(Calls, RegistryFault,
                         ::testing::Values("RegCreateKeyExA", "RegOpenKeyExA", "RegQueryValueExA", "RegSetValueExA",
                                           "RegDeleteValueA", "RegDeleteKeyA", "RegCloseKey"));

}  // namespace
}  // namespace zevtest
