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
    if (n == 0 || n >= sizeof full)
        return argument;
    return full;
}

bool HostIsPlainFile(const std::string& windowsPath)
{
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool plain = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return plain;
}

void HostUseUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
}
