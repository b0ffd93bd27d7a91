// The updater's folder in the fuzz prefix: C:\Updater\ with files\app.exe in
// it, the program's own path pointing there, an application object, and a
// registry in which one target (Software\Fuzz\Installed) is installed. A
// target that reads only the script can have it and the registry in memory
// instead, so that no input goes through the disk.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zevfuzz {

// Made on the first call; the Linux path of C:\Updater.
const std::string& UpdaterFolder();
// Writes the input as C:\Updater\UPDATE.
void WriteScript(std::string_view script);
// Puts back the registry with just the installed target (a run of the
// reader may have added keys).
void ResetRegistry();

// The registry with just the installed target, held in memory from now on
// (user.reg is neither read nor written); called again, it is put back.
void ResetRegistryInMemory();
// The input as the C runtime's text mode reads a file of these bytes
// (HostFopen "rt"), straight from memory; `script` outlives the stream,
// which the caller closes.
FILE* OpenScriptInMemory(std::string_view script);

}  // namespace zevfuzz
