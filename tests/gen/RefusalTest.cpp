// What the updater cannot express, zevgen refuses: a message, exit status 1,
// and nothing written, neither the update folder nor anything beside it.
#include <unistd.h>

#include <filesystem>

#include "support/GenFixture.h"

namespace zevtest {
namespace {

// A pair of trees, with the options it needs, that zevgen has to turn down. In a layout, an entry
// ending in a slash is a folder without files, such as lib/.
struct Refusal {
    const char* m_name;
    TreeLayout m_old;
    TreeLayout m_new;
    std::vector<std::string> m_options;  // beyond -o, --key and --name
    // Looked for anywhere in standard error, so a part is enough: the cases of two names that are
    // one on Windows leave out which of them is reported first.
    const char* m_message;
};

// 64 bytes of install folder and 196 of path: one byte over.
const std::string kLongFolder(100, 'd');
// 91 + 4 = 95 bytes, and with the folder's 100 and the slash 196. MAX_PATH, 260, counts the
// closing null as well, so 64 + 196 = 260 is refused where 259 would fit.
const std::string kLongName = std::string(91, 'n') + ".txt";

const Refusal kRefusals[] = {
    {"a name code page 932 cannot hold",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"caf\xC3\xA9.txt", "x"}},
     {},
     "NEW/caf\xC3\xA9.txt: the name holds \xC3\xA9 (U+00E9 LATIN SMALL LETTER E WITH ACUTE), which code page 932 "
     "cannot hold"},
    // Linux and Mac input gives U+301C where Windows' code page 932 has U+FF5E.
    {"a wave dash, with its look-alike",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"1〜2 と 1〜3.txt", "x"}},
     {},
     "NEW/1〜2 と 1〜3.txt: the name holds 〜 (U+301C WAVE DASH; code page 932 has ～ U+FF5E FULLWIDTH TILDE "
     "instead), which code page 932 cannot hold"},
    {"characters named by rule",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"한/x.txt", "x"}},
     {},
     "NEW/한: the name holds 한 (U+D55C HANGUL SYLLABLE HAN), which code page 932 cannot hold"},
    {"a file that became a folder",
     {{"app.exe", "1"}, {"data", "file"}},
     {{"app.exe", "1"}, {"data/x.txt", "x"}},
     {},
     "OLD/data is a file and NEW/data a folder: the updater cannot replace one by the other"},
    {"a folder that became a file",
     {{"app.exe", "1"}, {"Data/x.txt", "x"}},
     {{"app.exe", "1"}, {"data", "file"}},
     {},
     "OLD/Data is a folder and NEW/data a file"},
    {"a path over MAX_PATH",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {kLongFolder + "/" + kLongName, "x"}},
     {},
     "260 bytes in the install folder (64 of them the folder's own), over MAX_PATH"},
    {"a path over MAX_PATH in the install folder given",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {kLongFolder + "/n.txt", "x"}},
     {"--install-dir", "C:\\" + std::string(160, 'i')},
     "over MAX_PATH"},
    {"a double quote in a name",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"say \"hi\".txt", "x"}},
     {},
     "holds a double quote"},
    {"a name beginning with a space",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {" lead.txt", "x"}},
     {},
     "begins or ends with a space"},
    {"a folder renamed in case",
     {{"app.exe", "1"}, {"Lib/a.dll", "a"}},
     {{"app.exe", "1"}, {"lib/a.dll", "a"}},
     {},
     "OLD/Lib is named lib in NEW: the updater cannot rename a folder"},
    {"two names one on Windows",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"a.txt", "1"}, {"A.TXT", "2"}},
     {},
     "differ only in case: on Windows they are one file"},
    // Windows folds every letter code page 932 holds, not ASCII alone.
    {"two full-width names one on Windows",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"\uFF21.txt", "1"}, {"\uFF41.txt", "2"}},
     {},
     ".txt differ only in case: on Windows they are one file"},
    {"two Greek names one on Windows",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"\u03A9.txt", "1"}, {"\u03C9.txt", "2"}},
     {},
     ".txt differ only in case: on Windows they are one file"},
    {"two Cyrillic folders one on Windows",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"\u0414\u043E\u043C/a.txt", "1"}, {"\u0434\u043E\u043C/"}},
     {},
     " differ only in case: on Windows they are one file"},
    {"a full-width folder renamed in case",
     {{"app.exe", "1"}, {"\uFF2C\uFF49\uFF42/a.dll", "a"}},
     {{"app.exe", "1"}, {"\uFF4C\uFF49\uFF42/a.dll", "a"}},
     {},
     "OLD/\uFF2C\uFF49\uFF42 is named \uFF4C\uFF49\uFF42 in NEW: the updater cannot rename a folder"},
    {"a double quote in the name option",
     {{"app.exe", "1"}},
     {{"app.exe", "2"}},
     {"--description", "say \"2.0\""},
     "--description \"say \"2.0\"\" holds a double quote"},
    {"a shortcut name Windows refuses",
     {{"app.exe", "1"}},
     {{"app.exe", "2"}},
     {"--shortcut", "app.exe,,App: new"},
     "the link name \"App: new\" holds one of"},
    // Caught by the script checker only: the line is too long to be read.
    {"a REG line over 1023 bytes",
     {{"app.exe", "1"}},
     {{"app.exe", "2"}},
     {"--description", std::string(1100, 'x')},
     "zevgen: refused: the checker: UPDATE:3: error:"},
    {"OLD the same as NEW",
     {{"app.exe", "1"}, {"lib/"}},
     {{"app.exe", "1"}, {"lib/"}},
     {},
     "OLD and NEW hold the same files and folders, byte for byte: the update would change nothing"},
    {"a program in a subfolder",
     {{"bin/app.exe", "1"}},
     {{"bin/app.exe", "2"}},
     {"--exe", "bin/app.exe"},
     "the updater takes the program's folder as the install folder"},
    {"a program NEW lacks",
     {{"app.exe", "1"}},
     {{"app.exe", "2"}},
     {"--exe", "tool.exe"},
     "--exe tool.exe: NEW has no such file at its top"},
    {"a name for a folder gone that the script cannot hold",
     {{"app.exe", "1"}, {"plug:ins/a.dll", "a"}},
     {{"app.exe", "2"}},
     {},
     "OLD/plug:ins: the folder is gone in NEW, but its name holds one of"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& value, std::ostream* os)
{
    *os << value.m_name;
}

