// File descriptors, whole reads and writes, and the replacement of a file
// through a temporary file beside it.
#include "FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "Faults.h"

namespace zev::posix {

void UniqueFd::reset(int fd)
{
    // A negative number means nothing is held. `fd` must not be the descriptor already held, or it
    // would be closed and then kept.
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

bool UniqueFd::Close()
{
    // Released before close, so the destructor cannot close the number again even when close
    // fails. With nothing held the result is true.
    int fd = release();
    return fd < 0 || close(fd) == 0;
}

bool ReadAll(int fd, std::string* out)
{
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = RetryAfterSignal([&] { return read(fd, buffer, sizeof buffer); });
        // Zero is the end of the file and -1 an error; what was appended before an error stays in
        // `*out`.
        if (n <= 0)
            return n == 0;
        out->append(buffer, static_cast<size_t>(n));
    }
}

bool ReadUpTo(int fd, void* buffer, size_t size, size_t* done)
{
    char* into = static_cast<char*>(buffer);
    *done = 0;
    while (*done < size) {
        ssize_t n = RetryAfterSignal([&] { return read(fd, into + *done, size - *done); });
        if (n <= 0)
            return n == 0;  // the end of the file: what there was
        *done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size, size_t* done)
{
    const char* from = static_cast<const char*>(data);
    size_t written = 0;
    bool ok = true;
    while (written < size) {
        ssize_t n = RetryAfterSignal([&] { return write(fd, from + written, size - written); });
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is set here for callers that report it.
            if (n == 0)
                errno = ENOSPC;  // nothing written and no error given
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (done)
        *done = written;
    return ok;
}

std::string FolderOf(const std::string& linuxPath)
{
    // "/a/b" gives "/a", "/a" has its slash at 0 and gives "/", and "a" gives ".".
    size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : linuxPath.substr(0, slash);
}

void IgnoreFileSizeSignal()
{
    static std::once_flag done;
    std::call_once(done, [] {
        struct sigaction current;
        // Only the default action is replaced, so a handler installed earlier stays. SA_SIGINFO is
        // tested first because `sa_handler` is meaningful only without it.
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
    });
}

namespace {

bool IsUniquePattern(const std::string& name)
{
    // The size test keeps the subtraction from wrapping for short names.
    return name.size() >= 6 && name.compare(name.size() - 6, 6, "XXXXXX") == 0;
}

}  // namespace

bool ReplaceFileWhole(const std::string& target, std::string_view bytes, const ReplaceOptions& options,
                      ReplaceFailure* failure)
{
    const std::string folder = FolderOf(target);
    // Without a slash, npos + 1 wraps to 0 and the prefix is empty. The same folder matters
    // because rename cannot cross file systems.
    std::string temp = target.substr(0, target.rfind('/') + 1) + options.tempName;
    struct stat existing;
    bool keepMode = options.keepMode && stat(target.c_str(), &existing) == 0;

    IgnoreFileSizeSignal();  // past the file size limit the write fails, the process lives
    const bool unique = IsUniquePattern(temp);
    // mkostemp writes the name it made into `temp`, which the rename and unlink below then use.
    UniqueFd fd(unique ? mkostemp(temp.data(), O_CLOEXEC)
                       : open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, options.mode));
    if (!fd.valid()) {
        *failure = {temp, errno};
        return false;
    }
    AtWriteStage(WriteStage::kTempCreated, target);
    // Split so that the half-written stage falls between two writes: 5 bytes go as 2, then 3.
    size_t half = bytes.size() / 2;
    bool ok = WriteAll(fd.get(), bytes.substr(0, half));
    if (ok)
        AtWriteStage(WriteStage::kHalfWritten, target);
    ok = ok && WriteAll(fd.get(), bytes.substr(half));
    if (ok && (keepMode || unique))
        ok = fchmod(fd.get(), keepMode ? existing.st_mode & 07777 : options.mode) == 0;
    if (ok && options.syncFile)
        ok = fsync(fd.get()) == 0;
    // Errno is saved before Close, which may change it; Close runs on failure too, but its error
    // counts only if all went well before.
    if (!ok)
        *failure = {temp, errno};
    if (!fd.Close() && ok) {
        *failure = {temp, errno};
        ok = false;
    }
    if (ok)
        AtWriteStage(WriteStage::kWritten, target);
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        *failure = {target, errno};
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The target is already replaced, so a failed folder sync does not change the result.
    if (options.syncFolder) {
        UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid())
            fsync(dir.get());  // makes the rename durable; not every file system supports it
    }
    AtWriteStage(WriteStage::kReplaced, target);
    return true;
}

}  // namespace zev::posix
