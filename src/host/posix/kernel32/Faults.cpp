// Armed faults, by call name. A mutex keeps it safe for tests that use threads.
#include "Faults.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace zev::posix {

namespace {

// One armed call. An entry stays in the map only while `count` is above zero.
struct Fault {
    uint32_t error;
    int count;  // failures still to come
    int skip;   // calls still to work before the first failure
};

std::mutex& FaultMutex()
{
    // Built on first use, so it works whatever order static objects are initialised in.
    static std::mutex mutex;
    return mutex;
}

// Atomic because writers may read it on one thread while a test sets it on another; null means no
// hook.
std::atomic<WriteStageHook> g_writeStageHook{nullptr};

// Callers must hold FaultMutex while they use the returned map.
std::map<std::string, Fault>& ArmedFaults()
{
    static std::map<std::string, Fault> faults;
    return faults;
}

bool IsFaultPoint(std::string_view api)
{
    const auto& points = FaultPoints();
    return std::find(points.begin(), points.end(), api) != points.end();
}

}  // namespace

const std::vector<std::string_view>& FaultPoints()
{
    static const std::vector<std::string_view> points = {
        // kernel32
        "CloseHandle", "CopyFileA", "CreateDirectoryA", "CreateFileA", "DeleteFileA", "FindClose", "FindFirstFileA",
        "FindNextFileA", "GetFileAttributesA", "GetModuleFileNameA", "GetModuleHandleA", "MultiByteToWideChar",
        "ReadFile", "RemoveDirectoryA", "SetFileAttributesA", "WideCharToMultiByte", "WriteFile",
        // the Linux calls of a copy's new file
        "AT_EMPTY_PATH", "O_TMPFILE", "linkat",
        // advapi32
        "RegCloseKey", "RegCreateKeyExA", "RegDeleteKeyA", "RegDeleteValueA", "RegOpenKeyExA", "RegQueryValueExA",
        "RegSetValueExA",
        // ole32, shell32 and the shell link's methods
        "CoCreateInstance", "CoInitialize", "SHGetMalloc", "SHGetPathFromIDListA", "SHGetSpecialFolderLocation",
        "ShellExecuteA", "IPersistFile::Save", "IShellLinkA::QueryInterface", "IShellLinkA::SetArguments",
        "IShellLinkA::SetDescription", "IShellLinkA::SetPath"};
    return points;
}

void InjectFault(const char* api, uint32_t error, int count, int skip)
{
    // Null is tested first, since a string_view cannot be built from it.
    if (api == nullptr || !IsFaultPoint(api))
        throw std::invalid_argument(std::string("InjectFault: no call can be made to fail by the name \"") +
                                    (api != nullptr ? api : "(null)") + "\"");
    std::lock_guard<std::mutex> lock(FaultMutex());
    // A count of zero or less disarms this one call and leaves the others armed.
    if (count <= 0) {
        ArmedFaults().erase(api);
        return;
    }
    // Arming a call again replaces what was left of its earlier fault; the two do not add up.
    ArmedFaults()[api] = Fault{error, count, skip < 0 ? 0 : skip};
}

void ClearFaults()
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    ArmedFaults().clear();
}

// Uses up one step of the armed fault. With count 2 and skip 1, the first call lowers skip to 0
// and works, the second lowers count to 1 and fails, the third lowers it to 0, fails and removes
// the entry, and the fourth works.
bool TakeFault(const char* api, uint32_t* error)
{
    // Checked even when nothing is armed, so a misspelt name shows on the first call that reaches
    // it, not only in a test that arms it.
    if (!IsFaultPoint(api)) {
        std::fprintf(stderr, "TakeFault: \"%s\" is not among the fault points (Faults.cpp)\n", api);
        std::abort();
    }
    std::lock_guard<std::mutex> lock(FaultMutex());
    auto& faults = ArmedFaults();
    if (faults.empty())
        return false;
    auto it = faults.find(api);
    if (it == faults.end())
        return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    if (error)
        *error = it->second.error;
    if (--it->second.count == 0)
        faults.erase(it);
    return true;
}

void SetWriteStageHookForTest(WriteStageHook hook)
{
    g_writeStageHook = hook;
}

void AtWriteStage(WriteStage stage, const std::string& target)
{
    // Loaded once, so the pointer tested is the one called even if the hook changes meanwhile.
    // FaultMutex is not held here, so a hook may arm or clear faults.
    if (WriteStageHook hook = g_writeStageHook.load())
        hook(stage, target);
}

}  // namespace zev::posix
