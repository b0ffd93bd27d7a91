// The directory search: "." and "..", order, attributes, wildcards, errors.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "PosixTestSupport.h"
#include "host/FoundName.h"
#include "host/winapi.h"

namespace {

using zevtest::Sjis;

struct Found {
    std::string name;
    DWORD attributes;
    DWORD size;
};

class FindFilesTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("App/sub"));
        zevtest::WriteFile(Linux("App/b.txt"), "12345");
        zevtest::WriteFile(Linux("App/A.dll"), "");
        zevtest::WriteFile(Linux("App/c.DLL"), "abc");
        zevtest::WriteFile(Linux("App/noext"), "");
        zevtest::WriteFile(Linux("App/表.txt"), "");
        chmod(Linux("App/c.DLL").c_str(), 0444);
    }

    // Every entry of a search, or the last error when it cannot start.
    std::vector<Found> FindAll(const std::string& pattern, DWORD* error = nullptr)
    {
        std::vector<Found> found;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern.c_str(), &data);
        if (error)
            *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h == INVALID_HANDLE_VALUE)
            return found;
        do {
            found.push_back({data.cFileName, data.dwFileAttributes, data.nFileSizeLow});
        } while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return found;
    }

    static std::vector<std::string> Names(const std::vector<Found>& found)
    {
        std::vector<std::string> names;
        for (const Found& f : found)
            names.push_back(f.name);
        return names;
    }
};

TEST_F(FindFilesTest, YieldsDotsFirstThenNamesInCaseInsensitiveOrder)
{
    std::vector<Found> found = FindAll("C:\\App\\*");
    EXPECT_EQ(Names(found),
              (std::vector<std::string>{".", "..", "A.dll", "b.txt", "c.DLL", "noext", "sub", Sjis("表.txt")}));
}

// A folder's names are kept between searches: each search still sees what
// another process changed before it began, with or without wildcards.
TEST_F(FindFilesTest, SeesWhatAnotherProcessChangedSinceTheLastSearch)
{
    ASSERT_EQ(FindAll("C:\\App\\*.txt").size(), 2u);
    ASSERT_TRUE(FindAll("C:\\App\\D.TXT").empty());
    pid_t child = fork();
    if (child == 0) {
        int fd = open(Linux("App/d.txt").c_str(), O_CREAT | O_WRONLY, 0644);
        _exit(fd >= 0 && unlink(Linux("App/b.txt").c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Names(FindAll("C:\\App\\*.txt")), (std::vector<std::string>{"d.txt", Sjis("表.txt")}));
    EXPECT_EQ(Names(FindAll("C:\\App\\D.TXT")), (std::vector<std::string>{"d.txt"}));
    EXPECT_TRUE(FindAll("C:\\App\\B.txt").empty());
}

// A folder whose changes tell no watch (/proc changes by itself) is read
// anew for each search.
TEST_F(FindFilesTest, SeesTheChangesOfAFolderThatTellsNoWatch)
{
    const std::string fds = "Z:\\proc\\" + std::to_string(getpid()) + "\\fd\\*";
    const size_t before = FindAll(fds).size();
    ASSERT_GT(before, 2u);
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FindAll(fds).size(), before + 1);
    close(fd);
    EXPECT_EQ(FindAll(fds).size(), before);
}

TEST_F(FindFilesTest, ReportsAttributesAndSizes)
{
    for (const Found& f : FindAll("c:/app/*.*")) {
        if (f.name == "." || f.name == ".." || f.name == "sub") {
            EXPECT_EQ(f.attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) << f.name;
        } else if (f.name == "c.DLL") {
            EXPECT_EQ(f.attributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
            EXPECT_EQ(f.size, 3u);
        } else {
            EXPECT_EQ(f.attributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)) << f.name;
        }
        if (f.name == "b.txt") {
            EXPECT_EQ(f.size, 5u);
        }
    }
}

TEST_F(FindFilesTest, FillsTheLastWriteTime)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("C:\\App\\b.txt", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    struct stat st;
    ASSERT_EQ(stat(Linux("App/b.txt").c_str(), &st), 0);
    uint64_t ticks =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks / 10000000u - 11644473600u, static_cast<uint64_t>(st.st_mtim.tv_sec));
}

