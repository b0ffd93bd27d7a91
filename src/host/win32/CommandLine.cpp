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

void HostUseUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
}
