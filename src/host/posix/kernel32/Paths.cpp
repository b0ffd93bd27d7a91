// Windows paths over the prefix folder. Paths are converted to UTF-8 as a
// whole before they are split, so that a code page 932 trail byte 0x5C is
// never taken for a backslash.
#include "Paths.h"

#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Encoding.h"
#include "FolderListings.h"
#include "PathParse.h"
#include "Win32Api.h"

namespace zev::posix {

namespace {

// The Start-menu Programs folder below a user's profile, as Windows lays it out.
constexpr const char kProgramsBelowProfile[] = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs";

std::string HomeDir()
{
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string UserName()
{
    const char* user = getenv("USER");
    if (!user || !*user || strchr(user, '/') || strchr(user, '\\'))
        return "user";
    return user;
}

std::string CurrentDir()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer))
        return buffer;
    return "/";
}

// mkdir -p; existing folders are fine.
void MakeDirs(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            mkdir(path.substr(0, pos).c_str(), 0777);
    }
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinLinux(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The prefix folder's path, without creating anything.
std::string PrefixPath()
{
    std::string prefix;
    if (const char* env = getenv("ZEVUPDATE_PREFIX"); env && *env)
        prefix = env;
    else
        prefix = JoinLinux(HomeDir(), ".zevupdate");
    if (prefix[0] != '/')
        prefix = JoinLinux(CurrentDir(), prefix);
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    return prefix;
}

// The existing entry of `dir` whose name is `name` to Windows, in any case.
// An exact match wins.
bool FindEntryIgnoringCase(const std::string& dir, const std::string& name, std::string* found)
{
    struct stat st;
    if (lstat(JoinLinux(dir, name).c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    return FindCaseVariant(dir, name, found);
}

// Splits an absolute Linux path into its Windows drive and components.
WindowsLocation LinuxToLocation(const std::string& linuxPath)
{
    auto split = [](std::string_view rest, WindowsLocation* loc) {
        size_t pos = 0;
        while (pos <= rest.size()) {
            size_t end = rest.find('/', pos);
            if (end == std::string_view::npos)
                end = rest.size();
            std::string_view part = rest.substr(pos, end - pos);
            if (!part.empty() && part != ".") {
                if (part == "..") {
                    if (!loc->components.empty())
                        loc->components.pop_back();
                } else {
                    loc->components.emplace_back(part);
                }
            }
            pos = end + 1;
        }
    };
    WindowsLocation loc;
    std::string prefix = PrefixPath();
    std::string candidates[2] = {prefix, prefix};
    if (char* real = realpath(prefix.c_str(), nullptr)) {
        candidates[1] = real;
        free(real);
    }
    for (const std::string& base : candidates) {
        std::string drives = JoinLinux(base, "drive_");
        if (linuxPath.compare(0, drives.size(), drives) != 0 || linuxPath.size() < drives.size() + 1)
            continue;
        char letter = linuxPath[drives.size()];
        if (letter < 'a' || letter > 'z')
            continue;
        if (linuxPath.size() > drives.size() + 1 && linuxPath[drives.size() + 1] != '/')
            continue;
        // As Wine: a drive's folder that does not exist is no drive, and its
        // letter would not map back; such a path stays on Z:.
        struct stat st;
        std::string folder = linuxPath.substr(0, drives.size() + 1);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        loc.drive = letter;
        split(std::string_view(linuxPath).substr(drives.size() + 1), &loc);
        return loc;
    }
    loc.drive = 'z';
    split(linuxPath, &loc);
    return loc;
}

bool IsForbiddenNameChar(unsigned char c, bool wildcardsAllowed)
{
    if (c < 0x20)
        return true;
    switch (c) {
    case '<':
    case '>':
    case '"':
    case '|':
    case ':':
        return true;
    case '*':
    case '?':
        return !wildcardsAllowed;
    default:
        return false;
    }
}

std::string LocationToWindowsUtf8(const WindowsLocation& loc)
{
    std::string path(1, static_cast<char>(loc.drive - 'a' + 'A'));
    path += ":\\";
    for (size_t i = 0; i < loc.components.size(); ++i) {
        if (i)
            path += '\\';
        path += loc.components[i];
    }
    return path;
}

// The prefix last seen ready (drive_c and users made), so that each path on
// a drive does not look for them again. A drive folder found missing later
// drops it (see LocationToLinux).
std::mutex g_readyPrefixMutex;
std::string g_readyPrefix;

}  // namespace

std::string PrefixDir()
{
    std::string prefix = PrefixPath();
    {
        std::lock_guard<std::mutex> lock(g_readyPrefixMutex);
        if (prefix == g_readyPrefix)
            return prefix;
    }
    std::string driveC = JoinLinux(prefix, "drive_c");
    if (!IsDirectory(driveC))
        MakeDirs(driveC);
    // A new prefix gets its user profile with the Start-menu Programs folder,
    // as Windows lays it out. Once the users folder exists it is left alone,
    // so a test can remove the Programs folder and keep it removed.
    std::string users = JoinLinux(driveC, "users");
    if (!IsDirectory(users)) {
        MakeDirs(JoinLinux(JoinLinux(users, UserName()), kProgramsBelowProfile));
    }
    if (IsDirectory(users)) {
        std::lock_guard<std::mutex> lock(g_readyPrefixMutex);
        g_readyPrefix = prefix;
    }
    return prefix;
}

bool WindowsPathToUtf8(const char* cp932, std::string* utf8)
{
    if (!cp932 || !*cp932) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (strlen(cp932) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (!Cp932ToUtf8(cp932, utf8)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

bool ParseWindowsPath(std::string_view utf8, bool wildcardsInLast, WindowsLocation* out)
{
    if (utf8.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (utf8.size() >= 2 && IsPathSeparator(utf8[0]) && IsPathSeparator(utf8[1])) {
        SetLastError(ERROR_BAD_NETPATH);  // \\server\share: no network here
        return false;
    }

    WindowsLocation loc;
    std::string_view rest = utf8;
    const bool hasDrive = utf8.size() >= 2 && utf8[1] == ':' &&
                          ((utf8[0] >= 'A' && utf8[0] <= 'Z') || (utf8[0] >= 'a' && utf8[0] <= 'z'));
    if (hasDrive) {
        loc.drive = static_cast<char>(utf8[0] | 0x20);
        rest = utf8.substr(2);
        // "X:name" is relative to the current directory when that is on X.
        if (rest.empty() || !IsPathSeparator(rest[0])) {
            WindowsLocation current = LinuxToLocation(CurrentDir());
            if (current.drive == loc.drive)
                loc = std::move(current);
        }
    } else if (IsPathSeparator(utf8[0])) {
        loc.drive = LinuxToLocation(CurrentDir()).drive;
    } else {
        loc = LinuxToLocation(CurrentDir());
    }

    // Split and resolve "." and ".." lexically; trailing dots and spaces of a
    // name are dropped, as Windows does.
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = pos;
        while (end < rest.size() && !IsPathSeparator(rest[end]))
            ++end;
        if (end > pos)
            parts.push_back(rest.substr(pos, end - pos));
        pos = end + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".")
            continue;
        if (part == "..") {
            if (!loc.components.empty())
                loc.components.pop_back();
            continue;
        }
        for (unsigned char c : part) {
            if (IsForbiddenNameChar(c, wildcardsInLast && last)) {
                SetLastError(ERROR_INVALID_NAME);
                return false;
            }
        }
        // A search pattern keeps its dots: "*." means names without one.
        if (!(wildcardsInLast && last)) {
            while (!part.empty() && (part.back() == '.' || part.back() == ' '))
                part.remove_suffix(1);
            if (part.empty())
                continue;
        }
        loc.components.emplace_back(part);
    }

    // The full path must fit MAX_PATH, as for the ANSI calls.
    if (Utf8ToCp932(LocationToWindowsUtf8(loc)).size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    *out = std::move(loc);
    return true;
}

namespace {

// Forgets that the prefix was ready and makes it again; false when it was
// not known ready (PrefixDir has just made it, so nothing changes).
bool MadePrefixAgain()
{
    {
        std::lock_guard<std::mutex> lock(g_readyPrefixMutex);
        if (g_readyPrefix.empty())
            return false;
        g_readyPrefix.clear();
    }
    PrefixDir();
    return true;
}

}  // namespace

bool LocationToLinux(const WindowsLocation& location, std::string* linuxPath)
{
    return LocationToLinux(location, linuxPath, nullptr);
}

bool LocationToLinux(const WindowsLocation& location, std::string* linuxPath, PathStatus* status)
{
    PathStatus unused;
    if (!status)
        status = &unused;
    *status = PathStatus();
    std::string path;
    if (location.drive == 'z') {
        path = "/";
    } else {
        path = JoinLinux(PrefixDir(), std::string("drive_") + location.drive);
    }
    // The usual case first: every component exists as written, and an exact
    // match wins, so the path is the one written; or all but the last do,
    // and only the last is looked for ignoring case. One or two lookups
    // instead of one per component.
    const std::vector<std::string>& components = location.components;
    if (!components.empty()) {
        std::string folder = path;
        for (size_t i = 0; i + 1 < components.size(); ++i)
            folder = JoinLinux(folder, components[i]);
        std::string whole = JoinLinux(folder, components.back());
        struct stat st;
        if (lstat(whole.c_str(), &st) == 0) {
            status->kind = PathStatus::kExists;
            status->file = st;
            *linuxPath = std::move(whole);
            return true;
        }
        const bool wholeMissing = errno == ENOENT;
        if (components.size() > 1 ? lstat(folder.c_str(), &st) == 0 : location.drive == 'z' || IsDirectory(folder)) {
            // A folder that is not a link has just been looked at as stat would.
            bool plainFolder = components.size() > 1 && S_ISDIR(st.st_mode);
            if (plainFolder) {
                status->folderKnown = true;
                status->folder = st;
            }
            std::string found;
            if (FindCaseVariant(folder, components.back(), &found, plainFolder ? &st : nullptr)) {
                *linuxPath = JoinLinux(folder, found);
            } else {
                if (wholeMissing && plainFolder)
                    status->kind = PathStatus::kMissing;
                *linuxPath = std::move(whole);
            }
            return true;
        }
    }
    if (location.drive != 'z') {
        // A drive_c removed since the prefix was made is made again, as a
        // new prefix would be.
        if (!IsDirectory(path) && !(location.drive == 'c' && MadePrefixAgain() && IsDirectory(path))) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
    }
    bool exists = true;
    for (const std::string& component : location.components) {
        std::string name = component;
        if (exists) {
            std::string found;
            if (FindEntryIgnoringCase(path, component, &found))
                name = found;
            else
                exists = false;
        }
        path = JoinLinux(path, name);
    }
    *linuxPath = std::move(path);
    return true;
}

bool ToLinuxPath(const char* windowsPath, std::string* linuxPath)
{
    std::string utf8;
    WindowsLocation loc;
    if (!WindowsPathToUtf8(windowsPath, &utf8) || !ParseWindowsPath(utf8, false, &loc))
        return false;
    return LocationToLinux(loc, linuxPath);
}

namespace {

// Only drive-absolute paths are remembered: they mean the same whatever the
// current directory.
std::string MissingNameKey(const char* windowsPath)
{
    if (!windowsPath || !windowsPath[0] || windowsPath[1] != ':' || !IsPathSeparator(windowsPath[2]))
        return std::string();
    return PrefixPath() + '\n' + windowsPath;
}

bool LookUp(const char* windowsPath, std::string* linuxPath, PathStatus* status)
{
    std::string utf8;
    WindowsLocation loc;
    *status = PathStatus();
    if (!WindowsPathToUtf8(windowsPath, &utf8) || !ParseWindowsPath(utf8, false, &loc))
        return false;
    if (!LocationToLinux(loc, linuxPath, status))
        return false;
    RememberMissingName(status->kind == PathStatus::kMissing ? MissingNameKey(windowsPath) : std::string(), *linuxPath,
                        *status);
    return true;
}

}  // namespace

bool ToLinuxPath(const char* windowsPath, std::string* linuxPath, PathStatus* status)
{
    return LookUp(windowsPath, linuxPath, status);
}

bool ToLinuxPathForNewFile(const char* windowsPath, std::string* linuxPath, PathStatus* status)
{
    std::string key = MissingNameKey(windowsPath);
    if (!key.empty() && TakeMissingName(key, linuxPath, status))
        return true;
    return LookUp(windowsPath, linuxPath, status);
}

bool ToLinuxPathAsWritten(const char* windowsPath, std::string* linuxPath)
{
    std::string utf8;
    WindowsLocation loc;
    if (!WindowsPathToUtf8(windowsPath, &utf8) || !ParseWindowsPath(utf8, false, &loc))
        return false;
    *linuxPath = LocationAsWritten(loc);
    return true;
}

std::string LocationAsWritten(const WindowsLocation& location)
{
    std::string path =
        location.drive == 'z' ? std::string("/") : JoinLinux(PrefixDir(), std::string("drive_") + location.drive);
    for (const std::string& component : location.components)
        path = JoinLinux(path, component);
    return path;
}

std::string ToWindowsPath(const std::string& linuxPath)
{
    std::string absolute = linuxPath.empty() || linuxPath[0] != '/' ? JoinLinux(CurrentDir(), linuxPath) : linuxPath;
    // Name by name, so that a backslash inside a Linux name is no separator.
    const WindowsLocation loc = LinuxToLocation(absolute);
    std::string path(1, static_cast<char>(loc.drive - 'a' + 'A'));
    path += ":\\";
    for (size_t i = 0; i < loc.components.size(); ++i) {
        if (i)
            path += '\\';
        path += Utf8NameToCp932(loc.components[i]);
    }
    return path;
}

std::string ProfileDirWindows()
{
    // A user name without an exact form shows with '?', so that the folder
    // below it is never another user's.
    return "C:\\users\\" + Utf8NameToCp932(UserName());
}

std::string ProgramsDirWindows()
{
    std::string below = kProgramsBelowProfile;
    std::replace(below.begin(), below.end(), '/', '\\');
    return ProfileDirWindows() + "\\" + below;
}

}  // namespace zev::posix