TEST_F(FindFilesTest, MatchesPatterns)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"C:\\App\\*.dll", {"A.dll", "c.DLL"}},
        {"C:\\App\\B.TXT", {"b.txt"}},  // no wildcard: that one name, any case
        {"C:\\App\\?.txt", {"b.txt", Sjis("表.txt")}},
        {"C:\\App\\*.", {".", "..", "noext", "sub"}},
        {"C:\\App\\sub", {"sub"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(FindAll(Sjis(c.pattern))), c.names) << c.pattern;
    EXPECT_EQ(Names(FindAll(Sjis("C:\\App\\表.*"))), std::vector<std::string>{Sjis("表.txt")});
}

TEST_F(FindFilesTest, DriveRootHasNoDotEntries)
{
    std::vector<std::string> names = Names(FindAll("C:\\*"));
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names.front(), ".");
    EXPECT_NE(std::find(names.begin(), names.end(), "App"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), ".."), names.end());
}

TEST_F(FindFilesTest, NamesWithoutACodePage932FormShowQuestionMarks)
{
    MakeDirs(Linux("Odd"));
    zevtest::WriteFile(Linux("Odd/smile\xF0\x9F\x98\x80.txt"), "");
    EXPECT_EQ(Names(FindAll("C:\\Odd\\*.txt")), std::vector<std::string>{"smile?.txt"});
}

// A Linux name that is not valid UTF-8, or holds a character whose code page
// 932 form would read back as another one, is shown with one '?' for each
// character the pattern matcher counted; the name so shown reaches no file.
TEST_F(FindFilesTest, NamesThatCannotBeShownHaveOneQuestionMarkPerCharacter)
{
    MakeDirs(Linux("Odd"));
    struct Case {
        const char* linuxName;
        const char* shown;
    };
    const Case cases[] = {
        {"bad\xFF.bak", "bad?.bak"},
        {"\xE3\x82.bak", "??.bak"},                 // cut short: two bytes, two characters
        {"\xED\xA0\x80.bak", "???.bak"},            // a surrogate
        {"..\xC2\xA5up.bak", "..?up.bak"},          // U+00A5 would read back as a backslash
        {"\xE3\x80\x9C.bak", "?.bak"},              // U+301C would read back as U+FF5E
        {"\xE8\xA1\xA8\xFF.bak", "\x95\x5C?.bak"},  // 表 shown, the stray byte not
        {"x\\y.bak", "x?y.bak"},                    // a backslash is no separator
        {"..\\Other\\k.bak", "..?Other?k.bak"},     // nor leads out of the folder
        {"\xE8\xA1\xA8\\.bak", "\x95\x5C?.bak"},    // 表's trail byte is 0x5C; the backslash after it is not
    };
    for (const Case& c : cases) {
        zevtest::WriteFile(Linux("Odd/") + c.linuxName, "");
        EXPECT_EQ(Names(FindAll("C:\\Odd\\*.bak")), std::vector<std::string>{c.shown}) << c.shown;
        // As shown, the name is no path to any file.
        EXPECT_EQ(GetFileAttributesA((std::string("C:\\Odd\\") + c.shown).c_str()), INVALID_FILE_ATTRIBUTES);
        std::remove((Linux("Odd/") + c.linuxName).c_str());
    }
}

// A found name must fit cFileName: a longer one (Windows' names may hold 255
// UTF-16 units, up to 510 bytes in code page 932) is cut at a character's
// start and ends in '?', so that it leads nowhere rather than to the file
// its beginning names.
TEST(FoundName, TooLongIsCutAtACharacterAndEndsInAQuestionMark)
{
    const std::string kanji = "\x95\x5C";  // 表
    const struct {
        std::string name;
        std::string fitted;
    } cases[] = {
        {std::string(259, 'a'), std::string(259, 'a')},
        {std::string(260, 'a'), std::string(258, 'a') + "?"},
        {"a" + std::string(258, 'b') + kanji, "a" + std::string(257, 'b') + "?"},
        {std::string(257, 'a') + kanji, std::string(257, 'a') + kanji},
        {std::string(258, 'a') + kanji, std::string(258, 'a') + "?"},
        {std::string(257, 'a') + kanji + "z", std::string(257, 'a') + "?"},  // never half a character
        {std::string(256, 'a') + kanji + "zz", std::string(256, 'a') + kanji + "?"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        zev::host::FitFoundName(&name, MAX_PATH);
        EXPECT_EQ(name, c.fitted) << c.name.size();
        EXPECT_LT(name.size(), static_cast<size_t>(MAX_PATH));
    }
}

TEST_F(FindFilesTest, HandlesAreChecked)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("C:\\App\\b.txt", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(h));  // a search is closed with FindClose only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
