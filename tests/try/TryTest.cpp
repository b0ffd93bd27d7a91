// zevtry on update folders written by hand: what it shows of a run, and that
// it reads, never writes, the folders it is given.
#include <filesystem>

#include "support/GenFixture.h"

namespace zevtest {
namespace {

// One run that must stop part-way. m_old builds the install folder before the update and m_script
// becomes the UPDATE file. m_failedAt and m_reason are searched for separately in standard output,
// so their order is not checked.
struct FailingRun {
    const char* m_name;
    // Pairs of path and content. A path that ends in a slash, such as sub/app.exe/, stands for a
    // folder.
    TreeLayout m_old;
    const char* m_script;  // UTF-8; converted to code page 932
    // Holds the whole line with its newline, so a step whose text merely starts the same way does
    // not match.
    const char* m_failedAt;
    // The shortcut row starts at "Programs\", without the "reason: " prefix, so the part of the
    // path before that is not compared.
    const char* m_reason;
};

// The output shows the update folder as C:\Update and the install folder as C:\Program Files\App.
// In the first row RM and one CP succeed before gone.dll finds no source. In the second, MKDIR
// fails because プラグイン, the parent of 深い, does not exist. In the third, the old tree already has a
// folder called sub\app.exe where the copy needs a file.
const FailingRun kFailingRuns[] = {
    {"a copy without its source",
     {{"app.exe", "v1", true}, {"a.bak", "b"}},
     "REG Software\\Zev\\App App Tool\r\nRM *.bak\r\nCP files\\app.exe \"\"\r\nCP files\\gone.dll \"\"\r\n"
     "CP files\\app.exe copy_\r\n",
     "result: failed at: C:\\Update\\files\\gone.dll をコピー\n",
     "reason: nothing in the update folder matches the CP source\n"},
    {"a folder without its parent",
     {{"app.exe", "v1"}},
     "REG Software\\Zev\\App App Tool\r\nMKDIR プラグイン\\深い\r\nCP files\\app.exe \"\"\r\n",
     "result: failed at: ディレクトリ C:\\Program Files\\App\\プラグイン\\深い\n",
     "reason: C:\\Program Files\\App\\プラグイン\\深い: the folder cannot be created: No such file or directory "
     "(ERROR_PATH_NOT_FOUND)\n"},
    {"a folder in the way of a copy",
     {{"app.exe", "v1"}, {"sub/app.exe/"}},
     "REG Software\\Zev\\App App Tool\r\nCP files\\app.exe sub\\\r\n",
     "result: failed at: C:\\Update\\files\\app.exe を C:\\Program Files\\App\\sub\\app.exe としてコピー\n",
     "reason: C:\\Program Files\\App\\sub\\app.exe: cannot be copied from C:\\Update\\files\\app.exe: Access is "
     "denied (ERROR_ACCESS_DENIED)\n"},
    {"a shortcut in a folder that is not there",
     {{"app.exe", "v1"}},
     "REG Software\\Zev\\App App Tool\r\nSHORTCUT app.exe \"\" \"無い\\App\"\r\n",
     "result: failed at: ショートカット 無い\\App を作成\n",
     "Programs\\無い\\App.LNK: the shortcut cannot be saved: No such file or directory (ERROR_PATH_NOT_FOUND)\n"},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// FailingRun. Without it a failed test would print the row as raw bytes.
void PrintTo(const FailingRun& value, std::ostream* os)
{
    *os << value.m_name;
}

// Every row becomes a test with a fixture object of its own, so no cleaning between rows is needed
// here, unlike in the tests below that loop over a table.
class FailingRunTest : public GenTryTest, public ::testing::WithParamInterface<FailingRun> {};

// The step, its reason, and --expect compared all the same.
TEST_P(FailingRunTest, ReportsTheFailingStepAndWhyAndLeavesItsInputsAlone)
{
    const FailingRun& failing = GetParam();
    std::string oldTree = MakeTree("old", failing.m_old);
    // The update carries v2, so this tree equals the result only when the run stops before its CP,
    // as in the second row. In the first row app.exe is already v2 and a.bak is gone.
    std::string expected = MakeTree("expected", {{"app.exe", "v1"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", Sjis(failing.m_script));
    auto oldBefore = Snapshot(oldTree);
    // Must come after UPDATE is written; taken earlier, the snapshot would lack the script and the
    // comparison at the end would fail.
    auto updateBefore = Snapshot(update);

    ProgramResult run = Run(ZEVTRY, {"--exe", "app.exe", "--expect", expected, update, oldTree});
    // A failed run gives 1 even when the result also differs from the --expect tree, which alone
    // would give 3. The first row has both.
    EXPECT_EQ(run.m_status, 1) << run.m_out << run.m_err;
    EXPECT_NE(run.m_out.find(failing.m_failedAt), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find(failing.m_reason), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("status: アップデートに失敗しました。"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("→ 失敗"), std::string::npos) << run.m_out;
    // Only the opening words are checked, because the rows differ in whether the result equals the
    // expected tree. The point is that the comparison is still made after a failure.
    EXPECT_NE(run.m_out.find("\nexpect: the result "), std::string::npos) << run.m_out;
    EXPECT_EQ(Snapshot(oldTree), oldBefore);
    EXPECT_EQ(Snapshot(update), updateBefore);
}

// The last argument turns each row's name into the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Scripts, FailingRunTest, ::testing::ValuesIn(kFailingRuns),
                         [](const ::testing::TestParamInfo<FailingRun>& info) {
                             std::string name = info.param.m_name;
                             // Spaces and punctuation become underscores: "a copy without its
                             // source" gives a_copy_without_its_source. Two rows that differ only
                             // in punctuation would get the same name, which GoogleTest rejects.
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The work done before the failure shows in the difference.
TEST_F(GenTryTest, TheDifferenceHoldsWhatRanBeforeAFailure)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"a.bak", "b"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    // RM and the first CP succeed; files\x does not exist in the update folder, so the second CP
    // stops the run.
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nRM *.bak\r\nCP files\\app.exe \"\"\r\nCP files\\x \"\"\r\n");
    // No --exe is needed, since app.exe is the only .exe at the top of the old tree.
    ProgramResult run = Run(ZEVTRY, {update, oldTree});
    EXPECT_EQ(run.m_status, 1);
    // The mark ~ stands for a changed entry, - for a removed one and + for an added one. The text
    // is matched from the heading on, so an extra entry before these two would fail the test, but
    // one after them would not.
    EXPECT_NE(run.m_out.find("changes:\n  ~ file app.exe\n  - file a.bak\n"), std::string::npos) << run.m_out;
}

// The script has two targets, of which only Tool is installed. The CP under Elsewhere matches no
// file and would fail the run if it were carried out, so status 0 also shows that operations of a
// target that is not installed are skipped.
TEST_F(GenTryTest, ShortcutsAndRegistryKeysShowInTheDifference)
{
    // Two programs at the top make the choice ambiguous, hence --exe in the call below.
    std::string oldTree = MakeTree("old", {{"tool.exe", "v1"}, {"other.exe", "o"}});
    std::string update = MakeTree("update", {{"files/tool.exe", "v2"}, {"zevupdate", "the program"}});
    WriteFile(update + "/UPDATE", Sjis("REG Software\\Zev\\Tool ツール Tool\r\n"
                                       "CP files\\tool.exe \"\"\r\n"
                                       "SHORTCUT tool.exe \"--fresh\" \"ツール 2\"\r\n"
                                       "REG Software\\Zev\\Elsewhere Other Other\r\n"
                                       "CP files\\nothing \"\"\r\n"));
    auto oldBefore = Snapshot(oldTree);
    auto updateBefore = Snapshot(update);

    ProgramResult run = Run(ZEVTRY, {"--exe", "tool.exe", update, oldTree});
    EXPECT_EQ(run.m_status, 0) << run.m_out << run.m_err;
    EXPECT_NE(run.m_out.find("installed: HKEY_CURRENT_USER\\Software\\Zev\\Tool ExecuteProgram = "
                             "C:\\Program Files\\App\\tool.exe\n"),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("result: succeeded"), std::string::npos);
    // The shortcut's log line comes after the last refresh of the log box.
    EXPECT_NE(run.m_out.find("  (in the log, not shown before the run ended:)\n  ショートカット ツール 2 を作成\n"),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("  ~ file tool.exe\n"), std::string::npos) << run.m_out;
    // The link's name is the third SHORTCUT argument with .LNK added; the quotes in the script let
    // it hold a space.
    EXPECT_NE(run.m_out.find("  + shortcut ツール 2.LNK\n"), std::string::npos) << run.m_out;
    // The suffix sets apart the key that zevtry made to present the old tree as installed from a
    // key that the run itself created, such as Elsewhere below, which has no suffix.
    EXPECT_NE(run.m_out.find("  + registry key HKEY_CURRENT_USER\\Software\\Zev\\Tool (set up by zevtry)\n"),
              std::string::npos)
        << run.m_out;
    // Detection creates the key of a program that is not installed.
    EXPECT_NE(run.m_out.find("  + registry key HKEY_CURRENT_USER\\Software\\Zev\\Elsewhere\n"), std::string::npos)
        << run.m_out;
    EXPECT_EQ(Snapshot(oldTree), oldBefore);
    EXPECT_EQ(Snapshot(update), updateBefore);
}

TEST_F(GenTryTest, ExpectNamesEveryDifference)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"a.bak", "b"}, {"Doc.txt", "d"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nCP files\\app.exe \"\"\r\n");
    std::string expected = MakeTree("new", {{"app.exe", "v3"}, {"DOC.txt", "d"}, {"lib/"}});

    ProgramResult run = Run(ZEVTRY, {"--expect", expected, update, oldTree});
    // The update itself succeeded; 3 says only that its result is not the expected tree.
    EXPECT_EQ(run.m_status, 3) << run.m_out << run.m_err;
    EXPECT_NE(run.m_out.find("in 4 places:\n"), std::string::npos) << run.m_out;
    // The same size, other bytes.
    EXPECT_NE(run.m_out.find("  other content: file app.exe\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  unexpected file a.bak\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  file Doc.txt is named DOC.txt there\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  missing folder lib\n"), std::string::npos) << run.m_out;
}

// --expect matches names as Windows does: a letter beyond ASCII in another
// case is the same file under another spelling, not one missing and one
// unexpected.
TEST_F(GenTryTest, ExpectMatchesNamesByEveryLetterOfCodePage932)
{
    // The names use full-width Latin, Greek and Cyrillic small letters; the expected tree has the
    // same names in capitals.
    std::string oldTree =
        MakeTree("old", {{"app.exe", "v1"}, {"\uFF44\uFF4F\uFF43.txt", "d"}, {"\u03C9/\u0451.txt", "e"}});
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nCP files\\app.exe \"\"\r\n");
    std::string expected =
        MakeTree("new", {{"app.exe", "v2"}, {"\uFF24\uFF2F\uFF23.txt", "d"}, {"\u03A9/\u0401.txt", "e"}});

    ProgramResult run = Run(ZEVTRY, {"--expect", expected, update, oldTree});
    EXPECT_EQ(run.m_status, 3) << run.m_out << run.m_err;
    // The text file, the folder and the file inside it make 3. app.exe is v2 on both sides and is
    // not counted.
    EXPECT_NE(run.m_out.find("in 3 places:\n"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("  file \uFF44\uFF4F\uFF43.txt is named \uFF24\uFF2F\uFF23.txt there\n"),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("  folder \u03C9 is named \u03A9 there\n"), std::string::npos) << run.m_out;
    // The path keeps the folder's old spelling and only the file's own name is given in the new
    // one, because the folder's other spelling is reported on its own line.
    EXPECT_NE(run.m_out.find("  file \u03C9/\u0451.txt is named \u0401.txt there\n"), std::string::npos) << run.m_out;
}

// The script cannot remove folders: an emptied folder that NEW lacks is
// accepted and listed; one that still holds a file is a difference.
struct LeftBehind {
    const char* m_name;
    const char* m_script;
    // 0 when nothing but empty folders sets the result apart from NEW, 3 when there is a real
    // difference.
    int m_status;
    // Pieces of the output, each searched for on its own, so their order is not checked.
    std::vector<std::string> m_said;
};

// In the first row both files go, and old counts as empty although it still holds the empty folder
// deep. In the second, b.txt stays, so neither folder is empty and all three entries count as
// differences. In the third there is no CP, so app.exe stays v1 against v2: that is the 1 place,
// and the two empty folders are listed but not counted.
const LeftBehind kLeftBehind[] = {
    {"emptied folders",
     "REG K\\App App Tool\r\nRM old\\*.txt\r\nRM old\\deep\\*.txt\r\nCP files\\app.exe \"\"\r\n",
     0,
     {"expect: 2 empty folders left behind that ", "  old\n  old/deep\n", ", but for the empty folders above\n"}},
    {"a folder that still holds a file",
     "REG K\\App App Tool\r\nRM old\\*.txt\r\nCP files\\app.exe \"\"\r\n",
     3,
     {"in 3 places:\n  unexpected folder old\n  unexpected folder old/deep\n  unexpected file old/deep/b.txt\n"}},
    {"one difference",
     "REG K\\App App Tool\r\nRM old\\*.txt\r\nRM old\\deep\\*.txt\r\n",
     3,
     {"expect: 2 empty folders left behind", "in 1 place:\n  other content: file app.exe\n"}},
};

TEST_F(GenTryTest, ExpectAcceptsOnlyEmptyFoldersLeftBehind)
{
    for (const LeftBehind& row : kLeftBehind) {
        SCOPED_TRACE(row.m_name);
        // The second "old" is a folder inside the tree of that name; it is the one the RM lines
        // empty.
        std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"old/a.txt", "a"}, {"old/deep/b.txt", "b"}});
        std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
        WriteFile(update + "/UPDATE", row.m_script);
        std::string expected = MakeTree("new", {{"app.exe", "v2"}});
        ProgramResult run = Run(ZEVTRY, {"--expect", expected, update, oldTree});
        EXPECT_EQ(run.m_status, row.m_status) << run.m_out << run.m_err;
        for (const std::string& said : row.m_said)
            EXPECT_NE(run.m_out.find(said), std::string::npos) << said << "\n" << run.m_out;
        // All rows run in one fixture object. Wiping the root keeps files of one row out of the
        // next, and it has to be created again because remove_all deletes the root folder too.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

// Which file ExecuteProgram names, and so which folder is the install
// folder: --exe, else the program zevgen named, else the only .exe at the
// top; a shortcut's target never decides it.
struct ProgramChoice {
    const char* m_name;
    TreeLayout m_old;
    // Goes in front of the REG line, where the second row puts the comment lines that name the
    // program.
    const char* m_scriptHead;  // lines before the REG line
    std::vector<std::string> m_options;
    // A piece of standard output. Rows that begin with "installed:" check the registry key as well
    // as the path.
    const char* m_installed;
};

// In the second row two programs lie at the top, so only the script's comment can decide for
// launch.exe. In the third, app.exe wins although the SHORTCUT line names bin\tool.exe, which
// exists. In the last, --key picks the script's second REG key instead of the first, and
// --install-dir replaces C:\Program Files\App.
const ProgramChoice kProgramChoices[] = {
    {"--exe in a subfolder",
     {{"bin/app.exe", "1"}, {"bin/x.txt", "x"}},
     "",
     {"--exe", "bin\\app.exe"},
     "installed: HKEY_CURRENT_USER\\K\\App ExecuteProgram = C:\\Program Files\\App\\bin\\app.exe\n"
     "install folder: C:\\Program Files\\App\\bin\\ "},
    {"the program zevgen named",
     {{"launch.exe", "1"}, {"other.exe", "2"}, {"x.txt", "x"}},
     "; written by zevgen\r\n; ExecuteProgram names \"launch.exe\" in the install folder\r\n",
     {},
     "ExecuteProgram = C:\\Program Files\\App\\launch.exe\n"},
    {"the only .exe at the top, not the shortcut's",
     {{"app.exe", "1"}, {"bin/tool.exe", "t"}, {"x.txt", "x"}},
     "",
     {},
     "ExecuteProgram = C:\\Program Files\\App\\app.exe\ninstall folder: C:\\Program Files\\App\\ "},
    {"--install-dir and --key",
     {{"app.exe", "1"}, {"x.txt", "x"}},
     "",
     {"--install-dir", "C:\\Vendor\\Tool\\", "--key", "Software\\Other\\Tool"},
     "installed: HKEY_CURRENT_USER\\Software\\Other\\Tool ExecuteProgram = C:\\Vendor\\Tool\\app.exe\n"},
};

TEST_F(GenTryTest, TheProgramAndItsFolder)
{
    for (const ProgramChoice& choice : kProgramChoices) {
        SCOPED_TRACE(choice.m_name);
        std::string oldTree = MakeTree("old", choice.m_old);
        std::string update = MakeTree("update", {{"files/x.txt", "y"}});
        // Both targets copy x.txt, so a copy is logged whichever key is set up as installed. The
        // SHORTCUT line is present for every row to show that its target is not taken for the
        // program.
        WriteFile(update + "/UPDATE", std::string(choice.m_scriptHead) +
                                          "REG K\\App App Tool\r\nCP files\\x.txt \"\"\r\n"
                                          "REG Software\\Other\\Tool Tool Tool\r\nCP files\\x.txt \"\"\r\n"
                                          "SHORTCUT bin\\tool.exe \"\" Tool\r\n");
        std::vector<std::string> args = choice.m_options;
        // The options come first, then the update folder, then the old tree.
        args.insert(args.end(), {update, oldTree});
        ProgramResult run = Run(ZEVTRY, args);
        EXPECT_NE(run.m_out.find(choice.m_installed), std::string::npos) << run.m_out << run.m_err;
        EXPECT_EQ(run.m_status, 0) << run.m_out << run.m_err;
        // Shows that a target really was treated as installed and its CP carried out, which the
        // "installed:" line alone does not.
        EXPECT_NE(run.m_out.find("\\x.txt としてコピー\n"), std::string::npos) << run.m_out;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

// A call that zevtry must refuse; m_extra goes before the two folders and m_message is looked for
// on the error stream.
struct Unusable {
    const char* m_name;
    std::vector<std::string> m_extra;
    const char* m_script;
    const char* m_message;
};

const Unusable kUnusable[] = {
    {"no REG line", {}, "CP files\\app.exe \"\"\r\n", "the script names no program"},
    {"no program to guess", {}, "REG K\\A A A\r\n", "which file is the program? Give --exe NAME"},
    {"an unknown option", {"--frobnicate"}, "REG K\\A A A\r\n", "unknown option"},
    {"a shortcut but two programs", {}, "REG K\\A A A\r\nSHORTCUT a.exe \"\" A\r\n", "which file is the program?"},
    {"an install folder on another drive", {"--install-dir", "Z:\\home"}, "REG K\\A A A\r\n", "give a folder on C:"},
    {"an install folder over the update's",
     {"--install-dir", "C:\\update"},
     "REG K\\A A A\r\n",
     "holds the update folder's copy"},
    {"an install folder that climbs",
     {"--install-dir", "C:\\a\\..\\..\\b"},
     "REG K\\A A A\r\n",
     "\"..\" is no folder name"},
};

// A program whose file name code page 932 cannot hold exactly: Windows'
// program refuses its ExecuteProgram and lists it as not installed, and so
// does the dry run, rather than update the install under a look-alike name
// (caf?.exe, or x\y.exe in a folder x for x¥y.exe).
TEST_F(GenTryTest, AProgramWithoutAnExactNameIsNotInstalled)
{
    for (const char* exe : {"caf\u00e9.exe", "x\u00a5y.exe"}) {
        SCOPED_TRACE(exe);
        std::string oldTree = MakeTree("old", {{exe, "1"}, {"keep.dll", "k"}});
        std::string update = MakeTree("update", {});
        // keep.dll gives RM something to match, so a target wrongly taken as installed would leave
        // a "を削除" line in the log.
        WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nRM *.dll\r\n");
        ProgramResult run = Run(ZEVTRY, {update, oldTree});
        EXPECT_EQ(run.m_status, 1) << run.m_out << run.m_err;
        EXPECT_NE(run.m_out.find("\u00d7 App"), std::string::npos) << "listed as not installed: " << run.m_out;
        EXPECT_NE(run.m_err.find("cannot hold exactly"), std::string::npos) << run.m_err;
        // The one check here that wants the text to be absent: nothing may have been deleted.
        EXPECT_EQ(run.m_out.find("を削除"), std::string::npos) << run.m_out;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

TEST_F(GenTryTest, WhatCannotBeTriedIsAUsageError)
{
    // Built once for all rows, so the root must not be wiped inside this loop.
    std::string oldTree = MakeTree("old", {{"a.exe", "1"}, {"b.exe", "2"}});
    for (const Unusable& unusable : kUnusable) {
        SCOPED_TRACE(unusable.m_name);
        std::string update = MakeTree("update", {});
        WriteFile(update + "/UPDATE", unusable.m_script);
        std::vector<std::string> args = unusable.m_extra;
        args.push_back(update);
        args.push_back(oldTree);
        ProgramResult run = Run(ZEVTRY, args);
        // 2 keeps a call that cannot be tried apart from a failed update (1) and an unexpected
        // result (3).
        EXPECT_EQ(run.m_status, 2);
        EXPECT_NE(run.m_err.find(unusable.m_message), std::string::npos) << run.m_err;
    }
}

}  // namespace
}  // namespace zevtest
