// The README button: when it is enabled, and which document a click opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/posix/kernel32/Faults.h"
#include "support/DialogFixture.h"

namespace {

using zevtest::WriteFile;
namespace ht = zev::posix::HeadlessTest;

class ReadmeButton : public zevtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WriteScript("");
    }
    void Readme(const char* name) { WriteFile(UpdaterDir() + "/" + name, name); }

    // Opens the dialog, notes the button's state, clicks it when enabled.
    bool StartAndClick()
    {
        CUpdaterDlg dlg;
        bool enabled = false;
        Run(dlg, {[&] {
                      enabled = Enabled(IDC_README);
                      if (enabled)
                          Click(IDC_README);
                  },
                  [] { Click(IDCANCEL); }});
        return enabled;
    }
};

struct ClickCase {
    const char* title;
    std::vector<const char*> present;
    std::string refuse;  // names the opener refuses
    bool enabled;
    std::vector<std::string> opened;  // what the opener was asked for, in order
};

class ReadmeClicks : public ReadmeButton, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ReadmeClicks, OpensTheFirstDocumentTheShellAccepts)
{
    const ClickCase& c = GetParam();
    for (const char* name : c.present)
        Readme(name);
    InstallOpener(c.refuse);
    EXPECT_EQ(StartAndClick(), c.enabled);
    EXPECT_EQ(OpenedFiles(), c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ReadmeClicks,
    ::testing::Values(
        ClickCase{"none", {}, "", false, {}}, ClickCase{"only txt", {"readme.txt"}, "", true, {"readme.txt"}},
        ClickCase{"html before txt", {"readme.html", "readme.txt"}, "", true, {"readme.html"}},
        ClickCase{"htm before txt", {"readme.htm", "readme.txt"}, "", true, {"readme.htm"}},
        ClickCase{
            "html refused, txt opened", {"readme.html", "readme.txt"}, "*.html", true, {"readme.html", "readme.txt"}},
        ClickCase{"order html htm txt",
                  {"readme.html", "readme.htm", "readme.txt"},
                  "*.htm|*.html",
                  true,
                  {"readme.html", "readme.htm", "readme.txt"}},
        ClickCase{"all refused", {"readme.txt"}, "*", true, {"readme.txt"}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) {
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The shell reports success only with a result above 32; 32 itself is an
// error code (SE_ERR_DLLNOTFOUND).
TEST_F(ReadmeButton, ShellResultsUpTo32AreFailures)
{
    Readme("readme.txt");
    InstallOpener();
    CUpdaterDlg dlg;
    dlg.LoadScript();
    EXPECT_TRUE(dlg.OpenWithShell("C:\\Updater\\readme.txt"));
    for (uint32_t error : {32u, 31u, 2u, 0u}) {
        zev::posix::InjectFault("ShellExecuteA", error);
        EXPECT_FALSE(dlg.OpenWithShell("C:\\Updater\\readme.txt")) << "result " << error;
    }
    zev::posix::ClearFaults();
}

// A readme that another program holds open for writing cannot be read with
// read sharing only, so it does not count.
TEST_F(ReadmeButton, DocumentHeldForWritingDoesNotCount)
{
    Readme("readme.txt");
    HANDLE held = CreateFileA("C:\\Updater\\readme.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    InstallOpener();
    EXPECT_FALSE(StartAndClick());
    CloseHandle(held);
}

// The state is computed at the start and at the end of each run only.
TEST_F(ReadmeButton, DocumentAddedWhileOpenCountsAfterTheNextRun)
{
    WriteScript("REG Software\\Zev\\A A \"\"\r\n");
    SetInstallPath("Software\\Zev\\A", "C:\\Apps\\A\\a.exe");
    CUpdaterDlg dlg;
    std::vector<bool> states;
    Run(dlg, {[&] {
                  states.push_back(Enabled(IDC_README));
                  Readme("readme.txt");
                  states.push_back(Enabled(IDC_README));
                  Click(IDOK);
              },
              [&] {
                  states.push_back(Enabled(IDC_README));
                  Click(IDCANCEL);
              }});
    EXPECT_EQ(states, (std::vector<bool>{false, false, true}));
}

}  // namespace
