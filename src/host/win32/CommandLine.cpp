/*
 * Gives the host its Windows versions of path, file and console helpers. Path helpers fall back to
 * the text they have when a system call fails, while HostNewTempFile returns an empty string.
 * Arguments are read in the system's ANSI code page.
 */
#include "host/CommandLine.h"

#include <windows.h>

std::string HostArgumentText(const char* argument)
{
    return argument;
}

std::string HostFullPath(const char* argument)
{
    char full[MAX_PATH * 4] = {0};
    DWORD n = GetFullPathNameA(argument, sizeof full, full, NULL);
    // On a short buffer the call returns the size needed, so both cases fall back to the argument
    // as given.
    if (n == 0 || n >= sizeof full)
        return argument;
    return full;
}

std::string HostSystemPathUtf8(const char* argument)
{
    std::string full = HostFullPath(argument);
    // Length -1 counts the terminator too: "C:\" gives 4.
    int n = MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, NULL, 0);
    if (n <= 0)
        return full;
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, &wide[0], n);
    int u = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    if (u <= 0)
        return full;
    std::string utf8(u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], u, NULL, NULL);
    utf8.resize(u - 1);  // without the terminator
    return utf8;
}

bool HostIsPlainFile(const std::string& windowsPath)
{
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Devices such as NUL can be opened as well, but are not of disk type.
    bool plain = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return plain;
}

void HostUseUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool HostStdoutIsColourTerminal()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode))
        return false;  // a file or a pipe
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::string HostNewTempFile()
{
    char dir[MAX_PATH + 1] = {0};
    char path[MAX_PATH + 1] = {0};
    DWORD n = GetTempPathA(sizeof dir, dir);
    // With 0 as the unique number the call also creates the empty file, which is left for the
    // caller to delete.
    if (n == 0 || n >= sizeof dir || GetTempFileNameA(dir, "zev", 0, path) == 0)
        return "";
    return path;
}
