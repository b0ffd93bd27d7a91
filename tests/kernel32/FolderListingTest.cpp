// Names are matched ignoring case from a kept listing of each folder: a name
// made in the folder by this process or by another one must still be found
// under another case, so that a copy overwrites it instead of making a
// second file beside it, whenever the other process made it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Faults.h"
#include "host/posix/kernel32/FolderListings.h"
#include "host/winapi.h"

namespace {

using zevtest::ReadFile;
using zevtest::WriteFile;

// Another process makes the file `path` and has ended when this returns.
void MakeInAnotherProcess(const std::string& path)
{
    pid_t child = fork();
    if (child == 0) {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        _exit(fd >= 0 && write(fd, "theirs", 6) == 6 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct MadeBefore {
    const char* label;
    void (*make)(const std::string& appDir);  // makes App\Made.dll (or the folder App\Made.dll)
    const char* copyTo;                       // the same name in another case
};

const MadeBefore kMadeBefore[] = {
    {"ByCopy", [](const std::string&) { CopyFileA("C:\\one.dll", "C:\\App\\Made.dll", FALSE); }, "C:\\App\\MADE.DLL"},
    {"ByCreateFile",
     [](const std::string&) {
         HANDLE h = CreateFileA("C:\\App\\Made.dll", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
         CloseHandle(h);
     },
     "C:\\App\\made.DLL"},
    {"ByFopen",
     [](const std::string&) {
         FILE* f = HostFopen("C:\\App\\Made.dll", "wb");
         if (f)
             fclose(f);
     },
     "C:\\App\\mAdE.dll"},
    {"ByAnotherProcess", [](const std::string& appDir) { MakeInAnotherProcess(appDir + "/Made.dll"); },
     "C:\\App\\MADE.dll"},
};

class FolderTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("App"));
        WriteFile(Linux("one.dll"), "one");
        WriteFile(Linux("two.dll"), "two");
    }

    // The entries of App whose names equal `name` ignoring case.
    int VariantsOf(const std::string& name)
    {
        auto lower = [](std::string s) {
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(Linux("App")))
            if (lower(e.path().filename().string()) == lower(name))
                ++n;
        return n;
    }
};

class FolderListing : public FolderTest, public ::testing::WithParamInterface<MadeBefore> {};

TEST_P(FolderListing, NameMadeAfterTheListingIsFoundInAnyCase)
{
    // A name missing as written: the folder is listed now.
    EXPECT_TRUE(CopyFileA("C:\\two.dll", "C:\\App\\Other.dll", FALSE));
    GetParam().make(Linux("App"));
    ASSERT_EQ(VariantsOf("made.dll"), 1);

    EXPECT_TRUE(CopyFileA("C:\\two.dll", GetParam().copyTo, FALSE));
    EXPECT_EQ(VariantsOf("made.dll"), 1);
    EXPECT_EQ(ReadFile(Linux("App/Made.dll")), "two");
}

INSTANTIATE_TEST_SUITE_P(Makers, FolderListing, ::testing::ValuesIn(kMadeBefore),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FolderListing, ManyCopiesIntoOneFolderStayOneFileEach)
{
    for (int i = 0; i < 50; ++i) {
        std::string lower = "C:\\App\\f" + std::to_string(i) + ".dll";
        std::string upper = "C:\\App\\F" + std::to_string(i) + ".DLL";
        ASSERT_TRUE(CopyFileA("C:\\one.dll", lower.c_str(), FALSE));
        ASSERT_TRUE(CopyFileA("C:\\two.dll", upper.c_str(), FALSE));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Linux("App")), {}), 50);
    EXPECT_EQ(ReadFile(Linux("App/f49.dll")), "two");
}

// A CP line into a folder that holds some of its files already: each file is
// looked up (its attributes reset), copied, and looked up again, new names
// and old ones mixed. The folder is read whole once, not again for each new
// name after an old one.
TEST_F(FolderListing, CopiesOverOldAndNewNamesReadTheFolderOnce)
{
    const int kFiles = 100;
    for (int i = 0; i < kFiles; i += 2)
        WriteFile(Linux("App/f" + std::to_string(i) + ".dll"), "old");
    const size_t readsBefore = zev::posix::FolderReadsForTest();
    for (int i = 0; i < kFiles; ++i) {
        std::string target = "C:\\App\\f" + std::to_string(i) + ".dll";
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(CopyFileA("C:\\two.dll", target.c_str(), FALSE)) << i;
        ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL)) << i;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Linux("App")), {}), kFiles);
    EXPECT_EQ(ReadFile(Linux("App/f98.dll")), "two");
    EXPECT_EQ(zev::posix::FolderReadsForTest() - readsBefore, 1u);
}

