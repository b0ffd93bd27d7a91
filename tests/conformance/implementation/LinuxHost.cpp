// The native build of the suite runs against the Linux host.
#include "DialogFromTemplate.h"
#include "KnownDifferences.h"
#include "SystemNames.h"
#include "host/LinuxHost.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace conformance {

// Backs the suite's platform helpers on the Linux host: it names the implementation under test,
// opens dialogs from templates, handles files and folders with UTF-8 names, sets registry strings
// and runs a copy of the suite itself. The file helpers share one path step, which translates the
// folder and appends the name byte for byte. Failures come back as false, except in the tree
// removal, which reports nothing.
Implementation CurrentImplementation()
{
    return Implementation::LinuxHost;
}

HWND CreateDialogFromTemplate(const DialogTemplate& tpl, DLGPROC proc, LPARAM param)
{
    // Must come first: the create call below finds the template by its id alone.
    RegisterDialogTemplates(&tpl, 1);
    return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(tpl.id), nullptr, proc, param);
}

namespace {

bool LinuxPath(const std::string& folder, const std::string& name, std::string* path)
{
    if (!zev::host::ToLinuxPath(folder.c_str(), path))
        return false;
    *path += "/" + name;
    return true;
}

}  // namespace

bool MakeFileNamedUtf8(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::string path;
    if (!LinuxPath(folder, name, &path))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The flush pushes buffered bytes out, so a failed write shows here; a failed open also ends
    // as false.
    return static_cast<bool>(out.flush());
}

bool MakeFolderNamedUtf8(const std::string& folder, const std::string& name)
{
    std::string path;
    std::error_code error;
    // Also false when the folder already exists, since create_directory reports whether it made
    // one.
    return LinuxPath(folder, name, &path) && std::filesystem::create_directory(path, error);
}

bool ReadFileNamedUtf8(const std::string& folder, const std::string& name, std::string* bytes)
{
    std::string path;
    if (!LinuxPath(folder, name, &path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Replaces what the caller's string held; on the failures above it stays untouched.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void RemoveTreeWhole(const std::string& folder)
{
    std::string path;
    std::error_code error;
    if (zev::host::ToLinuxPath(folder.c_str(), &path))
        std::filesystem::remove_all(path, error);
}

bool SetStringValueUtf8(const std::string& key, const std::string& valueName, const std::string& text)
{
    // Only the key is converted; valueName and text are UTF-8 already.
    return zev::host::SetCurrentUserString(zev::host::Cp932ToUtf8(key), valueName, text);
}

bool RunCopyInFolderNamedUtf8(const std::string& folder, const std::string& name, const std::string& report)
{
    std::string dir;
    std::error_code error;
    if (!LinuxPath(folder, name, &dir) || !std::filesystem::create_directory(dir, error))
        return false;
    const std::string copy = dir + "/probe";
    // The link leads to the running executable, and copy_file carries its permissions over, so the
    // copy can be executed.
    if (!std::filesystem::copy_file("/proc/self/exe", copy, error))
        return false;
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Set after the fork, so the parent's environment stays as it was.
        setenv(kModuleNameReport, report.c_str(), 1);
        execl(copy.c_str(), copy.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and 127 makes the parent return false.
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace conformance
