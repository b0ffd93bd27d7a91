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

// The ANSI calls that carry text go through the wide calls with code page
// 932 named explicitly (win32/Cp932Api.h): what the program does never
// depends on the system's code page, and a name the system hands over is
// exact or refused, never a best-fit look-alike. One table, every such call.
#include "win32/Cp932Api.h"
#define CopyFileA Cp932CopyFileA
#define CreateDirectoryA Cp932CreateDirectoryA
#define CreateFileA Cp932CreateFileA
#define DeleteFileA Cp932DeleteFileA
#define FindFirstFileA Cp932FindFirstFileA
#define FindNextFileA Cp932FindNextFileA
#define GetFileAttributesA Cp932GetFileAttributesA
#define SetFileAttributesA Cp932SetFileAttributesA
#define RemoveDirectoryA Cp932RemoveDirectoryA
#define GetModuleFileNameA Cp932GetModuleFileNameA
#define GetACP Cp932GetACP
#define MultiByteToWideChar Cp932MultiByteToWideChar
#define WideCharToMultiByte Cp932WideCharToMultiByte
#define RegCreateKeyExA Cp932RegCreateKeyExA
#define RegOpenKeyExA Cp932RegOpenKeyExA
#define RegQueryValueExA Cp932RegQueryValueExA
#define RegSetValueExA Cp932RegSetValueExA
#define RegDeleteKeyA Cp932RegDeleteKeyA
#define RegDeleteValueA Cp932RegDeleteValueA
#define SHGetPathFromIDListA Cp932SHGetPathFromIDListA
#define ShellExecuteA Cp932ShellExecuteA
#define CoCreateInstance Cp932CoCreateInstance
#define CreateDialogParamA Cp932CreateDialogParamA
#define SetDlgItemTextA Cp932SetDlgItemTextA
#define SetWindowTextA Cp932SetWindowTextA
#define GetDlgItemTextA Cp932GetDlgItemTextA
#define GetWindowTextA Cp932GetWindowTextA
#define GetWindowTextLengthA Cp932GetWindowTextLengthA
#define SendMessageA Cp932SendMessageA
#else
#include "posix/Win32Types.h"
#include "posix/Win32Api.h"
#endif

#include <cstdio>

// The C runtime's fopen, as a Windows program has it: the path is a Windows
// path in code page 932, and mode "t" reads text mode (CR LF as LF, 0x1A
// ends the file). On Windows that is fopen itself; the Linux host supplies
// the same behaviour over its drive mapping.
#ifdef _WIN32
inline FILE* HostFopen(const char* path, const char* mode)
{
    return Cp932Fopen(path, mode);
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
