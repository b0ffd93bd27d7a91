// File handles: CreateFileA, ReadFile, WriteFile, CloseHandle. Every open
// handle keeps its access and share mode in one process-wide table, so that
// later opens, deletes and copies of the same file obey the Windows sharing
// rules.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <unordered_map>

#include "Faults.h"
#include "FileCommon.h"
#include "FileIo.h"
#include "FolderListings.h"
#include "Paths.h"
#include "Win32Api.h"

namespace zev::posix {

namespace {

// Specific rights that the generic ones stand for, as far as sharing goes.
constexpr DWORD kFileReadData = 0x0001;
constexpr DWORD kFileWriteData = 0x0002;
constexpr DWORD kFileAppendData = 0x0004;
constexpr DWORD kFileExecute = 0x0020;

// These predicates reduce an access mask to read, write and delete, both for the sharing rules and
// for what a handle permits. GENERIC_ALL counts as all three, and appending counts as writing.
bool WantsRead(DWORD access)
{
    return (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | kFileReadData | kFileExecute)) != 0;
}
bool WantsWrite(DWORD access)
{
    return (access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData)) != 0;
}
bool WantsDelete(DWORD access)
{
    return (access & (DELETE | GENERIC_ALL)) != 0;
}
// An open that wants none of the three, such as access 0, neither causes nor meets a sharing
// conflict.
bool TouchesData(DWORD access)
{
    return WantsRead(access) || WantsWrite(access) || WantsDelete(access);
}

// The record owns `fd` but has no destructor to close it; CloseHandle does that. `dev` and `ino`
// identify the file whatever path it was opened by.
struct OpenFile {
    int fd;
    dev_t dev;
    ino_t ino;
    DWORD access;
    DWORD share;
};

std::mutex& OpenFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Keyed by the handle value, which is the record's address.
std::unordered_map<HANDLE, std::unique_ptr<OpenFile>>& OpenFiles()
{
    // The map holds pointers, so a record's address, and with it the handle, stays the same when
    // the table grows. Use it only with OpenFilesMutex held.
    static std::unordered_map<HANDLE, std::unique_ptr<OpenFile>> files;
    return files;
}

// A copy of a handle's record, or false for a handle that is not ours.
bool LookUp(HANDLE h, OpenFile* file)
{
    // The mutex is not recursive: calling this with the lock from LockOpenFiles held would
    // deadlock. The record is copied so that the transfer can run after the lock is released.
    std::lock_guard<std::mutex> lock(OpenFilesMutex());
    auto it = OpenFiles().find(h);
    if (it == OpenFiles().end())
        return false;
    *file = *it->second;
    return true;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The checks that ReadFile and WriteFile make before any transfer. On
// success `file` is the handle's record; on failure the last error is set.
bool StartTransfer(const char* api, HANDLE h, const void* buffer, DWORD size, void* overlapped,
                   bool (*permits)(DWORD access), OpenFile* file)
{
    uint32_t fault;
    DWORD error;
    // The order decides which error is reported: an armed fault, then an unknown handle, then bad
    // parameters, then missing access. LookUp has to come before `permits`, which reads the record
    // it fills. A null buffer passes when the size is 0, and overlapped transfers are refused.
    if (TakeFault(api, &fault))
        error = fault;
    else if (!LookUp(h, file))
        error = ERROR_INVALID_HANDLE;
    else if (overlapped || (!buffer && size))
        error = ERROR_INVALID_PARAMETER;
    else if (!permits(file->access))
        error = ERROR_ACCESS_DENIED;
    else
        return true;
    SetLastError(error);
    return false;
}

// ReadFile and WriteFile: the checks, then `move(fd, &done)`, which moves
// the bytes (false with errno set). `*transferred`, when given, is how many.
template <typename Move>
BOOL Transfer(const char* api, HANDLE h, const void* buffer, DWORD size, void* overlapped,
              bool (*permits)(DWORD access), LPDWORD transferred, Move move)
{
    // Cleared before the checks, so a call refused by them reports 0 bytes.
    if (transferred)
        *transferred = 0;
    OpenFile file;
    if (!StartTransfer(api, h, buffer, size, overlapped, permits, &file))
        return FALSE;
    size_t done = 0;
    const bool ok = move(file.fd, &done);
    // errno must still be the one left by `move`, so nothing that could change it may come
    // between. On success the last error is left as it was.
    if (!ok)
        SetLastError(Win32ErrorFromErrno(errno, std::string()));
    if (transferred)
        *transferred = static_cast<DWORD>(done);
    return ok ? TRUE : FALSE;
}

}  // namespace

