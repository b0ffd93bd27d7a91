// kernel32's process services: the last error, the module, exit, time.
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "Faults.h"
#include "Paths.h"
#include "Process.h"
#include "Win32Api.h"

namespace {

constexpr DWORD kErrorModNotFound = 126;

thread_local DWORD t_lastError = ERROR_SUCCESS;

// The program's one module; its address only serves as a distinct handle.
char g_moduleTag;

HMODULE ThisModule()
{
    return reinterpret_cast<HMODULE>(&g_moduleTag);
}

std::mutex g_overrideMutex;
std::string g_overridePath;  // set by tests; empty: the real program

std::string ExecutablePath()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_overridePath.empty())
            return g_overridePath;
    }
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return std::string();
    path.resize(static_cast<size_t>(n));
    return path;
}

}  // namespace

void zev::posix::OverrideExecutablePath(const std::string& linuxPath)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overridePath = linuxPath;
}

DWORD WINAPI GetLastError()
{
    return t_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    uint32_t err;
    if (zev::posix::TakeFault("GetModuleHandleA", &err)) {
        SetLastError(err);
        return nullptr;
    }
    if (lpModuleName) {
        SetLastError(kErrorModNotFound);  // only the program itself is loaded
        return nullptr;
    }
    return ThisModule();
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    uint32_t err;
    if (zev::posix::TakeFault("GetModuleFileNameA", &err)) {
        SetLastError(err);
        return 0;
    }
    if (hModule && hModule != ThisModule()) {
        SetLastError(kErrorModNotFound);
        return 0;
    }
    std::string linuxPath = ExecutablePath();
    if (linuxPath.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::string path = zev::posix::ToWindowsPath(linuxPath);
    if (path.size() < nSize) {
        memcpy(lpFilename, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Too small: truncated and still terminated, as from Windows Vista on.
    if (nSize > 0) {
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

void WINAPI ExitProcess(UINT uExitCode)
{
    // Ends at once: no destructors, no atexit handlers; only buffered output
    // is kept. (Registry changes are in user.reg already, as on Windows.)
    fflush(nullptr);
    _exit(static_cast<int>(uExitCode));
}

UINT WINAPI GetACP()
{
    return 932;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(dwMilliseconds / 1000);
    ts.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
    }
}

DWORD WINAPI GetTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// The counter is CLOCK_MONOTONIC in nanoseconds: the frequency is fixed, as
// Windows fixes it at boot.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    lpFrequency->QuadPart = 1000 * 1000 * 1000;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000 * 1000 * 1000 + ts.tv_nsec;
    return TRUE;
}
