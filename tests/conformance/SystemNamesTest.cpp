// Names and texts the system hands over, as real machines have them: each is
// exact in code page 932 or refused. A found name without an exact form shows
// with one '?' for each character code page 932 cannot hold, so that every
// call made on it fails instead of reaching a look-alike (best fit would make
// U+00A5 YEN SIGN the backslash and e-acute e); a registry string without one
// is not read at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "KnownDifferences.h"
#include "Scratch.h"
#include "SystemNames.h"

namespace conformance {
namespace {

// A copy of this program started by RunCopyInFolderNamedUtf8 reports its
// module name and ends before any test runs.
const bool kReportedModuleName = [] {
    const char* report = std::getenv(kModuleNameReport);
    if (report == nullptr || *report == '\0')
        return false;
    char name[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::_Exit(n > 0 && WriteWholeFile(report, std::string(name, n)) ? 0 : 1);
}();

struct NameCase {
    const char* utf8;   // as the file system holds it
    const char* shown;  // as FindFirstFileA hands it over (code page 932)
    const char* what;
};

const NameCase kNames[] = {
    {"x\u00a5y.log", "x?y.log", "U+00A5 YEN SIGN, which best fit makes the backslash"},
    {"caf\u00e9.txt", "caf?.txt", "U+00E9, which best fit makes e"},
    {"a\u203eb.txt", "a?b.txt", "U+203E OVERLINE, which best fit makes ~"},
    {"smile\U0001F600.txt", "smile?.txt", "an emoji: two UTF-16 units, one character"},
    {"\u8868\u203e.txt", "\x95\x5c?.txt", "an exact character whose trail byte is 0x5C, and one without a form"},
    {"\u8868.txt", "\x95\x5c.txt", "exact"},
};

class SystemNames : public ScratchFolderTest {
protected:
    void TearDown() override
    {
        if (!folder_.empty())
            RemoveTreeWhole(folder_);
        ScratchFolderTest::TearDown();
    }

    std::set<std::string> FindAll(const std::string& pattern)
    {
        std::set<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(Path(pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.insert(data.cFileName);
        while (FindNextFileA(h, &data));
        FindClose(h);
        return names;
    }
};

TEST_F(SystemNames, FoundNamesAreExactOrShownWithAQuestionMarkPerCharacter)
{
    // The look-alikes that best fit would lead to.
    ASSERT_TRUE(MakeFolderNamedUtf8(folder_, "x"));
    ASSERT_TRUE(MakeFileNamedUtf8(Path("x"), "y.log", "other"));
    ASSERT_TRUE(MakeFileNamedUtf8(folder_, "cafe.txt", "other"));
    std::set<std::string> expected = {".", "..", "x", "cafe.txt"};
    for (const NameCase& c : kNames) {
        ASSERT_TRUE(MakeFileNamedUtf8(folder_, c.utf8, "mine")) << c.what;
        expected.insert(c.shown);
    }
    EXPECT_EQ(FindAll("*"), expected);
    EXPECT_EQ(FindAll("*.log"), std::set<std::string>{"x?y.log"});
}

TEST_F(SystemNames, AShownNameLeadsNowhere)
{
    ASSERT_TRUE(MakeFolderNamedUtf8(folder_, "x"));
    ASSERT_TRUE(MakeFileNamedUtf8(Path("x"), "y.log", "other"));
    ASSERT_TRUE(MakeFileNamedUtf8(folder_, "cafe.txt", "other"));
    for (const NameCase& c : kNames) {
        ASSERT_TRUE(MakeFileNamedUtf8(folder_, c.utf8, "mine")) << c.what;
        const std::string shown = Path(c.shown);
        if (std::string(c.shown).find('?') == std::string::npos) {
            EXPECT_NE(GetFileAttributesA(shown.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
            continue;
        }
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(shown.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << c.what;
        SetFileAttributesA(shown.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_FALSE(DeleteFileA(shown.c_str())) << c.what;
        EXPECT_FALSE(CopyFileA(Path("cafe.txt").c_str(), shown.c_str(), FALSE)) << c.what;
        std::string bytes;
        EXPECT_TRUE(ReadFileNamedUtf8(folder_, c.utf8, &bytes) && bytes == "mine") << c.what;
    }
    std::string bytes;
    EXPECT_TRUE(ReadFileNamedUtf8(Path("x"), "y.log", &bytes) && bytes == "other");
    EXPECT_TRUE(ReadFileNamedUtf8(folder_, "cafe.txt", &bytes) && bytes == "other");
}

// A Linux name may hold a backslash (unzip makes them of archives written on
// Windows); it is one name, never a path into other folders.
TEST_F(SystemNames, ALinuxNameWithABackslashIsNoPath)
{
    if (CurrentImplementation() != Implementation::LinuxHost)
        GTEST_SKIP() << "a Windows name never holds a backslash";
    ASSERT_TRUE(MakeFolderNamedUtf8(folder_, "App"));
    ASSERT_TRUE(MakeFolderNamedUtf8(folder_, "Other"));
    ASSERT_TRUE(MakeFileNamedUtf8(Path("Other"), "important.dat", "keep"));
    ASSERT_TRUE(MakeFileNamedUtf8(Path("App"), "..\\Other\\important.dat", "mine"));
    EXPECT_EQ(FindAll("App\\*.dat"), std::set<std::string>{"..?Other?important.dat"});
    EXPECT_FALSE(DeleteFileA(Path("App\\..?Other?important.dat").c_str()));
    std::string bytes;
    EXPECT_TRUE(ReadFileNamedUtf8(Path("Other"), "important.dat", &bytes) && bytes == "keep");
}

TEST_F(SystemNames, ModuleNameInAFolderWithoutAnExactForm)
{
    const struct {
        const char* folderUtf8;
        const char* shown;
    } cases[] = {{"Caf\u00e9", "Caf?"}, {"x\u00a5y", "x?y"}, {"\u8868", "\x95\x5c"}};
    for (const auto& c : cases) {
        const std::string report = Path(UniqueName("report"));
        ASSERT_TRUE(RunCopyInFolderNamedUtf8(folder_, c.folderUtf8, report)) << c.shown;
        std::string reported;
        ASSERT_TRUE(ReadWholeFile(report, &reported)) << c.shown;
        const std::string folder = Path(c.shown) + "\\";
        EXPECT_EQ(reported.substr(0, folder.size()), folder);
        EXPECT_EQ(reported.find('\\', folder.size()), std::string::npos) << reported;
    }
}

class SystemValues : public RegistryKeyTest {};

TEST_F(SystemValues, AStringWithoutAnExactFormIsNotRead)
{
    const struct {
        const char* utf8;
        const char* read;  // null: refused
    } cases[] = {
        {"C:\\Apps\\Caf\u00e9\\app.exe", nullptr},
        {"C:\\Apps\\x\u00a5y\\app.exe", nullptr},
        {"C:\\Apps\\\U0001F600\\app.exe", nullptr},
        {"C:\\\u8868\\app.exe", "C:\\\x95\x5c\\app.exe"},
    };
    for (const auto& c : cases) {
        HKEY key = Create("value");
        ASSERT_NE(key, nullptr);
        KeyCloser closer(key);
        ASSERT_TRUE(SetStringValueUtf8(KeyPath("value"), "ExecuteProgram", c.utf8)) << c.utf8;
        BYTE data[1024] = {0};
        DWORD type = 0, size = sizeof data;
        LONG sized = RegQueryValueExA(key, "ExecuteProgram", nullptr, &type, nullptr, &size);
        size = sizeof data;
        LONG read = RegQueryValueExA(key, "ExecuteProgram", nullptr, &type, data, &size);
        if (c.read == nullptr) {
            EXPECT_EQ(sized, ERROR_NO_UNICODE_TRANSLATION) << c.utf8;
            EXPECT_EQ(read, ERROR_NO_UNICODE_TRANSLATION) << c.utf8;
            continue;
        }
        EXPECT_EQ(sized, ERROR_SUCCESS);
        ASSERT_EQ(read, ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), std::string(c.read) + '\0');
    }
}

}  // namespace
}  // namespace conformance
