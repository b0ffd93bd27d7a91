// The updater's folder in the fuzz prefix: C:\Updater\ with files\app.exe in
// it, the program's own path pointing there, an application object, and a
// registry in which one target (Software\Fuzz\Installed) is installed.
#pragma once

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

}  // namespace zevfuzz
