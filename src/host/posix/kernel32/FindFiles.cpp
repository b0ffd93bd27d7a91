// FindFirstFileA, FindNextFileA, FindClose. A search takes its folder's
// names at the start, from the folder's listing (FolderListings.h): "." and
// ".." first (not in a drive's root), then the matching names in the order
// of an NTFS folder. A name without wildcards takes only the names that are
// it to Windows, without going through the others.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Encoding.h"
#include "Faults.h"
#include "FileCommon.h"
#include "FileIo.h"
#include "FolderListings.h"
#include "PathParse.h"
#include "Win32Api.h"
#include "WildcardMatch.h"
#include "host/FoundName.h"
#include "names/WindowsNames.h"

using namespace zev::posix;

namespace {

// What a search found of one entry: the fields of its WIN32_FIND_DATAA
// that are not zero, kept small because a search of a folder of 100,000
// files holds them all until it is closed.
struct FoundEntry {
    DWORD attributes = 0;
    FILETIME created = {}, accessed = {}, written = {};
    DWORD sizeHigh = 0, sizeLow = 0;
    std::string name;  // code page 932
};

struct FindSearch {
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

void FillFindData(const FoundEntry& entry, WIN32_FIND_DATAA* data)
{
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.created;
    data->ftLastAccessTime = entry.accessed;
    data->ftLastWriteTime = entry.written;
    data->nFileSizeHigh = entry.sizeHigh;
    data->nFileSizeLow = entry.sizeLow;
    memcpy(data->cFileName, entry.name.c_str(), entry.name.size() + 1);
}

std::mutex& SearchesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<HANDLE, std::unique_ptr<FindSearch>>& Searches()
{
    static std::unordered_map<HANDLE, std::unique_ptr<FindSearch>> searches;
    return searches;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// A pattern that can match only names that are it to Windows: no wildcard,
// and no trailing dot or space, which the DOS rules of a pattern read apart.
bool IsExactPattern(std::string_view pattern)
{
    return pattern.find_first_of("*?") == std::string_view::npos && pattern.back() != '.' && pattern.back() != ' ';
}

// The entry for `name` in the folder open as `dirFd`, or false when it is
// gone. Looked at relative to the folder, so that a search of many files
// does not walk the folder's whole path for each; `dirFd` may be AT_FDCWD
// with `at` the entry's whole path.
bool MakeEntry(int dirFd, const std::string& at, const std::string& name, FoundEntry* entry)
{
    // A character without a code page 932 form of its own (and a
    // backslash) shows as '?', as the matcher counts it: a name that matched
    // is shown whole, and the calls made on the name so shown fail instead
    // of reaching another file.
    std::string cp932 = Utf8NameToCp932(name);
    zev::host::FitFoundName(&cp932, MAX_PATH);
    struct stat st;
    if (fstatat(dirFd, at.c_str(), &st, 0) != 0 && fstatat(dirFd, at.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *entry = FoundEntry();
    entry->attributes = AttributesFromStat(st);
    entry->created = ToFileTime(st.st_ctim);
    entry->accessed = ToFileTime(st.st_atim);
    entry->written = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        entry->sizeHigh = static_cast<DWORD>(size >> 32);
        entry->sizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    entry->name = std::move(cp932);
    return true;
}

// Hands over a search's first entry and keeps the search for the next ones.
HANDLE StartSearch(std::unique_ptr<FindSearch> search, WIN32_FIND_DATAA* data)
{
    FillFindData(search->entries[0], data);
    search->next = 1;
    HANDLE handle = search.get();
    std::lock_guard<std::mutex> lock(SearchesMutex());
    Searches().emplace(handle, std::move(search));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    uint32_t fault;
    if (TakeFault("FindFirstFileA", &fault))
        return Fail(fault);
    std::string utf8;
    if (!WindowsPathToUtf8(lpFileName, &utf8))
        return INVALID_HANDLE_VALUE;
    // A pattern that ends in a separator names no file.
    if (IsPathSeparator(utf8.back()))
        return Fail(ERROR_FILE_NOT_FOUND);
    WindowsLocation location;
    if (!ParseWindowsPath(utf8, true, &location))
        return INVALID_HANDLE_VALUE;
    if (location.components.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    const std::string pattern = location.components.back();
    const bool exact = IsExactPattern(pattern);
    auto search = std::make_unique<FindSearch>();
    FoundEntry entry;
    // A name without wildcards that exists as written is that file, found
    // with one look as a path is; only a name missing as written is looked
    // for among its folder's names, in every case.
    if (exact && MakeEntry(AT_FDCWD, LocationAsWritten(location), pattern, &entry)) {
        search->entries.push_back(std::move(entry));
        return StartSearch(std::move(search), lpFindFileData);
    }
    location.components.pop_back();
    const bool driveRoot = location.components.empty();

    std::string dir;
    PathStatus seen;
    if (!LocationToLinux(location, &dir, &seen))
        return INVALID_HANDLE_VALUE;
    // The lookup has looked at the folder itself when it is no link.
    struct stat st;
    if (seen.kind == PathStatus::kExists && S_ISDIR(seen.file.st_mode))
        st = seen.file;
    else if (stat(dir.c_str(), &st) != 0)
        return Fail(ERROR_PATH_NOT_FOUND);
    // A file where the folder should be: Windows opens the folder as one and
    // gets "not a directory".
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    std::vector<std::string> names;
    const auto matches = [&](const std::string& name) { return MatchesWildcard(pattern, name); };
    if (!(exact ? ListNamesLike(dir, st, pattern, &names) : ListFolderNames(dir, st, matches, &names)))
        return Fail(Win32ErrorFromErrno(errno, dir));
    if (exact)
        names.erase(std::remove_if(names.begin(), names.end(), std::not_fn(matches)), names.end());
    zev::names::SortInNameOrder(&names);

    search->entries.reserve(names.size() + (driveRoot ? 0 : 2));
    if (exact) {
        // Usually one name: looked at by its path, without opening the folder.
        for (const std::string& name : names) {
            if (MakeEntry(AT_FDCWD, dir + "/" + name, name, &entry))
                search->entries.push_back(std::move(entry));
        }
    } else {
        UniqueFd dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dirFd.valid())
            return Fail(Win32ErrorFromErrno(errno, dir));
        if (!driveRoot) {
            for (const std::string dots : {".", ".."}) {
                if (MatchesWildcard(pattern, dots) && MakeEntry(dirFd.get(), dots, dots, &entry)) {
                    entry.name = dots;
                    search->entries.push_back(std::move(entry));
                }
            }
        }
        for (std::string& name : names) {
            if (MakeEntry(dirFd.get(), name, name, &entry))
                search->entries.push_back(std::move(entry));
            std::string().swap(name);  // the list of names goes as the entries come
        }
    }
    if (search->entries.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    return StartSearch(std::move(search), lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    uint32_t fault;
    if (TakeFault("FindNextFileA", &fault)) {
        SetLastError(fault);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(SearchesMutex());
    auto it = Searches().find(hFindFile);
    if (it == Searches().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FindSearch& search = *it->second;
    if (search.next >= search.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillFindData(search.entries[search.next++], lpFindFileData);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile)
{
    uint32_t fault;
    if (TakeFault("FindClose", &fault)) {
        SetLastError(fault);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(SearchesMutex());
    if (Searches().erase(hFindFile) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
