// The files of copies in progress: unnamed files and their linking;
// temporary files, the signal handler that removes them, and the removal of
// those a killed process left behind.
#include "CopyTemps.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "Faults.h"

namespace zev::posix {

namespace {

const char kTempPrefix[] = ".zevcopy.";
const char kTempPattern[] = ".zevcopy.XXXXXX";

// The copies in progress, as the signal handler sees them: a slot is
// claimed (1) while its path is written and live (2) once it is complete.
constexpr int kSlots = 8;
struct Slot {
    std::atomic<int> state{0};
    char path[4096];
};
Slot g_slots[kSlots];

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[3];

int IndexOf(int sig)
{
    for (int i = 0; i < 3; ++i)
        if (kEndSignals[i] == sig)
            return i;
    return -1;
}

bool IsFunction(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) ? action.sa_sigaction != nullptr
                                          : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// Async-signal-safe: unlink only.
void RemoveLiveTemps()
{
    for (Slot& slot : g_slots)
        if (slot.state.load() == 2)
            unlink(slot.path);
}

void OnEndSignal(int sig, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    RemoveLiveTemps();
    // Then whatever would have happened without us: the handler that was
    // there (a terminal face restores the terminal in it), or the default
    // end. A hang-up ends the process as a termination request does, so that
    // the terminal is restored for it too.
    int index = IndexOf(sig);
    const struct sigaction* previous = index >= 0 ? &g_previous[index] : nullptr;
    int passed = sig;
    if (sig == SIGHUP && previous && !IsFunction(*previous) && IsFunction(g_previous[IndexOf(SIGTERM)])) {
        previous = &g_previous[IndexOf(SIGTERM)];
        passed = SIGTERM;
    }
    if (previous && IsFunction(*previous)) {
        if (previous->sa_flags & SA_SIGINFO)
            previous->sa_sigaction(passed, info, context);
        else
            previous->sa_handler(passed);
    } else {
        signal(sig, SIG_DFL);
        raise(sig);  // delivered as this handler returns
    }
    errno = savedErrno;
}

// Put in place before each copy, in front of whatever handler is there by
// then: a face may install its own after the first copy.
void ArmEndSignals()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < 3; ++i) {
        struct sigaction current;
        if (sigaction(kEndSignals[i], nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnEndSignal)
            continue;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            continue;  // nohup and the like
        g_previous[i] = current;
        struct sigaction ours;
        memset(&ours, 0, sizeof ours);
        ours.sa_sigaction = OnEndSignal;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        for (int s : kEndSignals)
            sigaddset(&ours.sa_mask, s);
        sigaction(kEndSignals[i], &ours, nullptr);
    }
}

// Holds the end signals off for a scope, so that a temporary file is never
// created or renamed unseen by the handler.
class EndSignalsBlocked {
public:
    EndSignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kEndSignals)
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~EndSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

int ClaimSlot(const std::string& path)
{
    if (path.size() >= sizeof(g_slots[0].path))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_slots[i].state.compare_exchange_strong(expected, 1)) {
            memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(2);
            return i;
        }
    }
    return -1;  // more copies at once than slots: this one is not cleaned on a signal
}

void ReleaseSlot(int slot)
{
    if (slot >= 0)
        g_slots[slot].state.store(0);
}

// The process's umask, read once from /proc (reading it with umask() would
// change it for a moment under the other threads); ~0 when unknown.
mode_t ProcessUmask()
{
    static mode_t mask = [] {
        mode_t found = static_cast<mode_t>(~0u);
        if (FILE* f = fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value;
            while (fgets(line, sizeof line, f))
                if (sscanf(line, "Umask: %o", &value) == 1) {
                    found = static_cast<mode_t>(value);
                    break;
                }
            fclose(f);
        }
        return found;
    }();
    return mask;
}

bool IsTempName(const char* name)
{
    return strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) == 0 && strlen(name) == sizeof kTempPattern - 1;
}

}  // namespace

CopyTemp::~CopyTemp()
{
    fd_.reset();  // first, so that its lock lasts until the name is gone
    if (!path_.empty()) {
        EndSignalsBlocked blocked;
        unlink(path_.c_str());
        ReleaseSlot(slot_);
    }
}

