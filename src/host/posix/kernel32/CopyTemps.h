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

// A temporary file of a copy in progress, created beside the target and
// removed by the destructor unless Commit renamed it into place.
class CopyTemp {
public:
    CopyTemp() = default;
    ~CopyTemp();
    CopyTemp(const CopyTemp&) = delete;
    CopyTemp& operator=(const CopyTemp&) = delete;

    // Creates it in `folder`; false with errno set.
    bool Create(const std::string& folder);
    int fd() const { return fd_; }
    // Closes it; false with errno set.
    bool Close();
    // Renames it over `target`; false with errno set.
    bool Commit(const std::string& target);

private:
    int fd_ = -1;
    int slot_ = -1;  // its place in the list the signal handler removes
    std::string path_;
};

// Removes the temporary files no living copy holds from `folder`, once per
// folder in this process.
void RemoveStaleCopyTemps(const std::string& folder);

// For tests: called during a copy at each stage.
enum class CopyStage {
    kTempCreated,  // the temporary file exists, nothing copied yet
    kHalfCopied,   // part of the data is in it
    kCopied,       // complete, not renamed yet
};
void SetCopyHookForTest(void (*hook)(CopyStage stage));
void RunCopyHook(CopyStage stage);

}  // namespace zev::posix
