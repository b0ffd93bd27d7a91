// winbench: the Windows side of scripts/bench.sh, run under Wine.
//
//   winbench copy SRC DST   copies every file of folder SRC into folder DST
//                           with CopyFileA, one call per file: the limit the
//                           updater's CP is measured against
//   winbench run DIR        starts DIR\zevupdate.exe, waits for its dialog,
//                           presses the run button, waits for the end of the
//                           run, presses the exit button and waits for the exit
//
// Each prints one line: "copy FILES MS", or "run LOAD_MS RUN_MS TOTAL_MS
// ok|failed" (load: start to dialog; run: button to end of run).

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/resource.h"

namespace {

// "アップデートを終了しました。" and "アップデートに失敗しました。" in code page 932.
const char kDone[] =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
const char kFailed[] =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";

const DWORD kWaitMs = 3600 * 1000;

int Copy(const std::string& src, const std::string& dst)
{
    DWORD start = GetTickCount();
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((src + "\\*").c_str(), &found);
    int files = 0;
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (!CopyFileA((src + "\\" + found.cFileName).c_str(), (dst + "\\" + found.cFileName).c_str(), FALSE)) {
                std::printf("error: copy %s failed (%lu)\n", found.cFileName, GetLastError());
                return 1;
            }
            ++files;
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
    std::printf("copy %d %lu\n", files, GetTickCount() - start);
    return 0;
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam)
{
    Search* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char caption[64] = "";
    GetWindowTextA(hwnd, caption, sizeof caption);
    if (pid == search->pid && IsWindowVisible(hwnd) && std::strcmp(caption, "ZEV update") == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::string Status(HWND dialog)
{
    char text[256] = "";
    GetDlgItemTextA(dialog, IDC_STATUS, text, sizeof text);
    return text;
}

int Run(const std::string& dir)
{
    std::string exe = dir + "\\zevupdate.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    DWORD start = GetTickCount();
    if (!CreateProcessA(exe.c_str(), NULL, NULL, NULL, FALSE, 0, NULL, dir.c_str(), &si, &pi)) {
        std::printf("error: cannot start %s (%lu)\n", exe.c_str(), GetLastError());
        return 1;
    }
    Search search = {pi.dwProcessId, NULL};
    while (search.found == NULL) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0 || GetTickCount() - start > kWaitMs) {
            std::printf("error: no dialog\n");
            return 1;
        }
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == NULL)
            Sleep(5);
    }
    DWORD loaded = GetTickCount();

    // The click is posted, as a user's is; the run then happens inside the
    // button's command. The exit button is disabled while it works: its
    // state is read from the server, whereas reading the status line sends
    // the program a message that it must answer in the middle of its run.
    // The status line is read only until the run is seen to start (a short
    // run may be over before that), and once at the end.
    HWND button = GetDlgItem(search.found, IDOK);
    HWND exitButton = GetDlgItem(search.found, IDCANCEL);
    PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    bool started = false;
    std::string status;
    while (GetTickCount() - loaded < kWaitMs) {
        if (!IsWindowEnabled(exitButton))
            started = true;
        else if (started || (status = Status(search.found)) == kDone || status == kFailed)
            break;
        Sleep(20);
    }
    DWORD ran = GetTickCount();
    status = Status(search.found);

    PostMessageA(search.found, WM_COMMAND, IDCANCEL, 0);
    WaitForSingleObject(pi.hProcess, kWaitMs);
    DWORD ended = GetTickCount();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::printf("run %lu %lu %lu %s\n", loaded - start, ran - loaded, ended - start, status == kDone ? "ok" : "failed");
    return status == kDone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "copy") == 0)
        return Copy(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2]);
    std::fprintf(stderr, "usage: winbench copy SRC DST | winbench run DIR\n");
    return 2;
}
