// The shell's link object: IShellLinkA to describe the link, IPersistFile to
// write it as a .LNK file. Texts are held as the caller gave them (code page
// 932) and converted when the file is written.
#include "ShellLink.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Encoding.h"
#include "FailedCalls.h"
#include "Faults.h"
#include "FileCommon.h"
#include "FileIo.h"
#include "FolderListings.h"
#include "LnkWriter.h"
#include "Paths.h"
#include "Win32Api.h"

namespace zev::posix {

namespace {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Copies `text` into a caller's buffer of `cch` bytes, cut so that no
// double-byte character is split, always NUL-terminated.
HRESULT CopyOut(const std::string& text, LPSTR buffer, int cch)
{
    if (buffer == nullptr || cch <= 0)
        return E_INVALIDARG;
    size_t room = static_cast<size_t>(cch) - 1;
    size_t n = 0;
    while (n < text.size()) {
        size_t step = IsLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
        if (n + step > room)
            break;
        n += step;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return S_OK;
}

HRESULT FromLastError(DWORD fallback)
{
    DWORD error = GetLastError();
    return HRESULT_FROM_WIN32(error != 0 ? error : fallback);
}

HRESULT FromErrno(int err, const std::string& linuxPath)
{
    return HRESULT_FROM_WIN32(Win32ErrorFromErrno(err, linuxPath));
}

// The file's creation time where the file system keeps one, else the time
// of its last status change.
timespec BirthTime(const std::string& linuxPath, const struct stat& st)
{
    struct statx sx;
    if (statx(AT_FDCWD, linuxPath.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        timespec t;
        t.tv_sec = sx.stx_btime.tv_sec;
        t.tv_nsec = sx.stx_btime.tv_nsec;
        return t;
    }
    return st.st_ctim;
}

bool IsDriveAbsolute(const std::string& path)
{
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// Writes `bytes` to `linuxPath` through a temporary file in the same folder,
// so that the link is either the old one or the whole new one.
HRESULT ReplaceFile(const std::string& linuxPath, const std::string& bytes)
{
    ReplaceOptions options;
    options.tempName = ".lnk-XXXXXX";
    options.mode = 0644;
    ReplaceFailure failure;
    if (!ReplaceFileWhole(linuxPath, bytes, options, &failure))
        return FromErrno(failure.error, linuxPath);
    ForgetFolderListings();
    return S_OK;
}

class ShellLink final : public IShellLinkA, public IPersistFile {
public:
    // ---- IUnknown
    // Tests can make the query fail on either interface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        uint32_t fault;
        if (TakeFault("IShellLinkA::QueryInterface", &fault)) {
            *ppv = nullptr;
            return static_cast<HRESULT>(fault);
        }
        return Query(riid, ppv);
    }

    HRESULT Query(REFIID riid, void** ppv)
    {
        if (riid == IID_IUnknown || riid == IID_IShellLinkA) {
            *ppv = static_cast<IShellLinkA*>(this);
        } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
            *ppv = static_cast<IPersistFile*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    // ---- IShellLinkA
    HRESULT STDMETHODCALLTYPE GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD /*fFlags*/) override
    {
        if (pfd != nullptr)
            std::memset(pfd, 0, sizeof *pfd);
        HRESULT hr = CopyOut(path_, pszFile, cch);
        if (FAILED(hr))
            return hr;
        return path_.empty() ? S_FALSE : S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDescription(LPSTR pszName, int cch) override
    {
        return CopyOut(description_, pszName, cch);
    }

    HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR pszName) override
    {
        return SetText("IShellLinkA::SetDescription", pszName, &description_);
    }

    HRESULT STDMETHODCALLTYPE GetArguments(LPSTR pszArgs, int cch) override
    {
        return CopyOut(arguments_, pszArgs, cch);
    }

    HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR pszArgs) override
    {
        return SetText("IShellLinkA::SetArguments", pszArgs, &arguments_);
    }

    HRESULT STDMETHODCALLTYPE SetPath(LPCSTR pszFile) override
    {
        uint32_t fault;
        if (TakeFault("IShellLinkA::SetPath", &fault))
            return static_cast<HRESULT>(fault);
        if (pszFile == nullptr || pszFile[0] == '\0' || std::strlen(pszFile) >= MAX_PATH)
            return E_INVALIDARG;
        path_ = pszFile;
        dirty_ = true;
        return S_OK;
    }

    // ---- IPersist, IPersistFile
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override
    {
        if (pClassID == nullptr)
            return E_POINTER;
        *pClassID = CLSID_ShellLink;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

    // Links are only written here, never read back.
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR /*pszFileName*/, DWORD /*dwMode*/) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) override
    {
        uint32_t fault;
        if (TakeFault("IPersistFile::Save", &fault))
            return static_cast<HRESULT>(fault);

        std::u16string name;
        if (pszFileName == nullptr) {
            if (curFile_.empty())
                return E_INVALIDARG;
            name = curFile_;
        } else {
            // Never look further than a MAX_PATH buffer: a name that fills it
            // without a terminator is too long.
            size_t n = 0;
            while (n < MAX_PATH && pszFileName[n] != 0)
                ++n;
            if (n >= MAX_PATH)
                return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
            if (n == 0)
                return E_INVALIDARG;
            name.assign(pszFileName, n);
        }

        errno = 0;
        HRESULT hr = Write(name);
        if (FAILED(hr)) {
            NoteSaveFailed(name, hr);
            return hr;
        }
        if (fRemember) {
            curFile_ = name;
            dirty_ = false;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR /*pszFileName*/) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* ppszFileName) override
    {
        if (ppszFileName == nullptr)
            return E_POINTER;
        *ppszFileName = nullptr;
        if (curFile_.empty())
            return S_FALSE;
        auto* copy = static_cast<LPOLESTR>(TaskAllocator()->Alloc((curFile_.size() + 1) * sizeof(OLECHAR)));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(copy, curFile_.c_str(), (curFile_.size() + 1) * sizeof(OLECHAR));
        *ppszFileName = copy;
        return S_OK;
    }

private:
    ~ShellLink() = default;

    // The shortcut step's log names the link; stderr says why it failed.
    static void NoteSaveFailed(const std::u16string& name, HRESULT hr)
    {
        int err = errno;
        std::string windowsName;
        Utf16ToCp932(name, &windowsName);
        const DWORD code = static_cast<DWORD>(hr);
        const bool fromWin32 = (code >> 16) == 0x8007;
        NoteFailedCall("the shortcut cannot be saved", windowsName.c_str(), fromWin32 ? (code & 0xFFFF) : code, err);
    }

    HRESULT SetText(const char* api, LPCSTR text, std::string* field)
    {
        uint32_t fault;
        if (TakeFault(api, &fault))
            return static_cast<HRESULT>(fault);
        if (text == nullptr)
            return E_INVALIDARG;
        *field = text;
        dirty_ = true;
        return S_OK;
    }

    // The target as a full Windows path: a relative one is taken from the
    // current directory, as Windows' SetPath does.
    std::string FullTargetPath() const
    {
        if (IsDriveAbsolute(path_))
            return path_;
        std::string linuxTarget;
        if (!ToLinuxPath(path_.c_str(), &linuxTarget))
            return path_;
        return ToWindowsPath(linuxTarget);
    }

    HRESULT Write(const std::u16string& name)
    {
        std::string windowsName;
        if (!Utf16ToCp932(name, &windowsName))
            return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
        std::string linuxName;
        if (!ToLinuxPath(windowsName.c_str(), &linuxName))
            return FromLastError(ERROR_PATH_NOT_FOUND);

        std::string folder = linuxName.substr(0, linuxName.rfind('/') + 1);
        struct stat st;
        if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        if (stat(linuxName.c_str(), &st) == 0) {
            // An existing folder of that name, or a read-only link, is not replaced.
            if (S_ISDIR(st.st_mode) || IsReadOnly(st))
                return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        }

        LnkContents link;
        link.targetPath = FullTargetPath();
        Cp932ToUtf16(link.targetPath, &link.targetPathUtf16);
        Cp932ToUtf16(description_, &link.description);
        Cp932ToUtf16(arguments_, &link.arguments);
        DescribeTarget(link.targetPath, &link);

        std::string bytes;
        if (!BuildLnkFile(link, &bytes))
            return E_INVALIDARG;
        return ReplaceFile(linuxName, bytes);
    }

    // The header repeats the target's attributes, times and size, when the
    // target exists.
    static void DescribeTarget(const std::string& target, LnkContents* link)
    {
        DWORD savedError = GetLastError();
        std::string linuxTarget;
        struct stat st;
        if (ToLinuxPath(target.c_str(), &linuxTarget) && stat(linuxTarget.c_str(), &st) == 0) {
            link->fileAttributes = AttributesFromStat(st);
            link->creationTime = ToFileTime(BirthTime(linuxTarget, st));
            link->accessTime = ToFileTime(st.st_atim);
            link->writeTime = ToFileTime(st.st_mtim);
            link->fileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
        }
        SetLastError(savedError);
    }

    std::atomic<ULONG> refs_{1};
    std::string path_;
    std::string description_;
    std::string arguments_;
    std::u16string curFile_;
    bool dirty_ = false;
};

}  // namespace

HRESULT CreateShellLinkObject(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    ShellLink* link = new ShellLink();
    HRESULT hr = link->Query(riid, ppv);
    link->Release();  // the interface returned holds the one reference left
    return hr;
}

}  // namespace zev::posix
