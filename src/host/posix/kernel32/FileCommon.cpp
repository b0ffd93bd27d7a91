// Errors, attributes and times, as the Windows file calls report them.
#include "FileCommon.h"

#include <errno.h>

#include "FileIo.h"

namespace zev::posix {

DWORD NotFoundError(const std::string& linuxPath)
{
    // stat follows links, so a folder reached through a symbolic link counts as existing. This
    // call may change errno, so a caller that still needs the old value must save it first.
    struct stat st;
    if (stat(FolderOf(linuxPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

// Only ENOENT looks at `linuxPath`; for other errors an empty string will do.
DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath)
{
    switch (err) {
    case ENOENT:
        return NotFoundError(linuxPath);
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    // CreateFileA reports EEXIST from its open as ERROR_FILE_EXISTS before it gets here.
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EFBIG:
        return kErrorFileTooLarge;
    case ENXIO:  // a socket, or a device without its driver
        return ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return kErrorGenFailure;
    }
}

bool IsReadOnly(const struct stat& st)
{
    // Looks at the mode bit alone, not at what the current user may do, so the answer is the same
    // for root.
    return (st.st_mode & S_IWUSR) == 0;
}

DWORD AttributesFromStat(const struct stat& st)
{
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

FILETIME ToFileTime(const struct timespec& ts)
{
    // 100-nanosecond intervals since 1601-01-01.
    constexpr int64_t kEpochDifference = 116444736000000000LL;
    // The epoch itself gives 116444736000000000, and 1 second and 250 ns later adds 10000002, as
    // the odd 50 ns are cut off.
    int64_t ticks = static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDifference;
    // Times before 1601 would be negative and turn into huge values once unsigned, so they become
    // 0.
    if (ticks < 0)
        ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

}  // namespace zev::posix
