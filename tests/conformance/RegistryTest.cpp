// The registry: RegCreateKeyExA / RegOpenKeyExA / RegQueryValueExA /
// RegSetValueExA / RegDeleteKeyA, as their pages on learn.microsoft.com
// describe them (winreg.h). Each case works below its own key,
// HKEY_CURRENT_USER\Software\ZevConformance\<unique>, removed afterwards.
#include <gtest/gtest.h>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

struct Value {
    LONG result = -1;
    DWORD type = 0xDEAD;
    DWORD size = 0;
    std::string data;
};

class Registry : public RegistryKeyTest {
protected:
    static LONG Set(HKEY key, const char* name, DWORD type, const char* data, DWORD size)
    {
        return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data), size);
    }

    // Reads a value into a buffer of `capacity` bytes.
    static Value Query(HKEY key, const char* name, DWORD capacity = 4096)
    {
        Value v;
        std::string buffer(capacity, '\0');
        v.size = capacity;
        v.result = RegQueryValueExA(key, name, nullptr, &v.type, reinterpret_cast<BYTE*>(buffer.data()), &v.size);
        if (v.result == ERROR_SUCCESS)
            v.data = buffer.substr(0, v.size);
        return v;
    }
};

// RegCreateKeyEx: "The function creates all missing keys in the specified
// path"; lpdwDisposition tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY;
// key names are not case sensitive.
TEST_F(Registry, CreateMakesEveryMissingLevelThenOpens)
{
    DWORD disposition = 0;
    HKEY key = Create("Tool\\Plugins\\Deep", &disposition);
    KeyCloser close(key);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));

    HKEY again = Create("TOOL\\plugins\\deep", &disposition);
    KeyCloser closeAgain(again);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    HKEY middle = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath("tool\\PLUGINS").c_str(), 0, KEY_READ, &middle), ERROR_SUCCESS);
    KeyCloser closeMiddle(middle);
}

