// The listings by which names are found as Windows finds them, ignoring
// case: of each folder, its names by their case key (names/WindowsNames.h),
// read once and then kept current by a watch on the folder (FolderWatch.h),
// so that looking up a name that is not there as written (every new file of
// a copy) or searching the folder again does not read it whole each time.
//
// Before a listing is used, every change queued for the watched folders is
// applied: a change this process or another one finished before the call
// is always seen. A folder that cannot be watched is read whole each time it
// is needed: its times, the only other sign of a change, come from a coarse
// clock.
//
// A listing belongs to the folder itself (device and inode), whatever the
// path it was reached by: callers pass the folder's status as they took it.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "Paths.h"

namespace zev::posix {

// The existing entry of the folder `dir` whose name is `name` to Windows,
// once the name as written is known not to be there. Among case variants
// the first in a folder's order, so that the choice does not depend on how
// the folder lists them. `dirStatus` is the folder's status when the caller
// has just taken it.
bool FindCaseVariant(const std::string& dir, const std::string& name, std::string* found,
                     const struct stat* dirStatus = nullptr);

// The names of `dir` (status `dirStatus`): those `wanted` takes, or those
// that are `name` to Windows. False with errno set when the folder cannot be
// read.
bool ListFolderNames(const std::string& dir, const struct stat& dirStatus,
                     const std::function<bool(const std::string& name)>& wanted, std::vector<std::string>* names);
bool ListNamesLike(const std::string& dir, const struct stat& dirStatus, const std::string& name,
                   std::vector<std::string>* names);

// The last lookup of a Windows path that found its name missing from an
// existing watched folder, under `key` (prefix and path; empty: none to
// remember). Taken once, and only while no change to that folder has been
// seen since. Whoever takes it makes the name with a call that fails when the
// name exists as written, and then looks for a case twin made meanwhile
// (FindCaseTwin).
void RememberMissingName(const std::string& key, const std::string& linuxPath, const PathStatus& status);
bool TakeMissingName(const std::string& key, std::string* linuxPath, PathStatus* status);

// After this process made `name` in `folder` (status `folderStatus`): another
// name in the folder that is the same to Windows, made by someone else before
// ours (the first in a folder's order when there are several).
bool FindCaseTwin(const std::string& folder, const struct stat& folderStatus, const std::string& name,
                  std::string* twin);

// What a call of this process that changes a folder says after the change:
// the name last found missing is looked up again.
void ForgetFolderListings();

// How many times a folder has been read whole so far.
size_t FolderReadsForTest();

}  // namespace zev::posix
