// Pieces shared by the file services: errors, attributes, times, sharing.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "Win32Types.h"

namespace zev::posix {

constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kErrorDiskFull = 112;
constexpr DWORD kErrorFileTooLarge = 223;  // past the file size limit
constexpr DWORD kErrorDirectory = 267;     // "The directory name is invalid."

// The Win32 error for a failed Linux call on `linuxPath`.
DWORD Win32ErrorFromErrno(int err, const std::string& linuxPath);

// A missing file is ERROR_FILE_NOT_FOUND when its folder exists and
// ERROR_PATH_NOT_FOUND when the folder does not.
DWORD NotFoundError(const std::string& linuxPath);

// Directory or archive, plus read-only when the owner may not write.
DWORD AttributesFromStat(const struct stat& st);
bool IsReadOnly(const struct stat& st);

FILETIME ToFileTime(const struct timespec& ts);

// The handles this process holds open, with their access and share modes.
// OpenConflicts asks whether a new open of the file (dev, ino) with `access`
// and `share` breaks the Windows sharing rules against any of them; the
// caller holds the lock from LockOpenFiles across the check and its action.
std::unique_lock<std::mutex> LockOpenFiles();
bool OpenConflicts(dev_t dev, ino_t ino, DWORD access, DWORD share);

}  // namespace zev::posix
