// The file calls and the program's own path over the wide calls.
#include "Cp932Api.h"
#include "Cp932Text.h"

#include <cstring>
#include <cwchar>
#include <vector>

using zev::win32::WideArg;
using zev::win32::WideToCp932;

namespace {

// The longest path the wide calls hand back without the \\?\ form, and more.
const DWORD kLongestPath = 32768;

}  // namespace

BOOL WINAPI Cp932CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists)
{
    WideArg from(existing), to(newName);
    return from.ok() && to.ok() && CopyFileW(from.get(), to.get(), failIfExists);
}

BOOL WINAPI Cp932CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
    WideArg wide(path);
    return wide.ok() && CreateDirectoryW(wide.get(), security);
}

HANDLE WINAPI Cp932CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile)
{
    WideArg wide(path);
    if (!wide.ok())
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.get(), access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI Cp932DeleteFileA(LPCSTR path)
{
    WideArg wide(path);
    return wide.ok() && DeleteFileW(wide.get());
}

HANDLE WINAPI Cp932FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found)
{
    WideArg wide(pattern);
    if (!wide.ok())
        return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wide.get(), &entry);
    if (search != INVALID_HANDLE_VALUE)
        zev::win32::ToFindDataA(entry, found);
    return search;
}

BOOL WINAPI Cp932FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA found)
{
    WIN32_FIND_DATAW entry;
    if (!FindNextFileW(search, &entry))
        return FALSE;
    zev::win32::ToFindDataA(entry, found);
    return TRUE;
}

DWORD WINAPI Cp932GetFileAttributesA(LPCSTR path)
{
    WideArg wide(path);
    return wide.ok() ? GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI Cp932SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    WideArg wide(path);
    return wide.ok() && SetFileAttributesW(wide.get(), attributes);
}

BOOL WINAPI Cp932RemoveDirectoryA(LPCSTR path)
{
    WideArg wide(path);
    return wide.ok() && RemoveDirectoryW(wide.get());
}

// A path without an exact form comes back with '?' (so that nothing found
// below it is acted on), never empty: an empty folder would be the current one.
DWORD WINAPI Cp932GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size)
{
    std::vector<wchar_t> wide(kLongestPath);
    DWORD units = GetModuleFileNameW(module, wide.data(), kLongestPath);
    if (units == 0 || units >= kLongestPath)
        return 0;
    std::string text;
    WideToCp932(wide.data(), units, &text);
    if (text.size() < size) {
        std::memcpy(path, text.c_str(), text.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    // Too small: cut and still terminated, as from Windows Vista on.
    if (size > 0) {
        std::memcpy(path, text.data(), size - 1);
        path[size - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

FILE* Cp932Fopen(const char* path, const char* mode)
{
    WideArg widePath(path), wideMode(mode);
    if (!widePath.ok() || !wideMode.ok() || path == NULL || mode == NULL)
        return NULL;
    return _wfopen(widePath.get(), wideMode.get());
}
