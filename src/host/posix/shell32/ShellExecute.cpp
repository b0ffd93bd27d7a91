// ShellExecuteA("open"): hands a document to the desktop's opener, xdg-open
// or the program named by $ZEVUPDATE_OPEN, with the Linux path as its one
// argument. No shell parses the file name as a command. When the opener
// cannot be started or fails (no xdg-open, no desktop), the face may show
// the document itself (the terminal's pager).
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <string>

#include "Face.h"
#include "Faults.h"
#include "FileIo.h"
#include "Paths.h"
#include "Win32Api.h"

extern char** environ;

namespace {

// Values above 32 mean success, as on Windows; the value itself is arbitrary.
const INT_PTR kOpened = 42;

HINSTANCE Result(INT_PTR value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

bool IsDriveAbsolute(const char* path)
{
    return ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

const char* Opener()
{
    const char* opener = getenv("ZEVUPDATE_OPEN");
    return opener != nullptr && opener[0] != '\0' ? opener : "xdg-open";
}

// Runs the opener on `linuxPath` and waits for it; true when it exits 0.
// Its standard streams go to /dev/null so that it cannot draw over the
// terminal face of the dialog.
bool RunOpener(const std::string& linuxPath, const std::string& workingDir)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // Whatever the opener starts may outlive us; it gets none of our files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::string program = Opener();
    char* argv[] = {program.data(), const_cast<char*>(linuxPath.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;

    int status;
    if (zev::posix::RetryAfterSignal([&] { return waitpid(pid, &status, 0); }) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsDirectory(const std::string& linuxPath)
{
    struct stat st;
    return stat(linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR /*lpParameters*/,
                               LPCSTR lpDirectory, INT /*nShowCmd*/)
{
    uint32_t fault;
    if (zev::posix::TakeFault("ShellExecuteA", &fault))
        return Result(fault <= 32 ? fault : SE_ERR_NOASSOC);
    if (lpFile == nullptr || lpFile[0] == '\0')
        return Result(SE_ERR_FNF);
    // Documents are only opened; no other verb is registered here.
    if (lpOperation != nullptr && strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);

    // A relative file is looked for in the given directory, which is also
    // where the opener runs.
    std::string file = lpFile;
    std::string workingDir;
    if (lpDirectory != nullptr && lpDirectory[0] != '\0') {
        std::string dir = lpDirectory;
        if (!IsDriveAbsolute(lpFile) && lpFile[0] != '\\' && lpFile[0] != '/') {
            char last = dir.back();
            file = dir + (last == '\\' || last == '/' ? "" : "\\") + file;
        }
        if (!zev::posix::ToLinuxPath(lpDirectory, &workingDir) || !IsDirectory(workingDir))
            return Result(SE_ERR_PNF);
    }

    std::string linuxPath;
    if (!zev::posix::ToLinuxPath(file.c_str(), &linuxPath))
        return Result(GetLastError() == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
    struct stat st;
    if (stat(linuxPath.c_str(), &st) != 0) {
        std::string folder = linuxPath.substr(0, linuxPath.rfind('/') + 1);
        return Result(folder.empty() || IsDirectory(folder) ? SE_ERR_FNF : SE_ERR_PNF);
    }
    if (RunOpener(linuxPath, workingDir) || zev::posix::CurrentFace()->ShowDocument(linuxPath))
        return Result(kOpened);
    return Result(SE_ERR_NOASSOC);
}
