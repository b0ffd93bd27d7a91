// Install detection against the registry, as a script writer and a user's
// machine meet it.
#include <gtest/gtest.h>

#include <string>

#include "host/posix/kernel32/Faults.h"
#include "support/UpdaterFixture.h"

namespace {

using zevtest::Sjis;

class DetectInstall : public zevtest::UpdaterTest {
protected:
    // Runs the detection on a fresh dialog with nothing but the registry key filled in, so no
    // script has to be written. The results land in the caller's entry.
    void Detect(const std::string& key, TargetEntry& t)
    {
        CUpdaterDlg dlg;
        t.m_regKey = key.c_str();
        dlg.DetectInstall(t);
    }
};

// A stored value and what the detection must make of it. One real backslash is too few to count as
// installed: C:\tool.exe is refused, while \\server\share\tool.exe is accepted and cut after its
// last backslash.
struct PathCase {
    const char* title;
    std::string value;  // ExecuteProgram, code page 932
    bool installed;
    std::string installDir;
};

class DetectPaths : public DetectInstall, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DetectPaths, AppliesThePathRule)
{
    const PathCase& c = GetParam();
    SetInstallPath("Software\\Zev\\T", c.value);
    CUpdaterDlg dlg;
    TargetEntry t;
    t.m_regKey = "Software\\Zev\\T";
    dlg.DetectInstall(t);
    EXPECT_EQ(t.m_installed, c.installed);
    EXPECT_EQ(std::string(t.m_installPath.GetBuffer()), c.value) << "the value read is kept either way";
    // The directory keeps its closing backslash. In code page 932 ソ is 0x83 0x5C, so C:\ソ.exe
    // holds two 0x5C bytes but one backslash; a search by bytes would split the character and
    // report an install.
    EXPECT_EQ(std::string(t.m_installDir.GetBuffer()), c.installDir);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DetectPaths,
    ::testing::Values(
        PathCase{"ordinary", "C:\\Apps\\PhotoTool\\phototool.exe", true, "C:\\Apps\\PhotoTool\\"},
        PathCase{"root of a drive", "C:\\tool.exe", false, ""}, PathCase{"no backslash", "tool.exe", false, ""},
        PathCase{"empty", "", false, ""},
        PathCase{"network path", "\\\\server\\share\\tool.exe", true, "\\\\server\\share\\"},
        PathCase{"directory with a 0x5C trail byte", Sjis("C:\\ソフト\\ソ.exe"), true, Sjis("C:\\ソフト\\")},
        PathCase{"trail byte 0x5C in the last directory", Sjis("C:\\Apps\\表\\a.exe"), true, Sjis("C:\\Apps\\表\\")},
        PathCase{"one real backslash, one trail byte", Sjis("C:\\ソ.exe"), false, ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a case name, so "root of a drive"
        // becomes root_of_a_drive. Two titles must not become equal this way, since names within a
        // suite have to be unique.
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(DetectInstall, MissingKeyIsCreatedAndNotInstalled)
{
    // Without this check the last expectation could pass on a key left over from elsewhere; with
    // it, the key can only come from the detection.
    ASSERT_FALSE(KeyExists("Software\\Zev\\Missing"));
    TargetEntry t;
    Detect("Software\\Zev\\Missing", t);
    EXPECT_FALSE(t.m_installed);
    EXPECT_EQ(t.m_installPath.GetLength(), 0);
    EXPECT_TRUE(KeyExists("Software\\Zev\\Missing"));
}

TEST_F(DetectInstall, OtherTypesDoNotCount)
{
    // SetValue gets the terminator as part of the data, so these values differ from a valid one in
    // their type alone.
    std::string path = std::string("C:\\Apps\\X\\x.exe") + '\0';
    SetValue("Software\\Zev\\Expand", "ExecuteProgram", REG_EXPAND_SZ, path);
    SetValue("Software\\Zev\\Binary", "ExecuteProgram", REG_BINARY, path);
    TargetEntry expand, binary;
    Detect("Software\\Zev\\Expand", expand);
    Detect("Software\\Zev\\Binary", binary);
    EXPECT_FALSE(expand.m_installed);
    EXPECT_FALSE(binary.m_installed);
}

TEST_F(DetectInstall, ValueLongerThanTheBufferDoesNotCount)
{
    // 3 + 1100 + 6 = 1109 bytes. The path must come back empty, not cut to the part that fits.
    std::string longPath = "C:\\" + std::string(1100, 'd') + "\\x.exe";
    SetInstallPath("Software\\Zev\\Long", longPath);
    TargetEntry t;
    Detect("Software\\Zev\\Long", t);
    EXPECT_FALSE(t.m_installed);
    EXPECT_EQ(t.m_installPath.GetLength(), 0);
}

// 1023 bytes and the terminator fill the buffer exactly: still counts.
TEST_F(DetectInstall, ValueFillingTheBufferCounts)
{
    // "C:\" takes 3 bytes and "\x.exe" 6, which leaves 1014 for the directory name.
    std::string path = "C:\\" + std::string(1023 - 3 - 6, 'd') + "\\x.exe";
    ASSERT_EQ(path.size(), 1023u);
    SetInstallPath("Software\\Zev\\Full", path);
    TargetEntry t;
    Detect("Software\\Zev\\Full", t);
    EXPECT_TRUE(t.m_installed);
    EXPECT_EQ(std::string(t.m_installPath.GetBuffer()), path);
}

// A REG_SZ stored without its terminator and filling all 1024 bytes: the
// text must still end, at the buffer's end.
TEST_F(DetectInstall, UnterminatedValueFillingTheBufferIsReadSafely)
{
    std::string path = "C:\\" + std::string(1024 - 3 - 6, 'd') + "\\x.exe";
    ASSERT_EQ(path.size(), 1024u);
    SetValue("Software\\Zev\\NoNul", "ExecuteProgram", REG_SZ, path);
    TargetEntry t;
    Detect("Software\\Zev\\NoNul", t);
    EXPECT_TRUE(t.m_installed);
    EXPECT_EQ(std::string(t.m_installPath.GetBuffer()), path);
    // Dropping the 5 bytes of "x.exe" leaves 1019, the closing backslash included.
    EXPECT_EQ(std::string(t.m_installDir.GetBuffer()), path.substr(0, path.size() - 5));
}

TEST_F(DetectInstall, RegistryFailureLeavesTheTargetNotInstalled)
{
    SetInstallPath("Software\\Zev\\T", "C:\\Apps\\T\\t.exe");
    // The value stored above would count as installed, so the refused registry call is the one
    // reason left for the result. The fault is cleared before the expectations run.
    zev::posix::InjectFault("RegCreateKeyExA", ERROR_ACCESS_DENIED);
    TargetEntry t;
    Detect("Software\\Zev\\T", t);
    zev::posix::ClearFaults();
    EXPECT_FALSE(t.m_installed);
    EXPECT_EQ(t.m_installPath.GetLength(), 0);
}

}  // namespace
