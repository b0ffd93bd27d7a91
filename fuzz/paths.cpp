// Windows paths to Linux paths over the prefix. The input is a path in code
// page 932 (up to a NUL). When it maps:
// - the Linux path is absolute and clean (no empty, "." or ".." component);
// - a path on drive X other than Z: stays inside <prefix>/drive_x, whatever
//   its ".." components, and a path without a drive stays on the current
//   directory's drive C:;
// - mapping the Windows form of the result again gives the same Linux path;
// - an existing folder is found whatever the case of its spelling.
// The same holds for search patterns (wildcards allowed in the last name).
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/posix/kernel32/Encoding.h"
#include "host/posix/kernel32/PathParse.h"
#include "host/posix/kernel32/Paths.h"
#include "support/FuzzPrefix.h"

namespace {

struct Fixture {
    Fixture()
    {
        prefix = zevfuzz::Prefix();
        zev::posix::PrefixDir();
        std::filesystem::create_directories(prefix + "/drive_c/Apps/PhotoTool");
        std::filesystem::create_directories(prefix + "/drive_c/Work");
        std::filesystem::create_directories(prefix + "/drive_d/Data");
        work = prefix + "/drive_c/Work";
        char* cwd = getcwd(nullptr, 0);
        home = cwd ? cwd : "/";
        free(cwd);
    }
    std::string prefix;
    std::string work;
    std::string home;
};

// Relative paths are taken from the current directory, C:\Work, while one
// input runs; libFuzzer's own relative paths need the old one back.
class InWorkFolder {
public:
    explicit InWorkFolder(const Fixture& fixture) : fixture_(fixture)
    {
        if (chdir(fixture.work.c_str()) != 0)
            zevfuzz::Fail("cannot enter C:\\Work");
    }
    ~InWorkFolder()
    {
        if (chdir(fixture_.home.c_str()) != 0)
            zevfuzz::Fail("cannot go back to the first folder");
    }

private:
    const Fixture& fixture_;
};

bool StartsWithFolder(const std::string& path, const std::string& folder)
{
    return path == folder || (path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

void CheckClean(const std::string& linux, const std::string& input)
{
    zevfuzz::Check(!linux.empty() && linux[0] == '/', "not absolute", input + " -> " + linux);
    zevfuzz::Check(linux.find("//") == std::string::npos, "an empty component", input + " -> " + linux);
    std::string tail = linux + "/";
    zevfuzz::Check(tail.find("/./") == std::string::npos && tail.find("/../") == std::string::npos,
                   "a . or .. component", input + " -> " + linux);
}

// The folder the path must stay in, or empty for Z: (the Linux root).
std::string Confinement(const std::string& input, const std::string& prefix)
{
    char letter = 'c';
    if (input.size() >= 2 && input[1] == ':' && std::isalpha(static_cast<unsigned char>(input[0])))
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(input[0])));
    if (letter == 'z')
        return "";
    return prefix + "/drive_" + letter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    InWorkFolder inWork(fixture);
    std::string input;
    for (size_t i = 0; i < size && data[i] != 0; i++)
        input.push_back(static_cast<char>(data[i]));

    std::string linux;
    if (zev::posix::ToLinuxPath(input.c_str(), &linux)) {
        CheckClean(linux, input);
        std::string folder = Confinement(input, fixture.prefix);
        zevfuzz::Check(folder.empty() || StartsWithFolder(linux, folder), "the path left its drive",
                       input + " -> " + linux);
        if (StartsWithFolder(linux, fixture.prefix + "/drive_c/apps") ||
            StartsWithFolder(linux, fixture.prefix + "/drive_c/APPS"))
            zevfuzz::Fail("an existing folder was not found by its other spelling", input + " -> " + linux);

        std::string windows = zev::posix::ToWindowsPath(linux);
        std::string again;
        zevfuzz::Check(zev::posix::ToLinuxPath(windows.c_str(), &again), "the Windows form does not map back",
                       input + " -> " + linux + " -> " + windows);
        zevfuzz::Check(again == linux, "the Windows form maps elsewhere", input + " -> " + linux + " -> " + again);
    }

    // As a search pattern: wildcards in the last name.
    std::string utf8;
    zev::posix::WindowsLocation location;
    if (zev::posix::WindowsPathToUtf8(input.c_str(), &utf8) && zev::posix::ParseWindowsPath(utf8, true, &location)) {
        for (const std::string& component : location.components) {
            zevfuzz::Check(!component.empty() && component != "." && component != ".." &&
                               component.find_first_of("\\/") == std::string::npos,
                           "a bad component in a pattern", input);
        }
        std::string patternLinux;
        if (zev::posix::LocationToLinux(location, &patternLinux)) {
            CheckClean(patternLinux, input);
            std::string folder = Confinement(input, fixture.prefix);
            zevfuzz::Check(folder.empty() || StartsWithFolder(patternLinux, folder), "a pattern left its drive",
                           input + " -> " + patternLinux);
        }
    }
    return 0;
}