bool CopyTemp::Create(const std::string& folder)
{
    IgnoreFileSizeSignal();
    ArmEndSignals();
    std::string path = folder + "/" + kTempPattern;
    EndSignalsBlocked blocked;
    fd_.reset(mkostemp(path.data(), O_CLOEXEC));
    if (!fd_.valid())
        return false;
    // Held until the file is renamed: a lock that can be taken marks a
    // temporary file whose copy is dead.
    flock(fd_.get(), LOCK_EX | LOCK_NB);
    path_ = path;
    slot_ = ClaimSlot(path_);
    return true;
}

bool CopyTemp::CreateUnnamed(const std::string& folder, mode_t mode)
{
    IgnoreFileSizeSignal();
    uint32_t fault;
    if (TakeFault("O_TMPFILE", &fault)) {
        errno = static_cast<int>(fault);
        return false;
    }
    // Unnamed, the file can be reached by no one while it has the final
    // permissions, read-only ones included: the copy needs no call to set them.
    fd_.reset(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fd_.valid())
        return false;
    mode_t mask = ProcessUmask();
    if (mask != static_cast<mode_t>(~0u))
        mode_ = mode & ~mask;
    return true;
}

bool CopyTemp::UnnamedRefused(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

namespace {

// Gives the unnamed file `fd` the name `target`; false with errno set (EEXIST
// when the name is taken, ENOLINK when this system offers no way). The file
// itself (AT_EMPTY_PATH) needs no path walk; kernels before 6.10 allow that
// only to a privileged process (CAP_DAC_READ_SEARCH) and give anyone else
// ENOENT. Its /proc entry works for anyone, at the cost of a walk through
// /proc. Once the first form is refused, only the second is tried.
bool LinkUnnamed(int fd, const std::string& target)
{
    static std::atomic<bool> s_emptyPathRefused{false};
    const bool triedEmptyPath = !s_emptyPathRefused.load(std::memory_order_relaxed);
    if (triedEmptyPath) {
        uint32_t fault;
        if (TakeFault("AT_EMPTY_PATH", &fault))
            errno = static_cast<int>(fault);
        else if (linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false;
    }
    char self[40];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (triedEmptyPath)
            s_emptyPathRefused.store(true, std::memory_order_relaxed);
        return true;
    }
    // A missing /proc leaves no way; otherwise the error is the target's.
    const int err = errno;
    errno = err == ENOENT && access("/proc/self/fd", F_OK) != 0 ? ENOLINK : err;
    return false;
}

}  // namespace

bool CopyTemp::Commit(const std::string& target)
{
    if (path_.empty()) {
        uint32_t fault;
        if (TakeFault("linkat", &fault)) {
            errno = static_cast<int>(fault);
            return false;
        }
        if (!LinkUnnamed(fd_.get(), target))
            return false;
        return Keep();
    }
    // Complete under its own name: an end signal before the slot is
    // released removes a whole copy, one after it leaves one; neither leaves
    // a part.
    EndSignalsBlocked blocked;
    if (rename(path_.c_str(), target.c_str()) != 0)
        return false;
    // Closed only now, so that the lock lasts until the name is gone.
    return Keep();
}

bool CopyTemp::Keep()
{
    path_.clear();
    ReleaseSlot(slot_);
    slot_ = -1;
    return fd_.Close();
}

bool RemoveStaleCopyTemps(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!cleaned.insert(folder).second)
            return false;
    }
    UniqueFd dirFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid())
        return false;
    DIR* dir = fdopendir(dirFd.get());
    if (!dir)
        return false;
    dirFd.release();  // the listing closes it
    const int folderFd = dirfd(dir);
    bool removed = false;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempName(entry->d_name))
            continue;
        struct stat st;
        if (fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        UniqueFd fd(openat(folderFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid())
            continue;
        // Another process's copy in progress holds its lock: leave that one.
        if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && unlinkat(folderFd, entry->d_name, 0) == 0)
            removed = true;
    }
    closedir(dir);
    return removed;
}

}  // namespace zev::posix
