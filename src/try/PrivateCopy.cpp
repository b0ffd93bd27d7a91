/*
 * Rebuilds a tree that was already read as new folders and plain files below a destination.
 * CopyTreeWithoutLinks walks the entries once, making folders and passing each file to CopyFile,
 * which streams it through WriteAll. Permission bits come last, after the contents. The first
 * failure ends the copy with a message from the helpers, and what was made so far stays for the
 * caller to remove.
 */
#include "try/PrivateCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

bool Fail(const std::string& path, int error, std::string* message)
{
    *message = path + ": " + std::strerror(error);
    return false;
}

// write may take only part of the data: if it takes 40000 of 65536 bytes, the pointer moves on and
// 25536 remain for the next pass.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The destination is created here (O_EXCL, no link followed): whatever stood
// at its name, the bytes land in a new file of the copy.
bool CopyFile(const std::string& from, const std::string& to, unsigned mode, std::string* error)
{
    // Without O_NONBLOCK, opening a FIFO put at this name would wait for a writer. Links are
    // followed here on purpose.
    int in = open(from.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return Fail(from, errno, error);
    struct stat st;
    // Checks the opened descriptor, not the path, so the file checked is the one read.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        *error = from + ": no longer a plain file";
        return false;
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return Fail(to, errno, error);
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    // Keeps errno from the moment of failure, since the close calls below may change it.
    int failure = 0;
    std::string failed;
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false, failure = errno, failed = from;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false, failure = errno, failed = to;
            break;
        }
    }
    close(in);
    // The mask drops setuid, setgid and sticky bits: 04755 becomes 0755.
    if (ok && fchmod(out, mode & 0777) != 0)
        ok = false, failure = errno, failed = to;
    // close can report a late write error, but it must not replace an earlier one.
    if (close(out) != 0 && ok)
        ok = false, failure = errno, failed = to;
    return ok || Fail(failed, failure, error);
}

}  // namespace

bool CopyTreeWithoutLinks(const Tree& tree, const std::string& destination, std::string* error)
{
    if (mkdir(destination.c_str(), 0700) != 0)
        return Fail(destination, errno, error);
    // Parents sort before their children. A folder gets its own permission
    // bits only once it is filled, so a read-only folder is filled too.
    std::vector<std::pair<std::string, unsigned>> folders;
    for (const auto& [path, entry] : tree.m_entries) {
        const std::string to = destination + "/" + path;
        if (entry.m_isFolder) {
            if (mkdir(to.c_str(), 0700) != 0)
                return Fail(to, errno, error);
            folders.emplace_back(to, entry.m_mode);
        } else if (!CopyFile(tree.m_root + "/" + path, to, entry.m_mode, error)) {
            return false;
        }
    }
    // The owner keeps full access, so a 0555 folder becomes 0755 and the run can still change what
    // is in it.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (chmod(it->first.c_str(), (it->second & 0777) | S_IRWXU) != 0)
            return Fail(it->first, errno, error);
    return true;
}
