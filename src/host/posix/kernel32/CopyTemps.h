// The temporary files a copy writes beside its target before renaming it into
// place. A copy cut short must leave the old file and no litter: SIGTERM,
// SIGHUP and SIGINT remove the temporary files of copies in progress before
// the process ends, and one left by a process that could not clean up
// (SIGKILL, power loss) is removed when its folder is next copied into.
#pragma once

#include <string>

namespace zev::posix {

// Ignores SIGXFSZ, so that a write past the file size limit (ulimit -f)
// fails with EFBIG and its call reports the failure instead of the process
// dying.
void IgnoreFileSizeSignal();

// The file a copy in progress writes: a temporary file created beside the
// target, or, when there is no old file to keep, the target itself, created
// anew. The destructor removes it unless Commit kept it; so do the end
// signals.
class CopyTemp {
public:
    CopyTemp() = default;
    ~CopyTemp();
    CopyTemp(const CopyTemp&) = delete;
    CopyTemp& operator=(const CopyTemp&) = delete;

    // Creates a temporary file in `folder`; false with errno set.
    bool Create(const std::string& folder);
    // Creates `target` itself, which must not exist yet; false with errno
    // set (EEXIST when a file came in its way).
    bool CreateAt(const std::string& target);
    int fd() const { return fd_; }
    // Keeps it: a temporary file is renamed over `target`, the target made
    // by CreateAt stays where it is. Then closes it; false with errno set.
    bool Commit(const std::string& target);

private:
    // Leaves the file where it is: no longer removed, its lock released.
    bool Keep();

    int fd_ = -1;
    int slot_ = -1;  // its place in the list the signal handler removes
    bool atTarget_ = false;
    std::string path_;
};

// Removes the temporary files no living copy holds from `folder`, once per
// folder in this process; true when it removed any.
bool RemoveStaleCopyTemps(const std::string& folder);

// For tests: called during a copy at each stage.
enum class CopyStage {
    kTempCreated,  // the file written exists, nothing copied yet
    kHalfCopied,   // part of the data is in it
    kCopied,       // complete, not renamed (or kept) yet
};
void SetCopyHookForTest(void (*hook)(CopyStage stage));
void RunCopyHook(CopyStage stage);

}  // namespace zev::posix
