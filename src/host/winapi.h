// The one header through which the updater's logic and the dialog toolkit reach
// Windows services. On Windows it is the real SDK; elsewhere it is our own
// implementation of exactly the subset we call (src/host/posix).
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#else
#include "posix/Win32Types.h"
#include "posix/Win32Api.h"
#endif

#include <cstdio>

// The C runtime's fopen, as a Windows program has it: the path is a Windows
// path in the ANSI code page, and mode "t" reads text mode (CR LF as LF, 0x1A
// ends the file). On Windows that is fopen itself; the Linux host supplies
// the same behaviour over its drive mapping.
#ifdef _WIN32
inline FILE* HostFopen(const char* path, const char* mode)
{
    return fopen(path, mode);
}
#else
FILE* HostFopen(const char* path, const char* mode);
#endif

// The application's icon: on Windows it is in the program's resources; the
// Linux host has no resources, so the application names the icon ids that
// LoadIconA is to know before it loads them.
#ifdef _WIN32
inline void HostRegisterIcon(int)
{}
#else
void HostRegisterIcon(int id);
#endif
