#include "support/UpdaterFolder.h"

#include <filesystem>

#include "host/posix/kernel32/Process.h"
#include "support/FuzzPrefix.h"
#include "ui/UpdaterDlg.h"

namespace zevfuzz {

namespace {

const char kUserReg[] = "REGEDIT4\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Fuzz\\Installed]\n"
                        "\"ExecuteProgram\"=\"C:\\\\Apps\\\\Installed\\\\tool.exe\"\n\n";

std::string MakeUpdaterFolder()
{
    Prefix();
    if (AfxGetApp() == NULL)
        new CWinApp;
    const std::string folder = DriveC("Updater");
    std::filesystem::create_directories(folder + "/files");
    WriteFile(folder + "/files/app.exe", "MZ");
    zev::posix::OverrideExecutablePath(folder + "/zevupdate.exe");
    ResetRegistry();
    return folder;
}

}  // namespace

const std::string& UpdaterFolder()
{
    static const std::string folder = MakeUpdaterFolder();
    return folder;
}

void WriteScript(std::string_view script)
{
    WriteFile(UpdaterFolder() + "/UPDATE", script);
}

void ResetRegistry()
{
    WriteFile(Prefix() + "/user.reg", kUserReg);
}

}  // namespace zevfuzz
