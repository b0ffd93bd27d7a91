// DeleteFileA, CopyFileA, CreateDirectoryA, RemoveDirectoryA with the
// Windows rules enforced on Linux, even for root: the read-only attribute
// blocks delete and overwrite, and handles open in this process keep their
// share modes.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "CopyTemps.h"
#include "Encoding.h"
#include "FailedCalls.h"
#include "Faults.h"
#include "FileCommon.h"
#include "FileIo.h"
#include "FolderListings.h"
#include "Paths.h"
#include "Win32Api.h"

using namespace zev::posix;

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// A copy's target that could not be made: a missing folder is a missing path.
BOOL FailTarget(int err, const std::string& target)
{
    return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err, target));
}

// Copies what remains of `from` into `to` by reading and writing; false
// with errno set on failure.
bool ReadWriteContents(int from, int to, bool first, const std::string& target)
{
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = RetryAfterSignal([&] { return read(from, buffer, sizeof buffer); });
        if (n <= 0)
            return n == 0;
        if (!WriteAll(to, buffer, static_cast<size_t>(n)))
            return false;
        if (first)
            AtWriteStage(WriteStage::kHalfWritten, target);
        first = false;
    }
}

// Copies all of `from`, a plain file of `size` bytes when it was opened, into
// `to`; false with errno set on failure. The kernel copies from file to file
// (one call for a small file); where it cannot, or for a file that says it
// is empty (those of /proc), the data goes through a buffer.
bool CopyContents(int from, int to, off_t size, const std::string& target)
{
    constexpr size_t kChunk = 1024 * 1024;
    off_t done = 0;
    while (done < size) {
        size_t want = static_cast<size_t>(std::min<off_t>(size - done, kChunk));
        ssize_t n = RetryAfterSignal([&] { return copy_file_range(from, nullptr, to, nullptr, want, 0); });
        if (n < 0 && done == 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
            break;
        if (n < 0)
            return false;
        if (n == 0)
            return true;  // it shrank since it was opened
        if (done == 0)
            AtWriteStage(WriteStage::kHalfWritten, target);
        done += n;
    }
    // What the kernel copied is all of a file of this size.
    if (done > 0 && done >= size)
        return true;
    return ReadWriteContents(from, to, done == 0, target);
}

// Writes the source into the file made for the copy and keeps it as the
// target. 0, or the errno of the failure.
int CopyInto(CopyTemp* out, int in, const struct stat& from, const std::string& target)
{
    AtWriteStage(WriteStage::kTempCreated, target);
    bool ok = CopyContents(in, out->fd(), from.st_size, target);
    if (ok) {
        // The copy takes the source's attributes and last-write time, as on Windows.
        const struct timespec times[2] = {from.st_atim, from.st_mtim};
        const mode_t mode = from.st_mode & 0777;
        ok = (out->HasMode(mode) || fchmod(out->fd(), mode) == 0) && futimens(out->fd(), times) == 0;
    }
    if (ok)
        AtWriteStage(WriteStage::kWritten, target);
    if (!ok || !out->Commit(target))
        return errno ? errno : EIO;
    AtWriteStage(WriteStage::kReplaced, target);
    return 0;
}

// Why an existing file `to` may not be replaced by a copy of `from`; 0 when
// it may. A symbolic link in the target's place is replaced, never written
// through.
DWORD OverwriteRefused(const struct stat& to, const struct stat& from, BOOL failIfExists)
{
    if (failIfExists)
        return ERROR_FILE_EXISTS;
    if (S_ISLNK(to.st_mode))
        return 0;
    if (S_ISDIR(to.st_mode) || IsReadOnly(to))
        return ERROR_ACCESS_DENIED;
    if ((to.st_dev == from.st_dev && to.st_ino == from.st_ino) ||
        OpenConflicts(to.st_dev, to.st_ino, GENERIC_WRITE | DELETE, 0))
        return ERROR_SHARING_VIOLATION;
    return 0;
}

// A copy made under a new name in a folder where, before the name was made,
// another process made the same name in another case: on Windows that was
// one name, and the copy would have replaced its file. The copy takes that
// file's place (its checks as any existing file's), or is undone.
BOOL SettleCaseTwin(const std::string& target, const std::string& folder, const struct stat& folderStatus,
                    const struct stat& from, BOOL failIfExists)
{
    std::string twin;
    if (!FindCaseTwin(folder, folderStatus, target.substr(target.find_last_of('/') + 1), &twin))
        return TRUE;
    const std::string twinPath = folder + "/" + twin;
    struct stat to;
    DWORD refused = lstat(twinPath.c_str(), &to) == 0 ? OverwriteRefused(to, from, failIfExists) : 0;
    if (refused == 0 && rename(target.c_str(), twinPath.c_str()) == 0)
        return TRUE;
    const DWORD error = refused ? refused : Win32ErrorFromErrno(errno, twinPath);
    unlink(target.c_str());
    return Fail(error);
}

// A copy is done: the folder's listing is told when no watch tells it, and a
// new name is checked for a case twin made meanwhile.
BOOL Copied(const std::string& target, const std::string& folder, bool newName, bool folderKnown,
            const struct stat& folderStatus, const struct stat& from, BOOL failIfExists)
{
    ForgetFolderListings();
    if (newName && folderKnown)
        return SettleCaseTwin(target, folder, folderStatus, from, failIfExists);
    return TRUE;
}

}  // namespace

