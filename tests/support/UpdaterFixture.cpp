#include "support/UpdaterFixture.h"

#include <filesystem>

#include "host/posix/kernel32/Process.h"
#include "ui/ProgramResources.h"

namespace zevtest {

namespace {

// The dialog's constructor asks the application for its icon, as MFC's do.
CWinApp& TestApp()
{
    static CWinApp* app = AfxGetApp() != NULL ? AfxGetApp() : new CWinApp;
    return *app;
}

}  // namespace

void UpdaterTest::SetUp()
{
    PrefixTest::SetUp();
    RegisterProgramResources();
    TestApp();
    std::filesystem::create_directories(UpdaterDir());
    zev::posix::OverrideExecutablePath(UpdaterDir() + "/zevupdate.exe");
}

void UpdaterTest::TearDown()
{
    zev::posix::OverrideExecutablePath("");
    PrefixTest::TearDown();
}

void UpdaterTest::WriteScript(std::string_view bytes) const
{
    WriteFile(UpdaterDir() + "/UPDATE", bytes);
}

void UpdaterTest::SetValue(const std::string& key, const char* name, DWORD type, std::string_view bytes)
{
    HKEY hKey = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
              ERROR_SUCCESS);
    // Exactly these bytes: a string counted without a NUL that follows it
    // would get the NUL, as on Windows, so what follows is no NUL.
    std::string guarded = std::string(bytes) + 'X';
    ASSERT_EQ(RegSetValueExA(hKey, name, 0, type, reinterpret_cast<const BYTE*>(guarded.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
}

void UpdaterTest::SetInstallPath(const std::string& key, const std::string& path)
{
    std::string withNul = path;
    withNul.push_back('\0');
    SetValue(key, "ExecuteProgram", REG_SZ, withNul);
}

bool UpdaterTest::KeyExists(const std::string& key)
{
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

std::unique_ptr<CUpdaterDlg> UpdaterTest::LoadedDialog() const
{
    auto dlg = std::make_unique<CUpdaterDlg>();
    dlg->LoadScript();
    return dlg;
}

void StepTest::SetUp()
{
    UpdaterTest::SetUp();
    WriteScript("");
    dlg_ = LoadedDialog();
    target_.m_installDir = "C:\\Apps\\T\\";
    target_.m_installed = true;
}

UpdateOperation& StepTest::Op(int kind, const std::string& a1, const std::string& a2, const std::string& a3)
{
    op_.m_kind = kind;
    op_.m_args[0] = a1.c_str();
    op_.m_args[1] = a2.c_str();
    op_.m_args[2] = a3.c_str();
    return op_;
}

}  // namespace zevtest
