// GetFileAttributesA and SetFileAttributesA. The read-only attribute is the
// owner's write bit; every other attribute is derived, not stored.
#include <errno.h>

#include "Faults.h"
#include "FileCommon.h"
#include "Paths.h"
#include "Win32Api.h"

using namespace zev::posix;

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    uint32_t fault;
    if (TakeFault("GetFileAttributesA", &fault)) {
        SetLastError(fault);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path;
    if (!ToLinuxPath(lpFileName, &path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesFromStat(st);
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    uint32_t fault;
    if (TakeFault("SetFileAttributesA", &fault)) {
        SetLastError(fault);
        return FALSE;
    }
    std::string path;
    if (!ToLinuxPath(lpFileName, &path)) return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, path));
        return FALSE;
    }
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
