#include "host/CommandLine.h"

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

void HostUseUtf8Console() {}
