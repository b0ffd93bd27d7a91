// The SHORTCUT step: a real .LNK in the Start-menu Programs folder, read back
// by lnkinfo, and the ways the step fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/posix/kernel32/Faults.h"
#include "host/posix/kernel32/Paths.h"
#include "support/LnkInfo.h"
#include "support/UpdaterFixture.h"

namespace {

using zevtest::Exists;
using zevtest::Sjis;
using zevtest::Utf8;

// Fixture for the step tests. Each test calls MakeShortcut directly and then judges three things:
// the returned result, the text in the log, and what lies in the Programs folder.
class ShortcutStep : public zevtest::StepTest {
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs with an unset
        // programs_; TearDown still runs.
        ASSERT_TRUE(zev::posix::ToLinuxPath(zev::posix::ProgramsDirWindows().c_str(), &programs_));
    }
    void TearDown() override
    {
        // Faults live outside the fixture object, so one left in place would reach the next test.
        // TearDown runs even when an ASSERT has ended the body early.
        zev::posix::ClearFaults();
        StepTest::TearDown();
    }

    // The name carries neither folder nor extension; LinkFile adds both when a test looks for the
    // result.
    UpdateOperation& Shortcut(const std::string& target, const std::string& args, const std::string& name)
    {
        return Op(OP_SHORTCUT, target, args, name);
    }
    // The link file for a name given in code page 932, as it lies on disk.
    std::string LinkFile(const std::string& cp932Name) const { return programs_ + "/" + Utf8(cp932Name) + ".LNK"; }

    std::string programs_;
};

TEST_F(ShortcutStep, WritesALinkThatLnkinfoReads)
{
    // The target is given without a folder. The link must hold it joined to the install folder, as
    // the check of "Local path" shows.
    ASSERT_TRUE(dlg_->MakeShortcut(target_, Shortcut("phototool.exe", "/open last", "Photo Tool")));
    EXPECT_EQ(Log(), Sjis("ショートカット Photo Tool を作成\r\n"));

    auto info = zevtest::RunLnkInfo(LinkFile("Photo Tool"));
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Local path"), "C:\\Apps\\T\\phototool.exe") << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Command line arguments"), "/open last") << info.output;
    // The step sets no description, so the field must be missing altogether, not present and
    // empty.
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Description"), "<absent>") << info.output;
}

TEST_F(ShortcutStep, EmptyArgumentsAndAJapaneseName)
{
    // In code page 932 the second byte of ソ and of 表 is 0x5C, the backslash. Code that searches
    // for separators byte by byte would split this folder, the target or the link name.
    target_.m_installDir = Sjis("C:\\アプリ\\ソフト\\").c_str();
    std::string name = Sjis("写真ツール ソフト");
    ASSERT_TRUE(dlg_->MakeShortcut(target_, Shortcut(Sjis("表示.exe"), "", name)));
    EXPECT_EQ(Log(), Sjis("ショートカット 写真ツール ソフト を作成\r\n"));

    // LinkFile looks under the UTF-8 name, so a link saved under the raw code page 932 bytes would
    // not be found.
    auto info = zevtest::RunLnkInfo(LinkFile(name));
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Local path"), "C:\\アプリ\\ソフト\\表示.exe") << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Command line arguments"), "<absent>") << info.output;
}

TEST_F(ShortcutStep, SeveralShortcutsInOneRun)
{
    for (const char* name : {"One", "Two", "Three"})
        ASSERT_TRUE(dlg_->MakeShortcut(target_, Shortcut("a.exe", "", name)));
    // Checked only after all three calls, so a later shortcut that replaced an earlier one would
    // show.
    for (const char* name : {"One", "Two", "Three"})
        EXPECT_TRUE(Exists(LinkFile(name))) << name;
}

// Without the Programs folder the step fails after its line, and writes no
// link anywhere else (not in the current directory, not at the drive root).
TEST_F(ShortcutStep, MissingProgramsFolderFails)
{
    std::filesystem::remove_all(programs_);
    EXPECT_FALSE(dlg_->MakeShortcut(target_, Shortcut("a.exe", "", "Lost")));
    EXPECT_EQ(Log(), Sjis("ショートカット Lost を作成\r\n"));
    EXPECT_FALSE(Exists("Lost.LNK"));
    EXPECT_FALSE(Exists(DriveC() + "/Lost.LNK"));
    EXPECT_FALSE(Exists(prefix_ + "/Lost.LNK"));
}

struct FailingCall {
    const char* api;
    // The table casts each HRESULT because failure codes are negative, and braces do not allow a
    // negative constant to narrow to an unsigned type.
    uint32_t error;
};

class ShortcutFailures : public ShortcutStep, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(ShortcutFailures, StepFailsAndNoLinkIsLeft)
{
    // Injected after SetUp, so the fixture's own path lookup is not affected.
    zev::posix::InjectFault(GetParam().api, GetParam().error);
    EXPECT_FALSE(dlg_->MakeShortcut(target_, Shortcut("a.exe", "", "Broken")));
    EXPECT_EQ(Log(), Sjis("ショートカット Broken を作成\r\n"));
    EXPECT_FALSE(Exists(LinkFile("Broken")));
}

// The last case wraps a Win32 code: ERROR_ACCESS_DENIED is 5, which becomes 0x80070005.
INSTANTIATE_TEST_SUITE_P(Calls, ShortcutFailures,
                         ::testing::Values(FailingCall{"SHGetMalloc", static_cast<uint32_t>(E_OUTOFMEMORY)},
                                           FailingCall{"SHGetSpecialFolderLocation", static_cast<uint32_t>(E_FAIL)},
                                           FailingCall{"CoCreateInstance", static_cast<uint32_t>(REGDB_E_CLASSNOTREG)},
                                           FailingCall{"IShellLinkA::SetPath", static_cast<uint32_t>(E_INVALIDARG)},
                                           FailingCall{"IPersistFile::Save",
                                                       static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))}),
                         [](const ::testing::TestParamInfo<FailingCall>& info) {
                             // Test names may not contain colons, so "IShellLinkA::SetPath"
                             // becomes "IShellLinkA__SetPath".
                             std::string name;
                             for (const char* p = info.param.api; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A link path longer than the save buffer takes is not saved under a cut name.
TEST_F(ShortcutStep, OverlongLinkPathFails)
{
    // With ".LNK" the file name has 254 characters, within the usual Linux limit of 255 bytes. It
    // is the folder in front that makes the path too long.
    std::string name(250, 'n');
    EXPECT_FALSE(dlg_->MakeShortcut(target_, Shortcut("a.exe", "", name)));
    EXPECT_EQ(Log(), Sjis("ショートカット ") + name + Sjis(" を作成\r\n"));
    // Looking for the full name alone would miss a link saved under a shortened one, so the whole
    // folder must be empty.
    EXPECT_TRUE(std::filesystem::is_empty(programs_));
}

}  // namespace
