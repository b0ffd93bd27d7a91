// The listings by which names are found ignoring case: of each folder, its
// names by their lower-case form, kept while the folder is unchanged, so
// that looking up a name that is not there as written (every new file of a
// copy) does not read the whole folder each time. And the last lookup that
// found its name missing, for the copy that follows it.
//
// A folder's times change with each entry made or removed; another
// process's changes show in them. The changes this process makes can fall
// within one tick of the clock, so every call that adds or removes a name
// tells the listings, through the two calls at the end.
#pragma once

#include <sys/stat.h>

#include <string>

#include "Paths.h"

namespace zev::posix {

// The existing entry of the folder `dir` whose name equals `name` ignoring
// ASCII case, once the name as written is known not to be there. Among case
// variants the smallest name, so that the choice does not depend on the
// folder's order. `dirStatus` is the folder's status when the caller has
// just taken it.
bool FindCaseVariant(const std::string& dir, const std::string& name, std::string* found,
                     const struct stat* dirStatus = nullptr);

// The last lookup of a Windows path that found its name missing from an
// existing folder, under `key` (prefix and path; empty: none to remember).
// Taken once, within a short time, and dropped by any change this process
// makes to a folder.
void RememberMissingName(const std::string& key, const std::string& linuxPath, const PathStatus& status);
bool TakeMissingName(const std::string& key, std::string* linuxPath, PathStatus* status);

// What a call of this process that changes a folder tells the listings:
// NoteEntryAdded after adding `name` to `folder`, whose status just before
// was `folderBefore` (a copy, many per folder), or ForgetFolderListings
// (anything else).
void NoteEntryAdded(const std::string& folder, const std::string& name, const struct stat& folderBefore);
void ForgetFolderListings();

// How many times a folder has been read whole so far.
size_t FolderReadsForTest();

}  // namespace zev::posix
