// The shell's special folders: the task allocator and the Start-menu Programs
// folder as an item ID list. Our ID lists hold one item, the folder's Windows
// path, and are allocated with the task allocator as the shell's are.
//
// Item layout: cb (2 bytes), a kind byte, the path in code page 932 with its
// NUL, then the list's terminating zero cb.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Faults.h"
#include "Paths.h"
#include "ShellLink.h"
#include "Win32Api.h"

namespace {

const BYTE kPathItem = 0x5A;

// The path an ID list holds, or false for one that is not ours.
bool PathOfIdList(PCIDLIST_ABSOLUTE pidl, std::string* path)
{
    if (pidl == nullptr)
        return false;
    const BYTE* item = reinterpret_cast<const BYTE*>(pidl);
    WORD cb;
    std::memcpy(&cb, item, sizeof cb);
    // At least the kind byte, one character and the NUL.
    if (cb < sizeof cb + 3 || cb > sizeof cb + 1 + MAX_PATH || item[2] != kPathItem)
        return false;
    const char* text = reinterpret_cast<const char*>(item + 3);
    size_t length = cb - 4;
    if (text[length] != '\0' || std::memchr(text, '\0', length) != nullptr)
        return false;
    WORD next;
    std::memcpy(&next, item + cb, sizeof next);
    if (next != 0)
        return false;
    path->assign(text, length);
    return true;
}

}  // namespace

HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc)
{
    if (ppMalloc == nullptr)
        return E_INVALIDARG;
    *ppMalloc = nullptr;
    uint32_t fault;
    if (zev::posix::TakeFault("SHGetMalloc", &fault))
        return static_cast<HRESULT>(fault);
    *ppMalloc = zev::posix::TaskAllocator();
    (*ppMalloc)->AddRef();
    return S_OK;
}

HRESULT WINAPI SHGetSpecialFolderLocation(HWND /*hwnd*/, int csidl, PIDLIST_ABSOLUTE* ppidl)
{
    if (ppidl == nullptr)
        return E_INVALIDARG;
    *ppidl = nullptr;
    uint32_t fault;
    if (zev::posix::TakeFault("SHGetSpecialFolderLocation", &fault))
        return static_cast<HRESULT>(fault);
    if (csidl != CSIDL_PROGRAMS)
        return E_INVALIDARG;

    // A missing folder is an error rather than a cue to make one: a link must
    // not land anywhere but in the real Start menu.
    std::string path = zev::posix::ProgramsDirWindows();
    if (path.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::string linuxPath;
    struct stat st;
    if (!zev::posix::ToLinuxPath(path.c_str(), &linuxPath) || stat(linuxPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

    const size_t cb = sizeof(WORD) + 1 + path.size() + 1;
    BYTE* item = static_cast<BYTE*>(zev::posix::TaskAllocator()->Alloc(cb + sizeof(WORD)));
    if (item == nullptr)
        return E_OUTOFMEMORY;
    const WORD itemSize = static_cast<WORD>(cb);
    const WORD terminator = 0;
    std::memcpy(item, &itemSize, sizeof itemSize);
    item[2] = kPathItem;
    std::memcpy(item + 3, path.c_str(), path.size() + 1);
    std::memcpy(item + cb, &terminator, sizeof terminator);
    *ppidl = reinterpret_cast<PIDLIST_ABSOLUTE>(item);
    return S_OK;
}

BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    pszPath[0] = '\0';
    uint32_t fault;
    if (zev::posix::TakeFault("SHGetPathFromIDListA", &fault))
        return FALSE;
    std::string path;
    if (!PathOfIdList(pidl, &path) || path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}