// The second base supplies GetParam. It is added here and not in GenTryTest, so that the TEST_F
// cases below can use the fixture without parameters.
class RefusalTest : public GenTryTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, SaysWhyAndWritesNothing)
{
    const Refusal& refusal = GetParam();
    std::string oldTree = MakeTree("old", refusal.m_old);
    std::string newTree = MakeTree("new", refusal.m_new);
    // The folder, key and name are the same for every case, so the refusal comes from the trees or
    // from m_options. The trees go last, OLD before NEW.
    std::vector<std::string> args = {"-o", root_ + "/update", "--key", "Software\\Zev\\App", "--name", "App"};
    args.insert(args.end(), refusal.m_options.begin(), refusal.m_options.end());
    args.push_back(oldTree);
    args.push_back(newTree);
    // Taken after the trees are made and before zevgen runs: an update folder or a leftover
    // temporary one would show up as one more name.
    std::vector<std::string> before = Names(root_);

    ProgramResult gen = Run(ZEVGEN, args);
    EXPECT_EQ(gen.m_status, 1) << gen.m_err;
    EXPECT_NE(gen.m_err.find(refusal.m_message), std::string::npos) << gen.m_err;
    EXPECT_EQ(gen.m_out, "");
    EXPECT_EQ(Names(root_), before) << "something was written beside the trees";
    // However many there are, the last line counts them.
    size_t refused = 0;
    // Counts the refusals by their common opening. Each search starts one past the last hit, or it
    // would find the same one forever.
    for (size_t at = gen.m_err.find("zevgen: refused: "); at != std::string::npos;
         at = gen.m_err.find("zevgen: refused: ", at + 1))
        refused++;
    // Built from the count, so the total zevgen reports has to agree with the refusals it printed:
    // one gives "1 refusal", three give "3 refusals".
    const std::string count =
        "zevgen: " + std::to_string(refused) + (refused == 1 ? " refusal" : " refusals") + "; nothing written\n";
    // The sizes are compared first: with a message shorter than count the subtraction would wrap
    // round and compare would throw instead of failing the check.
    EXPECT_TRUE(gen.m_err.size() >= count.size() &&
                gen.m_err.compare(gen.m_err.size() - count.size(), count.size(), count) == 0)
        << gen.m_err;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             // GoogleTest takes only ASCII letters, digits and underscores in a
                             // test name, and no name twice. "a file that became a folder" becomes
                             // a_file_that_became_a_folder, so two cases must differ in more than
                             // punctuation. The cast below is needed because isalnum is undefined
                             // for negative values, which bytes of UTF-8 have where char is
                             // signed.
                             std::string name = info.param.m_name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Where the update folder may go: never into a tree it is made from, nor
// over a folder zevgen did not write; over its own output with --replace.
struct OutPlace {
    const char* m_name;
    const char* m_out;  // below root_
    std::vector<std::string> m_options;
    const char* m_message;
};

// Some cases give --replace to show that it does not help there. The path through the link does
// not mention old, so zevgen has to resolve it to see where the folder would lie.
const OutPlace kOutPlaces[] = {
    {"inside NEW", "new/update", {}, "lies in NEW"},
    {"inside OLD, through a link", "link-to-old/update", {}, "lies in OLD"},
    {"the folder that holds the trees", ".", {"--replace"}, "give an update folder of its own"},
    {"a folder of someone else's", "mine", {"--replace"}, "holds files that zevgen did not write"},
    {"zevgen's own, without --replace", "earlier", {}, "holds zevgen's earlier output: give --replace"},
};

TEST_F(GenTryTest, RefusesAnUpdateFolderInTheTreesOrNotItsOwn)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "1"}});
    // update/ already stands in NEW and is empty, so its place is what has to be refused, not its
    // content.
    std::string newTree = MakeTree("new", {{"app.exe", "2"}, {"update/"}});
    MakeTree("mine", {{"keep.txt", "mine"}});
    // Begins with the words zevgen puts at the top of its scripts, so that the folder passes for
    // earlier output.
    MakeTree("earlier", {{"UPDATE", "; written by zevgen from OLD and NEW\r\nREG K\\A A \"\"\r\n"}});
    ASSERT_EQ(symlink(oldTree.c_str(), (root_ + "/link-to-old").c_str()), 0);
    for (const OutPlace& place : kOutPlaces) {
        SCOPED_TRACE(place.m_name);
        // Taken anew for each place. Names lists one level only and would miss something written
        // inside old or new, where two of the places lie.
        auto before = Snapshot(root_);
        std::vector<std::string> args = {"-o", root_ + "/" + place.m_out, "--key", "K\\A", "--name", "A"};
        args.insert(args.end(), place.m_options.begin(), place.m_options.end());
        args.insert(args.end(), {oldTree, newTree});
        ProgramResult gen = Run(ZEVGEN, args);
        EXPECT_EQ(gen.m_status, 1);
        EXPECT_NE(gen.m_err.find(place.m_message), std::string::npos) << gen.m_err;
        EXPECT_EQ(Snapshot(root_), before);
    }
}

