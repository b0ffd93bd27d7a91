// The ANSI Windows calls that carry text, as the logic, the toolkit and the
// tools use them, over the wide calls: text handed to the system is read as
// code page 932, and text the system hands back is code page 932 exactly or
// refused (Cp932Text.h). host/winapi.h maps each ANSI name to its function
// here, in one table, so that callers keep the ANSI calls they know.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

// Files and the program's own path. A found name without an exact form
// shows with '?', so the calls made on it fail.
BOOL WINAPI Cp932CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);
BOOL WINAPI Cp932CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
HANDLE WINAPI Cp932CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI Cp932DeleteFileA(LPCSTR path);
HANDLE WINAPI Cp932FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found);
BOOL WINAPI Cp932FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA found);
DWORD WINAPI Cp932GetFileAttributesA(LPCSTR path);
BOOL WINAPI Cp932SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL WINAPI Cp932RemoveDirectoryA(LPCSTR path);
DWORD WINAPI Cp932GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
FILE* Cp932Fopen(const char* path, const char* mode);

// Code pages: the program's ANSI code page is 932 wherever it runs.
UINT WINAPI Cp932GetACP();
int WINAPI Cp932MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int bytes, LPWSTR wide, int units);
int WINAPI Cp932WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int units, LPSTR text, int bytes,
                                    LPCCH defaultChar, LPBOOL usedDefaultChar);

// The registry. A string value without an exact form is not read:
// ERROR_NO_UNICODE_TRANSLATION.
LONG WINAPI Cp932RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                                 LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG WINAPI Cp932RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG WINAPI Cp932RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG WINAPI Cp932RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG WINAPI Cp932RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG WINAPI Cp932RegDeleteValueA(HKEY key, LPCSTR name);

// The shell. A folder without an exact form is no folder (FALSE); a shell
// link asked for as IShellLinkA is the system's IShellLinkW behind a
// code page 932 face.
BOOL WINAPI Cp932SHGetPathFromIDListA(PCIDLIST_ABSOLUTE items, LPSTR path);
HINSTANCE WINAPI Cp932ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show);
HRESULT WINAPI Cp932CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId,
                                     LPVOID* object);

// Windows: dialogs are made as Unicode windows, so that their controls keep
// every character whatever the system's code page; their texts go in and
// out as code page 932.
HWND WINAPI Cp932CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                                    LPARAM initParam);
BOOL WINAPI Cp932SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
BOOL WINAPI Cp932SetWindowTextA(HWND window, LPCSTR text);
UINT WINAPI Cp932GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
int WINAPI Cp932GetWindowTextA(HWND window, LPSTR text, int size);
int WINAPI Cp932GetWindowTextLengthA(HWND window);
LRESULT WINAPI Cp932SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
