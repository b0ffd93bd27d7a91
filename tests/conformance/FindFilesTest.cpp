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

// The root directory of a drive has no "." and ".." entries: the file
// system keeps them only in the folders below it. The roots searched are C:
// (which holds the user's Programs folder) and the drive the program runs
// from; each holds an entry the case knows, so the search is a real one.
struct RootCase {
    std::string root;   // "X:\\"
    std::string entry;  // a name the root holds
};

std::vector<RootCase> RootsToSearch()
{
    std::vector<RootCase> roots;
    auto add = [&](const std::string& path) {
        // X:\first\...: the root and its first component.
        size_t end = path.find('\\', 3);
        if (path.size() > 3 && path[1] == ':' && path[2] == '\\' && end != std::string::npos)
            roots.push_back({path.substr(0, 3), path.substr(3, end - 3)});
    };
    PIDLIST_ABSOLUTE pidl = nullptr;
    char programs[MAX_PATH] = "";
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl) == S_OK) {
        SHGetPathFromIDListA(pidl, programs);
        IMalloc* malloc = nullptr;
        if (SHGetMalloc(&malloc) == S_OK) {
            malloc->Free(pidl);
            malloc->Release();
        }
    }
    add(programs);
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    add(module);
    return roots;
}

std::string Lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(FindFilesInADriveRoot, YieldsNoDotEntries)
{
    const std::vector<RootCase> roots = RootsToSearch();
    ASSERT_EQ(roots.size(), 2u) << "no drive path for the Programs folder or the program";
    EXPECT_EQ(Lowered(roots[0].root), "c:\\");
    for (const RootCase& root : roots) {
        for (const char* pattern : {"*", "*.*"}) {
            const std::string full = root.root + pattern;
            SCOPED_TRACE(full);
            Search search;
            WIN32_FIND_DATAA data;
            HANDLE h = FindFirstFileA(full.c_str(), &data);
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << "error " << GetLastError();
            do
                search.entries.push_back(data);
            while (FindNextFileA(h, &data));
            EXPECT_TRUE(FindClose(h));

            Names lowered;
            for (const std::string& name : search.names())
                lowered.insert(Lowered(name));
            EXPECT_EQ(lowered.count(Lowered(root.entry)), 1u) << root.entry;
            const Names dots{".", ".."};
            Names dotsSeen;
            for (const std::string& name : search.names())
                if (dots.count(name))
                    dotsSeen.insert(name);
            EXPECT_DOCUMENTED(dotsSeen, Names{});
        }
    }
}

}  // namespace
}  // namespace conformance
