#include "support/UpdaterFolder.h"

#include <filesystem>

#include "host/posix/advapi32/RegistryStore.h"
#include "host/posix/kernel32/CrtFile.h"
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

void ResetRegistryInMemory()
{
    zev::posix::UseHiveInMemory(kUserReg);
}

FILE* OpenScriptInMemory(std::string_view script)
{
    // fmemopen only reads from a "r" buffer; an empty input still needs one.
    static char empty[1];
    void* bytes = script.empty() ? empty : const_cast<char*>(script.data());
    FILE* binary = fmemopen(bytes, script.size(), "rb");
    if (binary == NULL)
        Fail("cannot open the input in memory");
    FILE* text = zev::posix::OpenCrtTextStream(binary);
    if (text == NULL)
        Fail("cannot read the input in text mode");
    return text;
}

}  // namespace zevfuzz
