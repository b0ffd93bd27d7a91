// A shell link's code page 932 face: IShellLinkA over the system's
// IShellLinkW, so that a link's paths and texts are read as code page 932
// whatever the system's code page.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace zev::win32 {

// Takes references of its own to `wide` and its IPersistFile, which the
// link offers as its own; null when out of memory or without one.
IShellLinkA* NewCp932ShellLink(IShellLinkW* wide);

}  // namespace zev::win32
