// zevgen writes an update from two trees; zevtry runs it with the updater's
// own code on a copy of the old tree and compares the result with the new one.
#include <filesystem>

#include "support/GenFixture.h"

namespace zevtest {
namespace {

// An OLD and a NEW layout. A third value of true in an entry makes that file read-only.
struct RoundTrip {
    const char* m_name;
    TreeLayout m_old;
    TreeLayout m_new;
};

// In the read-only case app.exe has to be overwritten and locked.cfg deleted in spite of the
// attribute. The long path has 100 + 1 + 94 = 195 bytes, and 64 + 195 = 259 leaves just the
// closing null of MAX_PATH's 260. In "folders gone", img.png comes between img and img/README
// because a dot (0x2E) sorts before a slash (0x2F).
const RoundTrip kRoundTrips[] = {
    {"new files", {{"app.exe", "v1"}}, {{"app.exe", "v1"}, {"readme.txt", "hello"}, {"lib/new.dll", "n"}}},
    {"changed files",
     {{"app.exe", "v1"}, {"lib/a.dll", "a1"}, {"lib/same.dll", "s"}},
     {{"app.exe", "v2, longer"}, {"lib/a.dll", "a2"}, {"lib/same.dll", "s"}}},
    {"removed files",
     {{"app.exe", "v1"}, {"old.bak", "b"}, {"lib/gone.dll", "g"}, {"lib/keep.dll", "k"}},
     {{"app.exe", "v1"}, {"lib/keep.dll", "k"}}},
    {"new nested folders",
     {{"app.exe", "v1"}, {"plugins/"}},
     {{"app.exe", "v1"}, {"plugins/a/b/c/deep.dat", "d"}, {"plugins/a/top.dat", "t"}, {"empty/inner/"}}},
    {"read-only old files",
     {{"app.exe", "v1", true}, {"locked.cfg", "c", true}, {"keep.cfg", "k", true}},
     {{"app.exe", "v2"}, {"keep.cfg", "k"}}},
    // ソ is 0x83 0x5C: its second byte is a backslash.
    {"Japanese names",
     {{"app.exe", "v1"}, {"ソフト/説明書.txt", "1"}, {"ソフト/古い.txt", "o"}},
     {{"app.exe", "v1"}, {"ソフト/説明書.txt", "2"}, {"表示/画像 一覧.dat", "i"}, {"ソフト/予定表.txt", "y"}}},
    {"a name differing only in case",
     {{"Readme.txt", "same"}, {"App.EXE", "v1"}, {"lib/Data.bin", "d"}},
     {{"README.TXT", "same"}, {"app.exe", "v2"}, {"lib/Data.bin", "d"}}},
    // With the assumed install folder of 64 bytes, the longest path there is.
    {"a path of 259 bytes",
     {{"app.exe", "v1"}},
     {{"app.exe", "v1"}, {std::string(100, 'd') + "/" + std::string(90, 'n') + ".txt", "x"}}},
    // Real releases drop folders: their files go, the folders stay empty.
    // help/img.png sorts between the folder help/img and its files.
    {"folders gone",
     {{"app.exe", "v1"},
      {"help/img.png", "i"},
      {"help/index.html", "h"},
      {"help/style.css", "c"},
      {"help/img/a.png", "a"},
      {"help/img/README", "r"},
      {"lib/old/x.dll", "x"},
      {"lib/keep.dll", "k"},
      {"empty/"}},
     {{"app.exe", "v2"}, {"lib/keep.dll", "k"}}},
    {"names with spaces",
     {{"app.exe", "v1"}, {"My Docs/read me.txt", "1"}, {"Old Stuff/a b.txt", "o"}},
     {{"app.exe", "v1"}, {"My Docs/read me.txt", "2"}, {"My Docs/New Folder/x y.txt", "n"}}},
    // A full-width space (U+3000) is part of a name: the argument is quoted.
    {"names with full-width spaces",
     {{"app.exe", "v1"}, {"新しい\u3000ファイル.txt", "1"}},
     {{"app.exe", "v1"}, {"新しい\u3000ファイル.txt", "2"}, {"全角\u3000空白/a.txt", "a"}}},
    {"everything at once",
     {{"app.exe", "v1", true}, {"a.bak", "x"}, {"sub/x.txt", "1"}, {"sub/y.txt", "1"}},
     {{"app.exe", "v2"}, {"sub/x.txt", "2"}, {"sub/y.txt", "2"}, {"sub/z/w.txt", "w"}, {"説明.txt", "s"}}},
};

// Has to share the namespace of RoundTrip for GoogleTest to find it; failures then name the case.
void PrintTo(const RoundTrip& value, std::ostream* os)
{
    *os << value.m_name;
}

class RoundTripTest : public GenTryTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, TheUpdateTurnsOldIntoNew)
{
    const RoundTrip& trip = GetParam();
    std::string oldTree = MakeTree("old", trip.m_old);
    std::string newTree = MakeTree("new", trip.m_new);
    std::string update = root_ + "/update";

