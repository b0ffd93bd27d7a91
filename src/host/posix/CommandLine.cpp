#include "host/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

std::string HostSystemPathUtf8(const char* argument)
{
    std::string path = argument;
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == NULL)
            return path;
        path = std::string(cwd.data()) + "/" + path;
    }
    // "." and ".." and empty names, resolved as text.
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& name : names)
        out += "/" + name;
    return out.empty() ? "/" : out;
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
