// The one header through which the updater's logic and the dialog toolkit reach
// Windows services. On Windows it is the real SDK; elsewhere it is our own
// implementation of exactly the subset we call (src/host/posix).
#pragma once

#ifdef _WIN32
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <objbase.h>
#  include <shellapi.h>
#  include <shlobj.h>
#else
#  include "posix/Win32Types.h"
#  include "posix/Win32Api.h"
#endif