    // Name and description hold Japanese text, a comma and a space, so each case also puts code
    // page 932 and a quoted argument into the REG line.
    ProgramResult gen = Run(ZEVGEN, {"-o", update, "--key", "Software\\Zev\\App", "--name", "アプリ", "--description",
                                     "画像ビューア,バージョン 2.0", oldTree, newTree});
    ASSERT_EQ(gen.m_status, 0) << gen.m_err;

    // The script is judged by itself before it is run, so a mistake in it shows apart from one in
    // the result.
    ProgramResult check = Run(ZEVCHECK, {"--strict", update});
    EXPECT_EQ(check.m_status, 0) << check.m_out << check.m_err;
    // Taken after zevgen has finished, so a difference later on is zevtry's doing: it has to work
    // on a copy.
    auto oldBefore = Snapshot(oldTree);
    // --keep leaves the prefix on disk, which lets the test read the result itself and not rely on
    // zevtry's comparison alone.
    ProgramResult run = Run(ZEVTRY, {"--keep", update, oldTree, "--expect", newTree});
    EXPECT_EQ(run.m_status, 0) << run.m_out << run.m_err;
    EXPECT_EQ(Snapshot(oldTree), oldBefore);

    // The result, read here byte for byte: NEW, and the emptied folders.
    const std::string kept = "prefix kept: ";
    size_t at = run.m_out.find(kept);
    ASSERT_NE(at, std::string::npos) << run.m_out;
    // The text from behind the label to the end of its line. For "prefix kept: /tmp/p" at 0 the
    // label has 13 characters and the newline is at 19, so 19 - 0 - 13 = 6 characters from 13 on:
    // /tmp/p.
    const std::string prefix = run.m_out.substr(at + kept.size(), run.m_out.find('\n', at) - at - kept.size());
    auto result = Contents(prefix + "/drive_c/Program Files/App");
    // Has to come after the result is read, and comes before the comparison so that the kept
    // folder goes whatever that finds.
    std::filesystem::remove_all(prefix);
    auto expected = Contents(newTree);
    // The script cannot remove folders, so those that NEW lacks are taken out of the result first:
    // help, help/img, lib/old and empty in "folders gone". A file left behind stays in and fails
    // the comparison, as does a folder of NEW that was not made. erase returns the next element,
    // so the loop moves on by itself.
    for (auto it = result.begin(); it != result.end();)
        it = it->second == "folder" && !expected.count(it->first) ? result.erase(it) : std::next(it);
    EXPECT_EQ(result, expected);
    EXPECT_NE(run.m_out.find("result: succeeded"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("expect: the result equals"), std::string::npos) << run.m_out;
}

INSTANTIATE_TEST_SUITE_P(Trees, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // Test names may hold only letters, digits and underscores: "a path
                             // of 259 bytes" becomes a_path_of_259_bytes.
                             std::string name = info.param.m_name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The script itself: zevgen's lines, the target, removals (a wildcard for
// each extension of a folder gone), the folders the copies need, parents
// first, then the copies: a wildcard for a folder whose files are all
// copied, single names where an unchanged file stays; code page 932 with
// CR LF.
TEST_F(GenTryTest, TheScriptReadsAsAPersonWouldWriteIt)
{
    // Each entry calls for a line of its own kind. lib keeps same.dll unchanged, so a.dll is
    // copied by name, while both files of data are copied and share a wildcard. In gone, a.dll and
    // B.DLL fall under one pattern, as case does not count on Windows, and LICENSE has no
    // extension and is removed by name.
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"},
                                           {"old.bak", "b"},
                                           {"lib/a.dll", "1"},
                                           {"lib/same.dll", "s"},
                                           {"data/x.dat", "1"},
                                           {"gone/a.dll", "a"},
                                           {"gone/B.DLL", "b"},
                                           {"gone/c.txt", "c"},
                                           {"gone/LICENSE", "l"}});
    std::string newTree = MakeTree("new", {{"app.exe", "v2"},
                                           {"lib/a.dll", "2"},
                                           {"lib/same.dll", "s"},
                                           {"data/x.dat", "2"},
                                           {"data/y.dat", "y"},
                                           {"プラグイン/深い/p.dll", "p"}});
    std::string update = root_ + "/update";
    // A shortcut is given as program, arguments and link name with commas between: "app.exe,,アプリ"
    // has no arguments, which the script writes as "". ZEVGEN serves as the --program file simply
    // because it is there.
    ProgramResult gen = Run(ZEVGEN, {"-o", update, "--key", "Software\\Zev\\App", "--name", "アプリ", "--description",
                                     "画像ビューア,バージョン 2.0", "--shortcut", "app.exe,,アプリ", "--shortcut",
                                     "app.exe,--safe -v,アプリ (安全)", "--program", ZEVGEN, oldTree, newTree});
    ASSERT_EQ(gen.m_status, 0) << gen.m_err;

