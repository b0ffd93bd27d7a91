#include "host/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Encoding.h"
#include "FileIo.h"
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

bool HostStdoutIsColourTerminal()
{
    const char* term = getenv("TERM");
    return isatty(1) && !(term != NULL && strcmp(term, "dumb") == 0);
}

std::string HostNewTempFile()
{
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir != NULL && *dir ? dir : "/tmp") + "/zevcheck-XXXXXX";
    zev::posix::UniqueFd fd(mkstemp(&path[0]));  // made here, closed at once: the caller writes it
    if (!fd.valid())
        return "";
    return zev::posix::ToWindowsPath(path.c_str());
}
