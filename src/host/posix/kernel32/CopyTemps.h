// The files a copy writes before its target gets them. A copy cut short at
// any moment must leave the old file, or no file at all, and no litter.
// A copy onto a new name writes an unnamed file in the target's folder
// (O_TMPFILE) and links it to its name when it is complete: a killed
// process leaves nothing, and no signal handling is needed. A copy over an
// existing file (or where the file system has no unnamed files) writes a
// temporary file beside the target and renames it into place: SIGTERM,
// SIGHUP and SIGINT remove the temporary files of copies in progress before
// the process ends, and one left by a process that could not clean up
// (SIGKILL, power loss) is removed when its folder is next copied into.
#pragma once

#include <sys/types.h>

#include <string>

#include "FileIo.h"

namespace zev::posix {

// The file a copy in progress writes: an unnamed file in the target's
// folder, or a temporary file created beside the target. The destructor
// removes it unless Commit kept it; so do the end signals.
class CopyTemp {
public:
    CopyTemp() = default;
    ~CopyTemp();
    CopyTemp(const CopyTemp&) = delete;
    CopyTemp& operator=(const CopyTemp&) = delete;

    // Creates a temporary file in `folder`; false with errno set.
    bool Create(const std::string& folder);
    // Creates an unnamed file in `folder` with the permissions `mode`, as
    // far as the umask lets them through; false with errno set.
    // UnnamedRefused tells the errors of a file system without them.
    bool CreateUnnamed(const std::string& folder, mode_t mode);
    static bool UnnamedRefused(int err);
    int fd() const { return fd_.get(); }
    // True when the file is known to have the permissions `mode`.
    bool HasMode(mode_t mode) const { return mode_ == mode; }
    // Keeps it as `target`, then closes it; false with errno set. A
    // temporary file is renamed over the target. An unnamed file is linked
    // to it, which never replaces a file: EEXIST when one came in the way
    // meanwhile, and ENOLINK when this system cannot give an unnamed file a
    // name (no /proc, no privilege); the file is then still to be removed.
    bool Commit(const std::string& target);

private:
    // Leaves the file where it is: no longer removed, its lock released.
    bool Keep();

    UniqueFd fd_;
    int slot_ = -1;                           // its place in the list the signal handler removes
    mode_t mode_ = static_cast<mode_t>(~0u);  // the permissions it was created with, when known
    std::string path_;                        // empty for an unnamed file
};

// Removes the temporary files no living copy holds from `folder`, once per
// folder in this process; true when it removed any.
bool RemoveStaleCopyTemps(const std::string& folder);

}  // namespace zev::posix
