#include "host/CommandLine.h"

#include <sys/stat.h>

#include "Encoding.h"
#include "Paths.h"

std::string HostArgumentText(const char* argument)
{
    return zev::posix::Utf8ToCp932(argument);
}

std::string HostFullPath(const char* argument)
{
    // Linux paths map to their Windows form: under a drive of the prefix that
    // drive, anything else Z:\.
    return zev::posix::ToWindowsPath(argument);
}

bool HostIsPlainFile(const std::string& windowsPath)
{
    std::string linuxPath;
    struct stat st;
    return zev::posix::ToLinuxPath(windowsPath.c_str(), &linuxPath) && stat(linuxPath.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

void HostUseUtf8Console()
{}