// RegOpenKeyEx on a key that does not exist: ERROR_FILE_NOT_FOUND, and
// nothing is created.
TEST_F(Registry, OpenOfAMissingKeyFails)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key_, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(key_, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(key_, "Missing\\Deeper", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// Paths: a subkey "must not begin with the backslash character"
// (ERROR_BAD_PATHNAME); trailing backslashes and repeated separators name
// the same key as one separator does (the registry skips empty names).
struct PathCase {
    const char* path;
    LONG result;
    const char* sameKeyAs;  // with one separator; nullptr for a failure
};

TEST_F(Registry, PathsWithBackslashes)
{
    const PathCase cases[] = {
        {"\\Leading", ERROR_BAD_PATHNAME, nullptr},      {"\\", ERROR_BAD_PATHNAME, nullptr},
        {"Trailing\\", ERROR_SUCCESS, "Trailing"},       {"Trailing2\\\\", ERROR_SUCCESS, "Trailing2"},
        {"Empty\\\\Name", ERROR_SUCCESS, "Empty\\Name"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY key = nullptr;
        EXPECT_EQ(CreateRaw(c.path, &key), c.result);
        if (key) {
            ASSERT_EQ(RegSetValueExA(key, "mark", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.path),
                                     static_cast<DWORD>(strlen(c.path) + 1)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        if (c.sameKeyAs) {
            Remember(c.sameKeyAs);
            HKEY same = nullptr;
            ASSERT_EQ(RegOpenKeyExA(key_, c.sameKeyAs, 0, KEY_READ, &same), ERROR_SUCCESS);
            KeyCloser close(same);
            EXPECT_EQ(Query(same, "mark").data, std::string(c.path) + '\0');
            // Opening by the same spelling finds it too.
            HKEY opened = nullptr;
            EXPECT_EQ(RegOpenKeyExA(key_, c.path, 0, KEY_READ, &opened), ERROR_SUCCESS);
            KeyCloser closeOpened(opened);
        } else {
            EXPECT_EQ(RegOpenKeyExA(key_, c.path, 0, KEY_READ, &key), c.result);
        }
    }
}

// An empty subkey name opens a second handle to the key itself.
TEST_F(Registry, AnEmptySubkeyIsTheKeyItself)
{
    ASSERT_EQ(Set(key_, "n", REG_SZ, "self", 5), ERROR_SUCCESS);
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key_, "", 0, KEY_READ, &same), ERROR_SUCCESS);
    KeyCloser close(same);
    EXPECT_EQ(Query(same, "n").data, std::string("self\0", 5));
}

// RegQueryValueEx, lpcbData: "If the data has the REG_SZ, REG_MULTI_SZ or
// REG_EXPAND_SZ type, this size includes any terminating null character or
// characters unless the data was stored without them." With lpData NULL
// the size alone comes back, with ERROR_SUCCESS; a buffer too small gives
// ERROR_MORE_DATA and the size needed.
struct StoreCase {
    const char* label;
    DWORD type;
    std::string bytes;  // what is passed, and one byte past it
    DWORD cbData;
    std::string stored;
};

TEST_F(Registry, ValuesComeBackWithTheirTypeAndSize)
{
    using namespace std::string_literals;
    const StoreCase cases[] = {
        {"string with its NUL", REG_SZ, "abc\0"s, 4, "abc\0"s},
        // The byte past cbData is not a NUL: stored without one.
        {"string without a NUL", REG_SZ, "abcd"s, 3, "abc"s},
        {"expand string", REG_EXPAND_SZ, "%TEMP%\\x\0"s, 9, "%TEMP%\\x\0"s},
        {"binary with NULs", REG_BINARY, "\0\1\0\2"s, 4, "\0\1\0\2"s},
        {"dword", REG_DWORD, "\x07\0\0\0"s, 4, "\x07\0\0\0"s},
        {"empty binary", REG_BINARY, ""s, 0, ""s},
        {"Japanese text", REG_SZ, "\x83\x5c\x83\x74\x83\x67\0"s, 7, "\x83\x5c\x83\x74\x83\x67\0"s},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(Set(key_, c.label, c.type, c.bytes.data(), c.cbData), ERROR_SUCCESS);
        Value v = Query(key_, c.label);
        EXPECT_EQ(v.result, ERROR_SUCCESS);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.size, c.stored.size());
        EXPECT_EQ(v.data, c.stored);

        DWORD type = 0, size = 0;
        EXPECT_EQ(RegQueryValueExA(key_, c.label, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.stored.size());
        EXPECT_EQ(type, c.type);
    }
}

// RegSetValueExA with a string whose count leaves out the terminating NUL
// that follows it in memory: Windows counts the NUL (the advapi32 tests run
// on Windows show it), so the value reads back with it.
TEST_F(Registry, AStringCountedWithoutItsNulGetsIt)
{
    const char text[] = "abc";
    ASSERT_EQ(Set(key_, "v", REG_SZ, text, 3), ERROR_SUCCESS);
    Value v = Query(key_, "v");
    EXPECT_DOCUMENTED(v.size, static_cast<DWORD>(4));
    EXPECT_DOCUMENTED(v.data, std::string("abc\0", 4));
}

// The updater reads paths into a 1024-byte buffer: 1023 characters and the
// NUL fit, one more needs ERROR_MORE_DATA with the size needed, and the
// bytes past the buffer are left alone.
TEST_F(Registry, ValuesAroundTheBufferSize)
{
    const std::string fits = std::string(1023, 'a') + '\0';
    const std::string over = std::string(1024, 'b') + '\0';
    ASSERT_EQ(Set(key_, "fits", REG_SZ, fits.data(), 1024), ERROR_SUCCESS);
    ASSERT_EQ(Set(key_, "over", REG_SZ, over.data(), 1025), ERROR_SUCCESS);

    std::string block(1100, '\xCC');
    DWORD type = 0, size = 1024;
    EXPECT_EQ(RegQueryValueExA(key_, "fits", nullptr, &type, reinterpret_cast<BYTE*>(block.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(block.substr(0, 1024), fits);
    EXPECT_EQ(block.substr(1024), std::string(76, '\xCC'));

    block.assign(1100, '\xCC');
    size = 1024;
    EXPECT_EQ(RegQueryValueExA(key_, "over", nullptr, &type, reinterpret_cast<BYTE*>(block.data()), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 1025u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(block.substr(1024), std::string(76, '\xCC'));

    Value whole = Query(key_, "over", 1025);
    EXPECT_EQ(whole.result, ERROR_SUCCESS);
    EXPECT_EQ(whole.data, over);
}

// NULL or "" names the key's default value; a missing value is
// ERROR_FILE_NOT_FOUND and leaves the caller's type and size alone.
TEST_F(Registry, DefaultAndMissingValues)
{
    ASSERT_EQ(Set(key_, nullptr, REG_SZ, "dflt", 5), ERROR_SUCCESS);
    EXPECT_EQ(Query(key_, "").data, std::string("dflt\0", 5));
    EXPECT_EQ(Query(key_, nullptr).data, std::string("dflt\0", 5));

    BYTE buffer[8];
    DWORD type = 0xDEAD, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key_, "missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(size, sizeof buffer);
}

// "lpReserved: This parameter is reserved and must be NULL"; lpData without
// lpcbData is invalid too (ERROR_INVALID_PARAMETER).
TEST_F(Registry, BadArgumentsAreRefused)
{
    ASSERT_EQ(Set(key_, "v", REG_DWORD, "\1\0\0\0", 4), ERROR_SUCCESS);
    BYTE buffer[8];
    DWORD reserved = 0, type = 0, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key_, "v", &reserved, &type, buffer, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key_, "v", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
}

// RegSetValueEx: the key "must have been opened with the KEY_SET_VALUE
// access right"; a closed handle is ERROR_INVALID_HANDLE.
TEST_F(Registry, HandlesKeepTheirAccessAndDieWhenClosed)
{
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(Set(readOnly, "v", REG_SZ, "x", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Query(readOnly, "v").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);

    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_ALL_ACCESS, &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(Query(closed, "v").result, ERROR_INVALID_HANDLE);
}

// RegDeleteKey: "The subkey to be deleted must not have subkeys"; deleting
// a missing key is ERROR_FILE_NOT_FOUND.
TEST_F(Registry, DeleteKeyNeedsALeaf)
{
    RegCloseKey(Create("Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key_, "Parent", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace conformance
