// GetFileAttributesA and SetFileAttributesA. The read-only attribute is the
// owner's write bit; every other attribute is derived, not stored.
//
// A symbolic link is itself the file both calls look at, as on Windows: its
// attributes are its own (a reparse point, never read-only), and setting them
// never reaches the file it points to, which may lie outside the prefix.
#include <errno.h>

#include "Faults.h"
#include "FileCommon.h"
#include "Paths.h"
#include "Win32Api.h"

using namespace zev::posix;

namespace {

// The file that both calls look at, as its Linux path and status; false
// with the last error set when the call fails before it gets there.
bool StatFile(const char* api, LPCSTR lpFileName, std::string* path, struct stat* st)
{
    uint32_t fault;
    if (TakeFault(api, &fault)) {
        SetLastError(fault);
        return false;
    }
    PathStatus seen;
    if (!ToLinuxPath(lpFileName, path, &seen))
        return false;
    if (seen.kind == PathStatus::kExists) {
        *st = seen.file;
        return true;
    }
    if (seen.kind == PathStatus::kMissing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (lstat(path->c_str(), st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno, *path));
        return false;
    }
    return true;
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
    std::string path;
    struct stat st;
    if (!StatFile("GetFileAttributesA", lpFileName, &path, &st))
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder is a directory link on Windows; a dangling one a file link.
        struct stat target;
        bool folder = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        return FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
    }
    return AttributesFromStat(st);
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path;
    struct stat st;
    if (!StatFile("SetFileAttributesA", lpFileName, &path, &st))
        return FALSE;
    if (S_ISLNK(st.st_mode)) {
        // A Linux link has no read-only bit of its own to set.
        if (dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        return TRUE;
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