std::unique_lock<std::mutex> LockOpenFiles()
{
    return std::unique_lock<std::mutex>(OpenFilesMutex());
}

// The test runs both ways: each side's access must be allowed by the other's share mode. If an
// open handle reads and shares only reading, a new open for writing conflicts whatever it shares
// itself. If the new open reads but shares nothing, it conflicts with that same handle, whose
// reading it does not allow.
bool OpenConflicts(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    if (!TouchesData(access))
        return false;
    for (const auto& entry : OpenFiles()) {
        const OpenFile& old = *entry.second;
        if (old.dev != dev || old.ino != ino || !TouchesData(old.access))
            continue;
        if ((WantsRead(access) && !(old.share & FILE_SHARE_READ)) ||
            (WantsWrite(access) && !(old.share & FILE_SHARE_WRITE)) ||
            (WantsDelete(access) && !(old.share & FILE_SHARE_DELETE)) ||
            (WantsRead(old.access) && !(share & FILE_SHARE_READ)) ||
            (WantsWrite(old.access) && !(share & FILE_SHARE_WRITE)) ||
            (WantsDelete(old.access) && !(share & FILE_SHARE_DELETE)))
            return true;
    }
    return false;
}

}  // namespace zev::posix

using namespace zev::posix;

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/)
{
    uint32_t fault;
    if (TakeFault("CreateFileA", &fault))
        return Fail(fault);
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    // Emptying a file is a write, so this disposition needs write access.
    if (dwCreationDisposition == TRUNCATE_EXISTING && !WantsWrite(dwDesiredAccess))
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwShareMode & ~static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path;
    if (!ToLinuxPath(lpFileName, &path))
        return INVALID_HANDLE_VALUE;

    // Held until the new record is in the table. Otherwise two threads could both pass the sharing
    // check before either was recorded.
    auto lock = LockOpenFiles();
    struct stat st;
    // stat follows links, so a link and its target have the same `dev` and `ino` and share one set
    // of sharing rules.
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return Fail(Win32ErrorFromErrno(errno, path));
    if (exists && S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);

    const bool creates = dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
                         dwCreationDisposition == OPEN_ALWAYS;
    if (exists && dwCreationDisposition == CREATE_NEW)
        return Fail(ERROR_FILE_EXISTS);
    if (!exists && !creates)
        return Fail(NotFoundError(path));

    const bool truncates =
        exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
    const bool reads = WantsRead(dwDesiredAccess);
    const bool writes = WantsWrite(dwDesiredAccess);
    // These checks must come before the open, because O_TRUNC empties the file as it opens it.
    if (exists) {
        // The read-only attribute holds even for root, as on Windows.
        if ((writes || truncates || WantsDelete(dwDesiredAccess)) && IsReadOnly(st))
            return Fail(ERROR_ACCESS_DENIED);
        if (OpenConflicts(st.st_dev, st.st_ino, dwDesiredAccess, dwShareMode))
            return Fail(ERROR_SHARING_VIOLATION);
    }

    int flags = O_CLOEXEC;
    // O_TRUNC needs a writable descriptor, so CREATE_ALWAYS with only GENERIC_READ on an existing
    // file opens O_RDWR; WriteFile still refuses that handle, as it goes by the recorded access.
    // GENERIC_WRITE alone gives O_WRONLY. A new file with no data access gets O_RDONLY, because
    // O_PATH would ignore O_CREAT.
    if (writes || truncates)
        flags |= reads || !writes ? O_RDWR : O_WRONLY;
    else if (reads || !exists)
        flags |= O_RDONLY;
    else
        flags |= O_PATH;  // no data access: the handle only names the file
    // O_EXCL makes the open fail if another process has created the name since the stat; this is
    // reported below as ERROR_FILE_EXISTS.
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    if (truncates)
        flags |= O_TRUNC;
    UniqueFd fd(open(path.c_str(), flags, 0666));
    if (!fd.valid())
        return Fail(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno, path));
    // A new name changes its folder's contents, so listings taken earlier no longer match; opening
    // an existing file adds no name.
    if (!exists)
        ForgetFolderListings();
    // Done after the open, so this handle can still write to the file it creates as read-only. The
    // mode is read back to keep the umask's effect: with umask 022 the file has 0644, and 0644 &
    // 07555 gives 0444.
    if (!exists && (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY)) {
        struct stat created;
        if (fstat(fd.get(), &created) == 0)
            fchmod(fd.get(), created.st_mode & 07555);
    }
    // Read from the descriptor, so the record names the file that was really opened; a file just
    // created has no earlier status to use.
    struct stat opened;
    if (fstat(fd.get(), &opened) != 0)
        return Fail(Win32ErrorFromErrno(errno, path));
    // From release() on, the record owns the descriptor. Until then `fd` closes it on the early
    // returns.
    auto file =
        std::make_unique<OpenFile>(OpenFile{fd.release(), opened.st_dev, opened.st_ino, dwDesiredAccess, dwShareMode});
    // Taken before the move, which leaves `file` empty.
    HANDLE handle = file.get();
    OpenFiles().emplace(handle, std::move(file));
    // For these two dispositions the last error tells a caller, even on success, whether the file
    // was already there. The other successful opens clear it.
    const bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     void* lpOverlapped)
{
    return Transfer("ReadFile", hFile, lpBuffer, nNumberOfBytesToRead, lpOverlapped, WantsRead, lpNumberOfBytesRead,
                    [&](int fd, size_t* done) {
                        // The end of the file comes as success with fewer bytes; a
                        // failed read reports none.
                        const bool ok = ReadUpTo(fd, lpBuffer, nNumberOfBytesToRead, done);
                        // ReadUpTo may have counted some bytes before it failed. WriteFile has no
                        // such reset, so there the count from WriteAll is passed on.
                        if (!ok)
                            *done = 0;
                        return ok;
                    });
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      void* lpOverlapped)
{
    return Transfer("WriteFile", hFile, lpBuffer, nNumberOfBytesToWrite, lpOverlapped, WantsWrite,
                    lpNumberOfBytesWritten,
                    [&](int fd, size_t* done) { return WriteAll(fd, lpBuffer, nNumberOfBytesToWrite, done); });
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    uint32_t fault;
    // An injected failure leaves the handle open and in the table, so it still counts for sharing
    // and can be closed later.
    if (TakeFault("CloseHandle", &fault)) {
        SetLastError(fault);
        return FALSE;
    }
    // Declared outside the block so that the record outlives the lock and the descriptor is closed
    // without holding up other opens.
    std::unique_ptr<OpenFile> file;
    {
        auto lock = LockOpenFiles();
        auto it = OpenFiles().find(hObject);
        // Handles are looked up, never dereferenced, so a null handle or INVALID_HANDLE_VALUE ends
        // here.
        if (it == OpenFiles().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        file = std::move(it->second);
        OpenFiles().erase(it);
    }
    UniqueFd(file->fd).Close();  // the record owned it
    return TRUE;
}
