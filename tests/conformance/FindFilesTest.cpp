// Directory search: FindFirstFileA / FindNextFileA / FindClose with the DOS
// wildcard rules. FindFirstFile's page: a failed search for lack of matches
// sets ERROR_FILE_NOT_FOUND, the end of a search ERROR_NO_MORE_FILES, and
// "FindFirstFile does no sorting of the search results", so the cases
// compare sets of names. The finer rules are those the file systems apply to
// the pattern FindFirstFile hands them (FsRtlIsNameInExpression): '?' becomes
// DOS_QM, a '.' before '?', '*' or the end DOS_DOT, a '*' before '.'
// DOS_STAR.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

using Names = std::set<std::string>;

struct Search {
    DWORD error = 0;  // of FindFirstFileA; 0 when it found something
    std::vector<WIN32_FIND_DATAA> entries;
    Names names() const
    {
        Names set;
        for (const auto& e : entries)
            set.insert(e.cFileName);
        return set;
    }
};

class FindFiles : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        for (const char* name : {"a.txt", "B.TXT", "noext", "long.html", "Ab.htm", "x.tar.gz", "file.txt", "file1.txt",
                                 "file12.txt", "f.t"})
            MakeFile(name, name);
        MakeFolder("dir");
    }

    Search Find(const std::string& pattern)
    {
        Search search;
        WIN32_FIND_DATAA data;
        SetLastError(0);
        HANDLE h = FindFirstFileA(Path(pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            search.error = GetLastError();
            return search;
        }
        do
            search.entries.push_back(data);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES)) << pattern;
        EXPECT_TRUE(FindClose(h));
        return search;
    }

    static const Names& All()
    {
        static const Names all{".",        "..",       "a.txt",     "B.TXT",      "noext", "long.html", "Ab.htm",
                               "x.tar.gz", "file.txt", "file1.txt", "file12.txt", "f.t",   "dir"};
        return all;
    }
};

struct PatternCase {
    const char* pattern;
    Names expected;
    Difference known = Difference::None;
};

TEST_F(FindFiles, WildcardsMatchAsTheDosRulesSay)
{
    const PatternCase cases[] = {
        {"*", All()},
        // DOS_STAR DOS_DOT DOS_STAR: names without a dot match as well.
        {"*.*", All()},
        // DOS_STAR DOS_DOT: only names without an extension (and the dots).
        {"*.", {".", "..", "noext", "dir"}, Difference::WineStarDotMatchesAll},
        {"*.txt", {"a.txt", "B.TXT", "file.txt", "file1.txt", "file12.txt"}},
        {"*.TXT", {"a.txt", "B.TXT", "file.txt", "file1.txt", "file12.txt"}},
        {"*.t", {"f.t"}},
        {"*.gz", {"x.tar.gz"}},
        {"x.*", {"x.tar.gz"}},
        {"*.tar.*", {"x.tar.gz"}},
        {"*.tar", {}},
        {"file??.txt", {"file.txt", "file1.txt", "file12.txt"}, Difference::WineQuestionMarkNeedsACharacter},
        // DOS_QM before a dot may match nothing.
        {"file?.txt", {"file.txt", "file1.txt"}, Difference::WineQuestionMarkNeedsACharacter},
        {"?.txt", {"a.txt", "B.TXT"}},
        {"f*1*", {"file1.txt", "file12.txt"}},
        {"NOEXT", {"noext"}},
        {"dir", {"dir"}},
        // A trailing dot names the file without it (DOS_DOT matches the end).
        {"a.txt.", {"a.txt"}},
        {"noext.", {"noext"}},
    };
    for (const PatternCase& c : cases) {
        Search search = Find(c.pattern);
        std::string what = std::string("names matching \"") + c.pattern + "\"";
        CheckDocumented(__FILE__, __LINE__, what.c_str(), search.names(), c.expected, c.known);
        // No name twice.
        EXPECT_EQ(search.entries.size(), search.names().size()) << c.pattern;
    }
}

// A long name matches a pattern through its 8.3 alias only where the volume
// has aliases: "*.htm" finds long.html when its alias is LONG~1.HTM and not
// when it has none (NTFS volumes may have short names turned off). The
// Linux host makes no aliases; the case holds on either kind of volume.
TEST_F(FindFiles, AShortNameAliasMatchesOnlyWhereItExists)
{
    Search exact = Find("long.html");
    ASSERT_EQ(exact.entries.size(), 1u);
    std::string alias = exact.entries[0].cAlternateFileName;
    bool aliasIsHtm = alias.size() > 4 && (alias.substr(alias.size() - 4) == ".HTM");
    Names expected{"Ab.htm"};
    if (aliasIsHtm)
        expected.insert("long.html");
    EXPECT_EQ(Find("*.htm").names(), expected) << "alias \"" << alias << "\"";
    // A name that is valid 8.3 needs no alias.
    Search shortName = Find("Ab.htm");
    ASSERT_EQ(shortName.entries.size(), 1u);
    EXPECT_STREQ(shortName.entries[0].cAlternateFileName, "");
}

TEST_F(FindFiles, EntriesCarryAttributesAndSizes)
{
    for (const WIN32_FIND_DATAA& e : Find("*").entries) {
        std::string name = e.cFileName;
        bool folder = name == "." || name == ".." || name == "dir";
        EXPECT_EQ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, folder) << name;
        // Each file holds its own name.
        if (!folder) {
            EXPECT_EQ(e.nFileSizeLow, name.size()) << name;
            EXPECT_EQ(e.nFileSizeHigh, 0u) << name;
        }
    }
}

struct ErrorCase {
    const char* pattern;
    DWORD error;
    Difference known = Difference::None;
};

TEST_F(FindFiles, FailuresSetTheDocumentedError)
{
    const ErrorCase cases[] = {
        {"missing*", ERROR_FILE_NOT_FOUND},
        {"missing.txt", ERROR_FILE_NOT_FOUND},
        {"nofolder\\*", ERROR_PATH_NOT_FOUND},
        {"nofolder\\deeper\\*", ERROR_PATH_NOT_FOUND},
        // The pattern should not end in a backslash: it names no file.
        {"dir\\", ERROR_FILE_NOT_FOUND},
        // An empty folder still has its dots; a pattern they do not match finds nothing.
        {"dir\\*.txt", ERROR_FILE_NOT_FOUND},
        // A file where a folder should be: "The directory name is invalid."
        {"a.txt\\*", ERROR_DIRECTORY, Difference::WineFileIsNotADirectory},
        {"a.txt\\deeper\\*", ERROR_PATH_NOT_FOUND},
        // Wildcards belong in the last component only.
        {"*\\a.txt", ERROR_INVALID_NAME},
    };
    for (const ErrorCase& c : cases) {
        Search search = Find(c.pattern);
        std::string what = std::string("error of \"") + c.pattern + "\"";
        CheckDocumented(__FILE__, __LINE__, what.c_str(), search.error, c.error, c.known);
        EXPECT_TRUE(search.entries.empty()) << c.pattern;
    }
}

TEST_F(FindFiles, AnEmptyFolderHoldsOnlyItsDots)
{
    EXPECT_EQ(Find("dir\\*").names(), (Names{".", ".."}));
}

TEST_F(FindFiles, ClosedOrBogusHandlesAreRefused)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(Path("*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace conformance
