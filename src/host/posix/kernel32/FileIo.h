// The host's file layer: every file descriptor the host opens is owned by a
// UniqueFd, every read and write goes through the loops below (the only
// place that retries a call a signal cut short), and a file the host writes
// whole (the registry hive, a shortcut) is replaced through ReplaceFileWhole.
// A copy's own files, with their clean-up on signals, are CopyTemps.h's.
#pragma once

#include <errno.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace zev::posix {

// Owns one file descriptor and closes it once: when it goes, when it is
// reset, or by Close, which reports what close says.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the one held (if any) and holds `fd`.
    void reset(int fd = -1);
    // Closes it now; false with errno set when close fails (a write the file
    // system could not complete may show only here).
    bool Close();

private:
    int fd_ = -1;
};

// Calls `call` again for as long as a signal cuts it short (-1 with EINTR).
template <typename Call>
auto RetryAfterSignal(Call call) -> decltype(call())
{
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Appends what `fd` holds from where it stands to its end to `*out`; false
// with errno set.
bool ReadAll(int fd, std::string* out);

// Reads up to `size` bytes, stopping early only at the end of the file;
// `*done` is what was read, also on failure (false with errno set).
bool ReadUpTo(int fd, void* buffer, size_t size, size_t* done);

// Writes all of `size` bytes; `*done` (when given) is what was written, also
// on failure (false with errno set; ENOSPC when the system wrote nothing and
// gave no error).
bool WriteAll(int fd, const void* data, size_t size, size_t* done = nullptr);
inline bool WriteAll(int fd, std::string_view bytes)
{
    return WriteAll(fd, bytes.data(), bytes.size());
}

// The folder of a Linux path: what comes before its last '/' ("/" for a
// name in the root, "." for a name without a folder).
std::string FolderOf(const std::string& linuxPath);

// Ignores SIGXFSZ, so that a write past the file size limit (ulimit -f)
// fails with EFBIG and its call reports the failure instead of the process
// dying.
void IgnoreFileSizeSignal();

// How ReplaceFileWhole writes.
struct ReplaceOptions {
    // The temporary file's name beside the target: a fixed name, for a writer
    // that holds a lock of its own (one left by a crash is simply written
    // over), or one ending in XXXXXX, made unique.
    const char* tempName = nullptr;
    // The permissions of a new file: open's mode (through the umask), or, for
    // a unique temporary file (created 0600), set as they are.
    mode_t mode = 0666;
    // Whether an existing target keeps its permissions instead.
    bool keepMode = false;
    // Synced before the rename; with `syncFolder` the rename synced too.
    bool syncFile = true;
    bool syncFolder = false;
};

// Where a replacement failed: the file the failing call was about (the
// temporary file or the target), and its errno.
struct ReplaceFailure {
    std::string file;
    int error = 0;
};

// Replaces the file `target` (a Linux path) by `bytes`: written to a
// temporary file in the same folder, then renamed over it, so that the file
// is at every moment the old one or the whole new one. On failure the old
// file is untouched, the temporary file removed, and `*failure` says why.
// The write stages (Faults.h) are passed with `target`.
bool ReplaceFileWhole(const std::string& target, std::string_view bytes, const ReplaceOptions& options,
                      ReplaceFailure* failure);

}  // namespace zev::posix