    // Compared as a whole, so the order of the lines, the quoting and the line ends count too.
    // MKDIR also names data and lib, which OLD already has. The one file of プラグイン\深い is copied by
    // name, not by a wildcard.
    EXPECT_EQ(ReadFile(update + "/UPDATE"),
              Sjis("; written by zevgen from OLD and NEW; zevgen --replace writes it again\r\n"
                   "; ExecuteProgram names \"app.exe\" in the install folder\r\n"
                   "REG Software\\Zev\\App アプリ \"画像ビューア,バージョン 2.0\"\r\n"
                   "RM old.bak\r\n"
                   "RM gone\\*.DLL\r\n"
                   "RM gone\\*.txt\r\n"
                   "RM gone\\LICENSE\r\n"
                   "MKDIR data\r\n"
                   "MKDIR lib\r\n"
                   "MKDIR プラグイン\r\n"
                   "MKDIR プラグイン\\深い\r\n"
                   "CP files\\app.exe \"\"\r\n"
                   "CP files\\data\\* data\\\r\n"
                   "CP files\\lib\\a.dll lib\\\r\n"
                   "CP files\\プラグイン\\深い\\p.dll プラグイン\\深い\\\r\n"
                   "SHORTCUT app.exe \"\" アプリ\r\n"
                   "SHORTCUT app.exe \"--safe -v\" \"アプリ (安全)\"\r\n"));
    EXPECT_NE(gen.m_err.find("zevgen: warning: OLD/gone: the folder is gone in NEW: its files are deleted"),
              std::string::npos)
        << gen.m_err;
    // The emptied folder is reported on standard output, apart from the warning about its deleted
    // files on standard error.
    EXPECT_NE(gen.m_out.find("zevgen: 1 folder gone in NEW is left behind, emptied (the script cannot remove "
                             "folders):\n  gone\n"),
              std::string::npos)
        << gen.m_out;
    // The --program file stands beside UPDATE under its own name. Capitals sort before small
    // letters, hence UPDATE first.
    EXPECT_EQ(Names(update), (std::vector<std::string>{"UPDATE", "files", "zevgen"}));
    EXPECT_EQ(Names(update + "/files/data"), (std::vector<std::string>{"x.dat", "y.dat"}));
    // The unchanged same.dll must not be shipped.
    EXPECT_EQ(Names(update + "/files/lib"), (std::vector<std::string>{"a.dll"}));
    EXPECT_EQ(ReadFile(update + "/files/プラグイン/深い/p.dll"), "p");
}

}  // namespace
}  // namespace zevtest
