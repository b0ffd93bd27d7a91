// Windows paths over the prefix: drive letters, case-insensitive names,
// relative paths, the limits, and code page 932 names on a UTF-8 disk.
#include <sys/stat.h>

#include <filesystem>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Paths.h"
#include "host/winapi.h"

namespace {

using zevtest::Sjis;

bool IsDir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class PathsTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("Program Files/Sample"));
        zevtest::WriteFile(Linux("Program Files/Sample/App.exe"), "MZ");
        MakeDirs(Linux("Data"));
    }

    std::string Map(const std::string& windowsPath)
    {
        std::string linuxPath;
        SetLastError(0);
        if (!zev::posix::ToLinuxPath(windowsPath.c_str(), &linuxPath))
            return "error " + std::to_string(GetLastError());
        return linuxPath;
    }
};

TEST_F(PathsTest, MapsAbsolutePaths)
{
    struct Case {
        const char* windows;
        std::string linuxBelowC;  // "" stands for drive_c itself
    };
    const Case cases[] = {
        {"C:\\Program Files\\Sample\\App.exe", "Program Files/Sample/App.exe"},
        {"c:/program files/SAMPLE/app.EXE", "Program Files/Sample/App.exe"},     // any case, either separator
        {"C:\\Program Files\\Sample\\new.txt", "Program Files/Sample/new.txt"},  // missing name keeps its spelling
        {"C:\\PROGRAM FILES\\Missing\\Sub\\X.txt", "Program Files/Missing/Sub/X.txt"},
        {"C:\\Program Files\\.\\Sample\\..\\Sample\\App.exe", "Program Files/Sample/App.exe"},
        {"C:\\..\\..\\data", "Data"},  // ".." stops at the root
        {"C:\\Data.", "Data"},         // trailing dots are dropped, as on Windows
        {"C:\\Data\\\\x.txt", "Data/x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Map(c.windows), Linux(c.linuxBelowC)) << c.windows;
    EXPECT_EQ(Map("C:\\"), DriveC());
    EXPECT_EQ(Map("Z:\\etc\\hostname"), "/etc/hostname");
    EXPECT_EQ(Map("z:\\"), "/");
}

TEST_F(PathsTest, MapsPathsRelativeToTheCurrentDirectory)
{
    zevtest::CurrentDirGuard cwd(Linux("Program Files"));
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Map("Sample\\App.exe"), Linux("Program Files/Sample/App.exe"));
    EXPECT_EQ(Map(".\\sample"), Linux("Program Files/Sample"));
    EXPECT_EQ(Map("..\\Data"), Linux("Data"));
    EXPECT_EQ(Map("\\Data"), Linux("Data"));                    // root of the current drive
    EXPECT_EQ(Map("C:Sample"), Linux("Program Files/Sample"));  // current directory of drive C
}

TEST_F(PathsTest, RefusesWhatWindowsRefuses)
{
    struct Case {
        std::string windows;
        DWORD error;
    };
    const Case cases[] = {
        {"\\\\server\\share\\x.txt", ERROR_BAD_NETPATH},
        {"//server/share", ERROR_BAD_NETPATH},
        {"C:\\a<b.txt", ERROR_INVALID_NAME},
        {"C:\\a*b.txt", ERROR_INVALID_NAME},
        {"C:\\a\\b:c", ERROR_INVALID_NAME},
        {"Q:\\x.txt", ERROR_PATH_NOT_FOUND},  // a drive without a folder
        {"", ERROR_PATH_NOT_FOUND},
        {"C:\\" + std::string(257, 'a'), ERROR_FILENAME_EXCED_RANGE},  // 260 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(Map(c.windows), "error " + std::to_string(c.error)) << c.windows;
}

TEST_F(PathsTest, LimitIsMaxPathBytesOfTheFullPath)
{
    const std::string fits = "C:\\" + std::string(256, 'a');  // 259 bytes
    EXPECT_EQ(Map(fits), Linux(std::string(256, 'a')));
    // Double-byte characters count two bytes each: 3 + 2 * 129 = 261.
    std::string kana;
    for (int i = 0; i < 129; ++i)
        kana += "\xE3\x82\xA2";  // ア
    EXPECT_EQ(Map(Sjis("C:\\" + kana)), "error " + std::to_string(ERROR_FILENAME_EXCED_RANGE));
    // A short relative name is too long once the current directory is put before it.
    const std::string deep(200, 'd');
    MakeDirs(Linux(deep));
    zevtest::CurrentDirGuard cwd(Linux(deep));
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(Map(std::string(50, 'n')), Linux(deep + "/" + std::string(50, 'n')));
    EXPECT_EQ(Map(std::string(60, 'n')), "error " + std::to_string(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(PathsTest, TrailByte5CIsNoSeparator)
{
    // ソ is 0x83 0x5C in code page 932: its second byte is the backslash's.
    MakeDirs(Linux("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"));  // ソフト
    const std::string windows = Sjis("C:\\ソフト\\ソ.txt");
    ASSERT_NE(windows.find("\x83\x5C"), std::string::npos);
    EXPECT_EQ(Map(windows), Linux("ソフト/ソ.txt"));
    EXPECT_EQ(zev::posix::ToWindowsPath(Linux("ソフト/ソ.txt")), windows);
}

TEST_F(PathsTest, JapaneseNamesRoundTrip)
{
    zevtest::WriteFile(Linux("Data/表計算.txt"), "x");
    // A name spelled in another case still finds the file, in either direction.
    EXPECT_EQ(Map(Sjis("c:\\DATA\\表計算.TXT")), Linux("Data/表計算.txt"));
    EXPECT_EQ(zev::posix::ToWindowsPath(Linux("Data/表計算.txt")), Sjis("C:\\Data\\表計算.txt"));
    // A character without a code page 932 form becomes '?'.
    EXPECT_EQ(zev::posix::ToWindowsPath(Linux("Data/smile\xF0\x9F\x98\x80.txt")), "C:\\Data\\smile?.txt");
}

TEST_F(PathsTest, FilesMadeByWindowsNamesHaveUtf8NamesOnDisk)
{
    const std::string name = Sjis("C:\\Data\\ソフト一覧.txt");
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(zevtest::Exists(Linux("Data/ソフト一覧.txt")));
    WIN32_FIND_DATAA data;
    h = FindFirstFileA(Sjis("C:\\Data\\ソ*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    EXPECT_EQ(std::string(data.cFileName), Sjis("ソフト一覧.txt"));
}

TEST_F(PathsTest, LinuxPathsOutsideTheDrivesAreOnZ)
{
    MakeDirs(prefix_ + "/drive_d");
    const std::string prefixOnZ = zev::posix::ToWindowsPath(prefix_);
    EXPECT_EQ(prefixOnZ.substr(0, 3), "Z:\\");
    struct Case {
        std::string linuxPath;
        std::string windows;
    };
    const Case cases[] = {
        {"/", "Z:\\"},
        {"/usr/bin/env", "Z:\\usr\\bin\\env"},
        {DriveC(), "C:\\"},
        {prefix_ + "/drive_d/x", "D:\\x"},
        {prefix_ + "/drive_cx/y", prefixOnZ + "\\drive_cx\\y"},
        // No folder drive_g: no drive G:, so the path is named on Z: (as
        // Wine does) and maps back to itself.
        {prefix_ + "/drive_g/x", prefixOnZ + "\\drive_g\\x"},
        {prefix_ + "/drive_g", prefixOnZ + "\\drive_g"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zev::posix::ToWindowsPath(c.linuxPath), c.windows) << c.linuxPath;
        EXPECT_EQ(Map(c.windows), c.linuxPath) << c.windows;
    }
    // The same from a Windows path that names the missing drive's folder on Z:.
    EXPECT_EQ(Map(prefixOnZ + "/drive_g/x"), prefix_ + "/drive_g/x");
}

TEST_F(PathsTest, ProfileFoldersFollowTheUser)
{
    {
        zevtest::EnvGuard user("USER", "tester");
        EXPECT_EQ(zev::posix::ProfileDirWindows(), "C:\\users\\tester");
        EXPECT_EQ(zev::posix::ProgramsDirWindows(),
                  "C:\\users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    }
    zevtest::EnvGuard noUser("USER", nullptr);
    EXPECT_EQ(zev::posix::ProfileDirWindows(), "C:\\users\\user");
}

TEST_F(PathsTest, PrefixGetsAProgramsFolderOnce)
{
    zevtest::EnvGuard user("USER", "tester");
    const std::string programs = Linux("users/tester/AppData/Roaming/Microsoft/Windows/Start Menu/Programs");
    EXPECT_EQ(zev::posix::PrefixDir(), prefix_);
    EXPECT_TRUE(IsDir(programs));
    EXPECT_EQ(Map(zev::posix::ProgramsDirWindows()), programs);
    // Removed by a test, it stays removed.
    std::filesystem::remove(programs);
    zev::posix::PrefixDir();
    EXPECT_FALSE(IsDir(programs));
    EXPECT_TRUE(IsDir(Linux("users/tester/AppData/Roaming/Microsoft/Windows/Start Menu")));
}

TEST_F(PathsTest, DriveCRemovedAfterUseIsMadeAgain)
{
    EXPECT_EQ(Map("C:\\x"), prefix_ + "/drive_c/x");
    std::filesystem::remove_all(DriveC());
    EXPECT_EQ(Map("C:\\x"), prefix_ + "/drive_c/x");
    EXPECT_TRUE(IsDir(DriveC()));
    std::filesystem::remove_all(DriveC());
    EXPECT_TRUE(CreateDirectoryA("C:\\App", nullptr));
    EXPECT_TRUE(IsDir(Linux("App")));
}

TEST_F(PathsTest, CreatesANewPrefixOnFirstUse)
{
    const std::string fresh = prefix_ + "/nested/prefix";
    zevtest::EnvGuard env("ZEVUPDATE_PREFIX", fresh.c_str());
    EXPECT_EQ(zev::posix::PrefixDir(), fresh);
    EXPECT_TRUE(IsDir(fresh + "/drive_c"));
    EXPECT_EQ(Map("C:\\x"), fresh + "/drive_c/x");
}

}  // namespace
