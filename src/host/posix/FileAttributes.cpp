// GetFileAttributesA and SetFileAttributesA. The read-only attribute is the
// owner's write bit; every other attribute is derived, not stored.
#include <errno.h>

#include "Faults.h"
#include "FileCommon.h"
#include "Paths.h"
#include "Win32Api.h"

using namespace zev::posix;

namespace {

// The file that both calls look at, as its Linux path and status; false
// with the last error set when the call fails before it gets there.
bool StatFile(const char* api, LPCSTR lpFileName, std::string* path, struct stat* st) {
    uint32_t fault;
    if (TakeFault(api, &fault)) {
        SetLastError(fault);
        return false;
    }
    if (!ToLinuxPath(lpFileName, path)) return false;
    if (stat(path->c_str(), st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, *path));
        return false;
    }
    return true;
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    std::string path;
    struct stat st;
    if (!StatFile("GetFileAttributesA", lpFileName, &path, &st)) return INVALID_FILE_ATTRIBUTES;
    return AttributesFromStat(st);
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    std::string path;
    struct stat st;
    if (!StatFile("SetFileAttributesA", lpFileName, &path, &st)) return FALSE;
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= static_cast<mode_t>(~0222);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, path));
        return FALSE;
    }
    return TRUE;
}