TEST_F(GenTryTest, ReplacesItsOwnEarlierOutputWhenAsked)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "1"}});
    std::string newTree = MakeTree("new", {{"app.exe", "2"}, {"lib/a.dll", "a"}});
    const std::string out = root_ + "/update";
    const std::vector<std::string> args = {"-o", out, "--key", "K\\A", "--name", "A", "--replace", oldTree, newTree};
    // --replace is no error while there is nothing to replace, so both runs share one command
    // line.
    ASSERT_EQ(Run(ZEVGEN, args).m_status, 0);
    ASSERT_EQ(ReadFile(out + "/files/lib/a.dll"), "a");

    // Were the second output just laid over the first, files/lib/a.dll would remain and the list
    // of names below would show lib.
    std::filesystem::remove_all(newTree + "/lib");
    ProgramResult again = Run(ZEVGEN, args);
    EXPECT_EQ(again.m_status, 0) << again.m_err;
    EXPECT_EQ(Names(out + "/files"), std::vector<std::string>{"app.exe"});
    // Exactly these three: no temporary or set-aside folder may survive the replacement.
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"new", "old", "update"})) << "something left beside it";
}

// Symbolic links are refused by name, every one, unless --follow-links.
TEST_F(GenTryTest, RefusesSymbolicLinksUnlessToldToFollowThem)
{
    std::string secret = MakeTree("elsewhere", {{"secret.txt", "not for shipping"}});
    std::string oldTree = MakeTree("old", {{"app.exe", "1"}});
    std::string newTree = MakeTree("new", {{"app.exe", "2"}, {"icons/"}});
    // Three kinds of link: to a file outside the trees, to a folder outside them, and a relative
    // one to a neighbour within OLD. The linked folder counts once, whatever it holds, which makes
    // 3 refusals.
    ASSERT_EQ(symlink((secret + "/secret.txt").c_str(), (newTree + "/secret.txt").c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), (newTree + "/icons/theme").c_str()), 0);
    ASSERT_EQ(symlink("app.exe", (oldTree + "/app-link.exe").c_str()), 0);
    const std::vector<std::string> args = {"-o", root_ + "/update", "--key", "K\\A", "--name", "A", oldTree, newTree};

    ProgramResult refused = Run(ZEVGEN, args);
    EXPECT_EQ(refused.m_status, 1);
    for (const char* name : {"OLD/app-link.exe: a symbolic link", "NEW/icons/theme: a symbolic link",
                             "NEW/secret.txt: a symbolic link (give --follow-links"})
        EXPECT_NE(refused.m_err.find(name), std::string::npos) << name << "\n" << refused.m_err;
    EXPECT_NE(refused.m_err.find("zevgen: 3 refusals; nothing written\n"), std::string::npos) << refused.m_err;

    std::vector<std::string> follow = args;
    follow.insert(follow.begin(), "--follow-links");
    // The refused run wrote nothing, so this one finds no update folder and needs no --replace.
    ProgramResult followed = Run(ZEVGEN, follow);
    EXPECT_EQ(followed.m_status, 0) << followed.m_err;
    EXPECT_EQ(ReadFile(root_ + "/update/files/secret.txt"), "not for shipping");
}

// The checker reads the update folder under a name of its own: a path code
// page 932 cannot hold is no hindrance.
TEST_F(GenTryTest, WritesToAnyPath)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "1"}});
    std::string newTree = MakeTree("new", {{"app.exe", "2"}});
    const std::string out = root_ + "/caf\xC3\xA9 \xF0\x9F\x93\xA6/update";
    // The folder exists beforehand but is empty, which zevgen accepts without --replace.
    std::filesystem::create_directories(out);
    ProgramResult gen = Run(ZEVGEN, {"-o", out, "--key", "K\\A", "--name", "A", oldTree, newTree});
    EXPECT_EQ(gen.m_status, 0) << gen.m_err;
    EXPECT_EQ(ReadFile(out + "/files/app.exe"), "2");
}

}  // namespace
}  // namespace zevtest
