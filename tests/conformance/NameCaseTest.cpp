// File names as Windows compares and orders them: a name is UTF-16, every
// letter is folded by the system's upper-case table (full-width Latin, Greek
// and Cyrillic as much as ASCII), the '?' of a search pattern takes one
// UTF-16 unit, and NTFS keeps a folder's names in the order of their
// upper-cased units, which is the order FindNextFileA hands them over in.
// Names are code page 932 (escapes, with the characters in the comments).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KnownDifferences.h"
#include "Scratch.h"
#include "SystemNames.h"

namespace conformance {
namespace {

class NameCase : public ScratchFolderTest {
protected:
    void TearDown() override
    {
        if (!folder_.empty())
            RemoveTreeWhole(folder_);
        ScratchFolderTest::TearDown();
    }

    // What a search hands over, in its order, without the dots; `error` is
    // FindFirstFileA's when it finds nothing.
    std::vector<std::string> Find(const std::string& pattern, DWORD* error = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        SetLastError(0);
        HANDLE h = FindFirstFileA(Path(pattern).c_str(), &data);
        if (error)
            *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::string name = data.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(h, &data));
        FindClose(h);
        return names;
    }
};

struct CasePair {
    const char* stored;  // the name the file is made with
    const char* other;   // the same name in the other case
    const char* what;
};

const CasePair kCasePairs[] = {
    {"\x82\x60\x82\x61\x82\x62.txt", "\x82\x81\x82\x82\x82\x83.txt", "full-width ABC.txt and abc.txt"},
    {"\x83\xB6.txt", "\x83\xD6.txt", "Greek capital and small omega"},
    {"\x84\x44\x84\x46.txt", "\x84\x74\x84\x76.txt", "Cyrillic capital and small de, io"},
    {"\x87\x54.txt", "\xFA\x40.txt", "capital and small Roman numeral one"},
};

TEST_F(NameCase, LettersBeyondAsciiAreOneNameInEitherCase)
{
    MakeFile("source.txt", "new");
    for (const CasePair& c : kCasePairs) {
        SCOPED_TRACE(c.what);
        MakeFile(c.stored, "old");
        // Found by the other case, under the name it has, and by a pattern.
        EXPECT_EQ(Find(c.other), std::vector<std::string>{c.stored});
        EXPECT_EQ(Find(std::string(c.other).substr(0, 2) + "*.TXT"), std::vector<std::string>{c.stored});
        EXPECT_NE(GetFileAttributesA(Path(c.other).c_str()), INVALID_FILE_ATTRIBUTES);
        // A copy onto the other case replaces the file and keeps its name.
        EXPECT_TRUE(CopyFileA(Path("source.txt").c_str(), Path(c.other).c_str(), FALSE));
        EXPECT_EQ(Find(c.other), std::vector<std::string>{c.stored}) << "one file, not two";
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(Path(c.stored), &bytes) && bytes == "new");
        // A delete by the other case deletes it.
        EXPECT_TRUE(DeleteFileA(Path(c.other).c_str()));
        DWORD error = 0;
        EXPECT_TRUE(Find(c.stored, &error).empty());
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

// '?' is one UTF-16 unit: a character outside the BMP (a surrogate pair)
// takes two. The name has no code page 932 form and shows with one '?'.
TEST_F(NameCase, AQuestionMarkTakesOneUtf16Unit)
{
    ASSERT_TRUE(MakeFileNamedUtf8(folder_, "a\U0001F600.txt", "x"));
    const struct {
        const char* pattern;
        std::vector<std::string> found;
        Difference known;
    } cases[] = {
        {"a?.txt", {}, Difference::None},
        {"a??.txt", {"a?.txt"}, Difference::None},
        // The third '?' stands before the dot, where it may match nothing.
        {"a???.txt", {"a?.txt"}, Difference::WineQuestionMarkNeedsACharacter},
        {"a*.txt", {"a?.txt"}, Difference::None},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        const std::string what = std::string("names matching \"") + c.pattern + "\"";
        CheckDocumented(__FILE__, __LINE__, what.c_str(), Find(c.pattern, &error), c.found, c.known);
        if (c.found.empty()) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.pattern;
        }
    }
}

// FindFirstFile's page says it does no sorting: the order is the file
// system's. NTFS keeps a folder's names in a B-tree ordered by their
// upper-cased UTF-16 units as unsigned numbers, so '_' (0x5F) comes after
// 'B', a full-width letter after every Greek and Cyrillic one and a
// character outside the BMP (a surrogate, 0xD83D) before the full-width
// letters (0xFF21..).
TEST_F(NameCase, ASearchHandsNamesOverInTheOrderOfAnNtfsFolder)
{
    const std::vector<std::string> ordered = {
        "b.txt",        "[.txt", "_a.txt", "~.txt",
        "\x83\xD6.txt",  // ω, upper-cased to U+03A9
        "\x84\x44.txt",  // Д, U+0414
        "?.txt",         // U+1F600, made below: shown with a '?'
        "\x82\x81.txt",  // full-width a, upper-cased to U+FF21
        "\x82\x79.txt",  // full-width Z, U+FF3A
    };
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        if (*it != "?.txt")
            MakeFile(*it);
    ASSERT_TRUE(MakeFileNamedUtf8(folder_, "\U0001F600.txt", "x"));
    EXPECT_EQ(Find("*"), ordered);
}

// Registry key and value names fold by the same table as file names.
class RegistryNameCase : public RegistryKeyTest {};

TEST_F(RegistryNameCase, KeyAndValueNamesAreOneNameInEitherCase)
{
    for (const CasePair& c : kCasePairs) {
        SCOPED_TRACE(c.what);
        HKEY key = Create(c.stored);
        ASSERT_NE(key, nullptr);
        KeyCloser closer(key);
        ASSERT_EQ(RegSetValueExA(key, c.stored, 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2), ERROR_SUCCESS);

        DWORD disposition = 0;
        HKEY again = Create(c.other, &disposition);
        ASSERT_NE(again, nullptr);
        KeyCloser closerAgain(again);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
        char data[8] = {0};
        DWORD size = sizeof data;
        EXPECT_EQ(RegQueryValueExA(again, c.other, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        EXPECT_STREQ(data, "v");
    }
    // Full-width and ASCII letters are other letters: another key.
    KeyCloser fullWidth(Create("\x82\x60"));  // full-width A
    DWORD disposition = 0;
    KeyCloser ascii(Create("A", &disposition));
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
}

}  // namespace
}  // namespace conformance
