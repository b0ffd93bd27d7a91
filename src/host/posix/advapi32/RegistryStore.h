// The user's registry hive on disk: <prefix>/user.reg (its text and tree in
// HiveText.h). A write replaces the file atomically under an exclusive lock,
// so a crash or a second process never loses other keys.
//
// The file is parsed once per process and kept; each call checks with one
// fstat that no other process has replaced it since (every write is a rename,
// so a new file has a new identity) and parses again only then.
#pragma once

#include "HiveText.h"
#include "Win32Types.h"

#include <functional>
#include <string>

namespace zev::posix {

// The file itself. Results are Win32 error codes: ERROR_SUCCESS,
// ERROR_REGISTRY_CORRUPT for a file that does not parse (said once on stderr,
// with the file and the line, and the file is never written over), and
// ERROR_CANTREAD or ERROR_CANTWRITE for I/O failures. A write that fails is
// said on stderr with the file and the system's error, and leaves the file
// as it was.
std::string HivePath();

// Runs `use` on the current hive. Returns the store's error, or what `use` returns.
using HiveUse = std::function<LONG(const RegKeyNode& root)>;
LONG ReadHive(const HiveUse& use);

// Applies `change` to the current hive under the exclusive lock and, when it
// returns ERROR_SUCCESS and sets `*changed`, writes the result before
// returning. Returns the change's own error, or a store error; when the
// write fails, this process no longer sees the change either.
using HiveChange = std::function<LONG(RegKeyNode& root, bool* changed)>;
LONG UpdateHive(const HiveChange& change);

// Holds the hive in this process alone, parsed from REGEDIT4 `text`, until
// UseHiveFile: meanwhile no file is read, locked or written, and a change
// lasts until the next call of either. For the fuzz targets, which would otherwise go
// through the disk for every input. A text that does not parse is an empty
// hive whose every call returns ERROR_REGISTRY_CORRUPT, as a broken file.
void UseHiveInMemory(const std::string& text);
// Back to <prefix>/user.reg, read again on the next call.
void UseHiveFile();

}  // namespace zev::posix
