// What the updater cannot express, zevgen refuses: a message, exit status 1,
// and nothing written, neither the update folder nor anything beside it.
#include "GenFixture.h"

namespace zevtest {
namespace {

struct Refusal {
    const char* m_name;
    TreeLayout m_old;
    TreeLayout m_new;
    std::vector<std::string> m_options;  // beyond -o, --key and --name
    const char* m_message;
};

// 64 bytes of install folder and 196 of path: one byte over.
const std::string kLongFolder(100, 'd');
const std::string kLongName = std::string(91, 'n') + ".txt";

const Refusal kRefusals[] = {
    {"a name code page 932 cannot hold",
     {{"app.exe", "1"}},
     {{"app.exe", "1"}, {"caf\xC3\xA9.txt", "x"}},
     {},
     "NEW/caf\xC3\xA9.txt: the name holds characters that code page 932 cannot hold"},
    {"a removed folder",
     {{"app.exe", "1"}, {"plugins/old/a.dll", "a"}},
     {{"app.exe", "1"}},
     {},
     "OLD/plugins: the folder is gone in NEW, and the updater cannot remove a folder"},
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
     "zevgen: refused: the checker: UPDATE:1: error:"},
};

void PrintTo(const Refusal& value, std::ostream* os)
{
    *os << value.m_name;
}

class RefusalTest : public GenTryTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, SaysWhyAndWritesNothing)
{
    const Refusal& refusal = GetParam();
    std::string oldTree = MakeTree("old", refusal.m_old);
    std::string newTree = MakeTree("new", refusal.m_new);
    std::vector<std::string> args = {"-o", root_ + "/update", "--key", "Software\\Zev\\App", "--name", "App"};
    args.insert(args.end(), refusal.m_options.begin(), refusal.m_options.end());
    args.push_back(oldTree);
    args.push_back(newTree);
    std::vector<std::string> before = Names(root_);

    ProgramResult gen = Run(ZEVGEN, args);
    EXPECT_EQ(gen.m_status, 1) << gen.m_err;
    EXPECT_NE(gen.m_err.find(refusal.m_message), std::string::npos) << gen.m_err;
    EXPECT_EQ(gen.m_out, "");
    EXPECT_EQ(Names(root_), before) << "something was written beside the trees";
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string name = info.param.m_name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(GenTryTest, RefusesAnUpdateFolderThatHoldsSomething)
{
    std::string oldTree = MakeTree("old", {{"app.exe", "1"}});
    std::string newTree = MakeTree("new", {{"app.exe", "2"}});
    MakeTree("update", {{"keep.txt", "mine"}});
    auto before = Snapshot(root_ + "/update");
    ProgramResult gen = Run(ZEVGEN, {"-o", root_ + "/update", "--key", "K\\A", "--name", "A", oldTree, newTree});
    EXPECT_EQ(gen.m_status, 1);
    EXPECT_NE(gen.m_err.find("exists and is not an empty folder"), std::string::npos) << gen.m_err;
    EXPECT_EQ(Snapshot(root_ + "/update"), before);
}

}  // namespace
}  // namespace zevtest
