// Names are matched ignoring case from a kept listing of each folder: a name
// made in the folder by this process or by another one must still be found
// under another case, so that a copy overwrites it instead of making a
// second file beside it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/FolderListings.h"
#include "host/winapi.h"

namespace {

using zevtest::ReadFile;
using zevtest::WriteFile;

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
    {"ByAnotherProcess",
     [](const std::string& appDir) {
         usleep(20 * 1000);  // the folder's times move in clock ticks; another process is not that close
         if (fork() == 0) {
             int fd = open((appDir + "/Made.dll").c_str(), O_CREAT | O_WRONLY, 0644);
             _exit(fd >= 0 ? 0 : 1);
         }
         wait(nullptr);
     },
     "C:\\App\\MADE.dll"},
};

class FolderListing : public zevtest::PrefixTest, public ::testing::WithParamInterface<MadeBefore> {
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
    // Once; a few more only where a step took longer than the listing waits
    // for the folder's next status (a loaded machine).
    EXPECT_LE(zev::posix::FolderReadsForTest() - readsBefore, 5u);
}

TEST_F(FolderListing, FolderMadeByCreateDirectoryIsFoundInAnyCase)
{
    EXPECT_TRUE(CopyFileA("C:\\two.dll", "C:\\App\\Other.dll", FALSE));
    ASSERT_TRUE(CreateDirectoryA("C:\\App\\Sub", nullptr));
    EXPECT_TRUE(CopyFileA("C:\\one.dll", "C:\\APP\\SUB\\one.dll", FALSE));
    EXPECT_EQ(ReadFile(Linux("App/Sub/one.dll")), "one");
    EXPECT_EQ(VariantsOf("sub"), 1);
}

}  // namespace