TEST_F(FolderListing, FolderMadeByCreateDirectoryIsFoundInAnyCase)
{
    EXPECT_TRUE(CopyFileA("C:\\two.dll", "C:\\App\\Other.dll", FALSE));
    ASSERT_TRUE(CreateDirectoryA("C:\\App\\Sub", nullptr));
    EXPECT_TRUE(CopyFileA("C:\\one.dll", "C:\\APP\\SUB\\one.dll", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/Sub/one.dll")), "one");
    EXPECT_EQ(VariantsOf("sub"), 1);
}

// The update resets a target's attributes, then copies onto it. Another
// process makes the same name in another case before the reset, between the
// reset and the copy, or while the copy's data is written: on Windows that is
// one file, which the copy replaces. Run many times, for the moments that
// fall between two calls of ours.
enum class TwinMoment { kBeforeTheReset, kBetweenResetAndCopy, kDuringTheCopysData };

std::string g_twinPath;

void MakeTwinWhenHalfWritten(zev::posix::WriteStage stage, const std::string& /*target*/)
{
    if (stage == zev::posix::WriteStage::kHalfWritten && !g_twinPath.empty()) {
        MakeInAnotherProcess(g_twinPath);
        g_twinPath.clear();
    }
}

class CaseTwinRace : public FolderTest, public ::testing::WithParamInterface<TwinMoment> {
protected:
    void TearDown() override
    {
        zev::posix::SetWriteStageHookForTest(nullptr);
        FolderTest::TearDown();
    }
};

TEST_P(CaseTwinRace, CopyReplacesTheFileAnotherProcessMade)
{
    const TwinMoment moment = GetParam();
    for (int run = 0; run < 20; ++run) {
        const std::string dir = "Run" + std::to_string(run);
        MakeDirs(Linux("App/" + dir));
        const std::string windowsDir = "C:\\App\\" + dir;
        // The folder is listed already, as in the middle of a CP.
        ASSERT_TRUE(CopyFileA("C:\\one.dll", (windowsDir + "\\first.dll").c_str(), FALSE));
        const std::string target = windowsDir + "\\MADE.DLL";
        const std::string twin = Linux("App/" + dir + "/Made.dll");

        if (moment == TwinMoment::kBeforeTheReset)
            MakeInAnotherProcess(twin);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (moment == TwinMoment::kBetweenResetAndCopy)
            MakeInAnotherProcess(twin);
        if (moment == TwinMoment::kDuringTheCopysData) {
            g_twinPath = twin;
            zev::posix::SetWriteStageHookForTest(MakeTwinWhenHalfWritten);
        }
        ASSERT_TRUE(CopyFileA("C:\\two.dll", target.c_str(), FALSE)) << run << " " << GetLastError();
        zev::posix::SetWriteStageHookForTest(nullptr);
        ASSERT_TRUE(g_twinPath.empty()) << "the copy wrote no data";

        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Linux("App/" + dir)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names, (std::vector<std::string>{"Made.dll", "first.dll"})) << "run " << run;
        EXPECT_EQ(ReadFile(twin), "two") << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, CaseTwinRace,
                         ::testing::Values(TwinMoment::kBeforeTheReset, TwinMoment::kBetweenResetAndCopy,
                                           TwinMoment::kDuringTheCopysData),
                         [](const auto& info) {
                             switch (info.param) {
                             case TwinMoment::kBeforeTheReset:
                                 return "BeforeTheReset";
                             case TwinMoment::kBetweenResetAndCopy:
                                 return "BetweenResetAndCopy";
                             default:
                                 return "DuringTheCopysData";
                             }
                         });

// A twin that may not be replaced keeps its file, and the copy fails as a
// copy onto it would.
TEST_F(FolderListing, ReadOnlyTwinMadeMeanwhileFailsTheCopyAndKeepsOneFile)
{
    ASSERT_TRUE(CopyFileA("C:\\one.dll", "C:\\App\\first.dll", FALSE));
    SetFileAttributesA("C:\\App\\MADE.DLL", FILE_ATTRIBUTE_NORMAL);
    MakeInAnotherProcess(Linux("App/Made.dll"));
    ASSERT_EQ(chmod(Linux("App/Made.dll").c_str(), 0444), 0);
    EXPECT_FALSE(CopyFileA("C:\\two.dll", "C:\\App\\MADE.DLL", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(VariantsOf("made.dll"), 1);
    EXPECT_EQ(ReadFile(Linux("App/Made.dll")), "theirs");
}

}  // namespace