static BOOL DeleteFileHere(LPCSTR lpFileName)
{
    uint32_t fault;
    if (TakeFault("DeleteFileA", &fault))
        return Fail(fault);
    std::string path;
    if (!ToLinuxPath(lpFileName, &path))
        return FALSE;

    auto lock = LockOpenFiles();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return Fail(Win32ErrorFromErrno(errno, path));
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (!S_ISLNK(st.st_mode) && IsReadOnly(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (OpenConflicts(st.st_dev, st.st_ino, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(path.c_str()) != 0)
        return Fail(Win32ErrorFromErrno(errno, path));
    ForgetFolderListings();
    return TRUE;
}

static BOOL CopyFileHere(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    uint32_t fault;
    if (TakeFault("CopyFileA", &fault))
        return Fail(fault);
    std::string source, target;
    PathStatus seen;
    if (!ToLinuxPathAsWritten(lpExistingFileName, &source) || !ToLinuxPathForNewFile(lpNewFileName, &target, &seen))
        return FALSE;

    auto lock = LockOpenFiles();
    // Opened before it is looked at, and without waiting: a FIFO would block
    // the open, and it or a device the copy, for ever. What is looked at is
    // then the very file that is read. Opened as written first, which is
    // where it usually is, and looked for ignoring case only when it is not
    // there.
    const int readOnly = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    UniqueFd in(open(source.c_str(), readOnly));
    if (in.get() < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        if (!ToLinuxPath(lpExistingFileName, &source))
            return FALSE;
        in.reset(open(source.c_str(), readOnly));
    }
    if (in.get() < 0)
        return Fail(Win32ErrorFromErrno(errno, source));
    struct stat from;
    if (fstat(in.get(), &from) != 0)
        return Fail(Win32ErrorFromErrno(errno, source));
    // Only a plain file is copied; a folder, device, FIFO or socket is refused.
    if (!S_ISREG(from.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // The source is read with read sharing only, the target written with none.
    if (OpenConflicts(from.st_dev, from.st_ino, GENERIC_READ, FILE_SHARE_READ))
        return Fail(ERROR_SHARING_VIOLATION);

    std::string folder = FolderOf(target);
    struct stat folderStatus;  // the folder's device and inode name its listing
    bool folderKnown = seen.folderKnown;
    if (folderKnown)
        folderStatus = seen.folder;
    if (RemoveStaleCopyTemps(folder)) {
        // The folder has changed since it was looked at.
        ForgetFolderListings();
        folderKnown = false;
    }

    // A new name gets an unnamed file, linked to the name once it is
    // complete: whenever the copy stops, the name holds nothing or all of
    // it, and nothing is left to clean up. The link never replaces a file:
    // one that came in the way meanwhile takes the checks of an existing
    // one below.
    struct stat to;
    bool exists;
    if (seen.kind == PathStatus::kExists) {
        to = seen.file;
        exists = true;
    } else if (seen.kind == PathStatus::kMissing) {
        exists = false;
    } else if (lstat(target.c_str(), &to) == 0) {
        exists = true;
    } else if (errno != ENOENT) {
        return Fail(Win32ErrorFromErrno(errno, target));
    } else if (NotFoundError(target) != ERROR_FILE_NOT_FOUND) {
        return Fail(ERROR_PATH_NOT_FOUND);
    } else {
        exists = false;
    }
    if (!folderKnown)
        folderKnown = stat(folder.c_str(), &folderStatus) == 0;
    if (!exists) {
        CopyTemp unnamed;
        if (unnamed.CreateUnnamed(folder, from.st_mode & 0777)) {
            int err = CopyInto(&unnamed, in.get(), from, target);
            if (err == 0)
                return Copied(target, folder, true, folderKnown, folderStatus, from, bFailIfExists);
            if (err != EEXIST && err != ENOLINK)
                return FailTarget(err, target);
            // Copied again below, from the start.
            if (lseek(in.get(), 0, SEEK_SET) != 0)
                return Fail(Win32ErrorFromErrno(errno, source));
            if (err == EEXIST) {
                if (lstat(target.c_str(), &to) != 0)
                    return Fail(Win32ErrorFromErrno(errno, target));
                exists = true;
            }
        } else if (!CopyTemp::UnnamedRefused(errno)) {
            return FailTarget(errno, target);
        }
    }

    if (exists) {
        if (DWORD refused = OverwriteRefused(to, from, bFailIfExists))
            return Fail(refused);
    }

    // Over an existing file (or on a file system without unnamed files),
    // the copy is written beside the target and renamed into place: a
    // failed or killed copy leaves the old file, never half a new one. Not
    // synced: Windows' CopyFileA does not flush either, and the rename alone
    // already keeps a killed process from leaving a part of the file.
    CopyTemp out;
    if (!out.Create(folder))
        return FailTarget(errno, target);
    if (int err = CopyInto(&out, in.get(), from, target))
        return Fail(Win32ErrorFromErrno(err, target));
    return Copied(target, folder, !exists, folderKnown, folderStatus, from, bFailIfExists);
}

static BOOL CreateDirectoryHere(LPCSTR lpPathName)
{
    uint32_t fault;
    if (TakeFault("CreateDirectoryA", &fault))
        return Fail(fault);
    std::string path;
    if (!ToLinuxPath(lpPathName, &path))
        return FALSE;
    if (mkdir(path.c_str(), 0777) == 0) {
        ForgetFolderListings();
        return TRUE;
    }
    // Only the last level is made: a missing parent is a missing path.
    if (errno == ENOENT)
        return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(Win32ErrorFromErrno(errno, path));
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName)
{
    uint32_t fault;
    if (TakeFault("RemoveDirectoryA", &fault))
        return Fail(fault);
    std::string path;
    if (!ToLinuxPath(lpPathName, &path))
        return FALSE;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return Fail(Win32ErrorFromErrno(errno, path));
    if (!S_ISDIR(st.st_mode))
        return Fail(kErrorDirectory);
    if (IsReadOnly(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (rmdir(path.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : Win32ErrorFromErrno(errno, path));
    ForgetFolderListings();
    return TRUE;
}

// The three calls of the update's file steps, each noting why it failed: the
// errno of the Linux call behind the error, when it is that call's.
namespace {

BOOL Noted(BOOL result, const char* action, LPCSTR path)
{
    if (result)
        return result;
    int err = errno;
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
        NoteFailedCall(action, path, error, err);
    SetLastError(error);
    return result;
}

}  // namespace

BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
    errno = 0;
    return Noted(DeleteFileHere(lpFileName), "cannot be deleted", lpFileName);
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    errno = 0;
    BOOL copied = CopyFileHere(lpExistingFileName, lpNewFileName, bFailIfExists);
    std::string action =
        "cannot be copied from " + Cp932ToUtf8(lpExistingFileName != nullptr ? lpExistingFileName : "");
    return Noted(copied, action.c_str(), lpNewFileName);
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/)
{
    errno = 0;
    return Noted(CreateDirectoryHere(lpPathName), "the folder cannot be created", lpPathName);
}
