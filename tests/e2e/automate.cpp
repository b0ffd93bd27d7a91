// automate: drives the updater's dialogs through user32 as a user would, for
// the end-to-end tests under Wine. It runs the commands given on its command
// line in order and prints what it sees, one line each. Texts are printed as
// the hex of their code page 932 bytes (read as UTF-16 and converted with code
// page 932 explicitly, so what is compared is exact), "-" when empty.
//
//   start DIR              start DIR\zevupdate.exe
//   wait CAPTION           wait for a visible top-level window of it with this
//                          caption; later commands act on that window
//   windows                print "window HEX" for each of its visible top-level windows
//   controls               print "control ID CLASS ENABLED VISIBLE HEX" for each child
//   text ID                print "text ID HEX"
//   enabled ID             print "enabled ID 0|1"
//   focus                  print "focus ID", or "focus none"
//   click ID               click the button (BM_CLICK); refused when it is disabled
//   waittext ID HEX[,HEX]  wait until the text is one of these, then print it
//   rect                   print "rect LEFT TOP RIGHT BOTTOM" of the window
//   hold FILE              write the window's rectangle ("LEFT TOP RIGHT BOTTOM")
//                          into FILE and wait until FILE is removed: the test
//                          takes its screenshot meanwhile
//   exit                   wait for the updater to end; print "exit CODE"
//   resources EXE RES      check that EXE holds exactly the resources of RES,
//                          byte for byte; print "resources COUNT"
//   version EXE            print the version block as the version API reads it
//   status ID HEX          wait until the control's text, as the system keeps it
//                          (no message to the updater), is HEX; print "status ID HEX".
//                          Works while the updater is busy between two refreshes
//   lines ID MIN           wait until the control's text holds at least MIN line
//                          ends; print "lines ID COUNT"
//   timeout SECONDS        how long waittext, status, hold and exit wait (default 60)
//   postquit               post WM_QUIT to the updater's main thread
//   acp                    print "acp CODEPAGE": the system's ANSI code page
//   regset KEY VALUE TEXT  set HKCU\KEY's REG_SZ VALUE (created with its key)
//   regkey KEY             print "reg KEY present|absent"
//   regvalue KEY VALUE     print "regvalue KEY VALUE HEX", or "... absent"
//   regdelete KEY          delete HKCU\KEY (a leaf key); absent is fine
//   attrib PATH            print "attrib PATH HEX" (GetFileAttributesA), "attrib PATH none"
//   setattrib PATH HEX     SetFileAttributesA
//
// Exit status: 0 when every command ran, 1 on a failed command (the updater is
// then ended), 2 on a usage error.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

PROCESS_INFORMATION g_updater = {};
HWND g_window = NULL;

const DWORD kWaitWindowMs = 30000;
DWORD g_waitTextMs = 60000;  // "timeout" changes it

[[noreturn]] void Fail(const char* what, const std::string& detail = std::string())
{
    std::printf("error: %s %s\n", what, detail.c_str());
    std::fflush(stdout);
    if (g_updater.hProcess != NULL)
        TerminateProcess(g_updater.hProcess, 99);
    std::exit(1);
}

std::string Hex(const std::string& bytes)
{
    if (bytes.empty())
        return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string ToCp932(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), &out[0], n, NULL, NULL);
    return out;
}

// The window's text, asked for across the process boundary.
std::string WindowText(HWND hwnd)
{
    DWORD_PTR length = 0;
    // The updater answers only when its run pumps (at each refresh of the log),
    // and under emulation a step can take seconds: wait as long as for a text.
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, g_waitTextMs, &length))
        Fail("no answer to WM_GETTEXTLENGTH");
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                             g_waitTextMs, &copied))
        Fail("no answer to WM_GETTEXT");
    return ToCp932(std::wstring(buffer.data(), copied));
}

std::string Caption(HWND hwnd)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return ToCp932(buffer);
}

bool IsUpdaterWindow(HWND hwnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == g_updater.dwProcessId && IsWindowVisible(hwnd);
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam)
{
    if (IsUpdaterWindow(hwnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> UpdaterWindows()
{
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void RequireUpdater()
{
    if (g_updater.hProcess == NULL)
        Fail("no updater started");
}

void RequireWindow()
{
    if (g_window == NULL)
        Fail("no window chosen");
}

HWND Control(int id)
{
    RequireWindow();
    HWND control = GetDlgItem(g_window, id);
    if (control == NULL)
        Fail("no control", std::to_string(id));
    return control;
}

void Start(const std::string& dir)
{
    std::string exe = dir + "\\zevupdate.exe";
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &g_updater))
        Fail("cannot start", exe + " (error " + std::to_string(GetLastError()) + ")");
    std::printf("started\n");
}

void Wait(const std::string& caption)
{
    RequireUpdater();
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND hwnd : UpdaterWindows()) {
            if (Caption(hwnd) == caption) {
                g_window = hwnd;
                // Let the dialog finish its first paint and focus handling.
                Sleep(300);
                std::printf("window %s\n", Hex(caption).c_str());
                return;
            }
        }
        if (WaitForSingleObject(g_updater.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(g_updater.hProcess, &code);
            Fail("updater ended before its window came", "exit " + std::to_string(code));
        }
        if (GetTickCount() - start > kWaitWindowMs)
            Fail("no window", caption);
        Sleep(50);
    }
}

void Windows()
{
    RequireUpdater();
    for (HWND hwnd : UpdaterWindows())
        std::printf("window %s\n", Hex(Caption(hwnd)).c_str());
}

void Controls()
{
    RequireWindow();
    for (HWND child = GetWindow(g_window, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        std::printf("control %d %s %d %d %s\n", GetDlgCtrlID(child), className, IsWindowEnabled(child) ? 1 : 0,
                    IsWindowVisible(child) ? 1 : 0, Hex(WindowText(child)).c_str());
    }
}

void Focus()
{
    RequireWindow();
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(g_window, NULL), &info))
        Fail("GetGUIThreadInfo");
    if (info.hwndFocus == NULL || GetParent(info.hwndFocus) != g_window)
        std::printf("focus none\n");
    else
        std::printf("focus %d\n", GetDlgCtrlID(info.hwndFocus));
}

void Click(int id)
{
    HWND button = Control(id);
    if (!IsWindowEnabled(button))
        Fail("button is disabled", std::to_string(id));
    PostMessageA(button, BM_CLICK, 0, 0);
    std::printf("clicked %d\n", id);
}

std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

void WaitText(int id, const std::string& wanted)
{
    HWND control = Control(id);
    std::vector<std::string> accepted = SplitList(wanted);
    DWORD start = GetTickCount();
    for (;;) {
        std::string text = Hex(WindowText(control));
        for (const std::string& a : accepted) {
            if (text == a) {
                std::printf("text %d %s\n", id, text.c_str());
                return;
            }
        }
        if (GetTickCount() - start > g_waitTextMs)
            Fail("text did not come; last", text);
        Sleep(50);
    }
}

void Hold(const std::string& path)
{
    RequireWindow();
    RECT r = {};
    GetWindowRect(g_window, &r);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == NULL)
        Fail("cannot write", path);
    std::fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    std::fclose(f);
    DWORD start = GetTickCount();
    while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > g_waitTextMs)
            Fail("nobody released", path);
        Sleep(50);
    }
    std::printf("held\n");
}

void Exit()
{
    RequireUpdater();
    if (WaitForSingleObject(g_updater.hProcess, g_waitTextMs) != WAIT_OBJECT_0)
        Fail("updater did not end");
    DWORD code = 0;
    GetExitCodeProcess(g_updater.hProcess, &code);
    CloseHandle(g_updater.hProcess);
    CloseHandle(g_updater.hThread);
    g_updater = PROCESS_INFORMATION();
    g_window = NULL;
    std::printf("exit %lu\n", static_cast<unsigned long>(code));
}

// The control's text as the system keeps it: for another process's window
// GetWindowTextW sends nothing, so it answers while the updater is busy.
void Status(int id, const std::string& wanted)
{
    HWND control = Control(id);
    DWORD start = GetTickCount();
    for (;;) {
        wchar_t buffer[512] = {};
        GetWindowTextW(control, buffer, 512);
        std::string text = Hex(ToCp932(buffer));
        if (text == wanted) {
            std::printf("status %d %s\n", id, text.c_str());
            return;
        }
        if (GetTickCount() - start > g_waitTextMs)
            Fail("status did not come; last", text);
        Sleep(10);
    }
}

void Lines(int id, int minimum)
{
    HWND control = Control(id);
    DWORD start = GetTickCount();
    for (;;) {
        std::string text = WindowText(control);
        int count = 0;
        for (char c : text)
            count += c == '\n';
        if (count >= minimum) {
            std::printf("lines %d %d\n", id, count);
            return;
        }
        if (GetTickCount() - start > g_waitTextMs)
            Fail("lines did not come; last", std::to_string(count));
        Sleep(10);
    }
}

void PostQuit()
{
    RequireUpdater();
    if (!PostThreadMessageA(g_updater.dwThreadId, WM_QUIT, 0, 0))
        Fail("PostThreadMessage");
    std::printf("postedquit\n");
}

// ---------------------------------------------------------------- registry, attributes

void RegSet(const std::string& key, const std::string& value, const std::string& text)
{
    HKEY h = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &h, NULL) != ERROR_SUCCESS)
        Fail("cannot create key", key);
    LONG rc = RegSetValueExA(h, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS)
        Fail("cannot set value", key + " " + value);
    std::printf("regset %s\n", key.c_str());
}

void RegQueryKey(const std::string& key)
{
    HKEY h = NULL;
    bool present = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS;
    if (present)
        RegCloseKey(h);
    std::printf("reg %s %s\n", key.c_str(), present ? "present" : "absent");
}

void RegQueryValue(const std::string& key, const std::string& value)
{
    HKEY h = NULL;
    char data[2048] = {};
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    bool present = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS;
    if (present) {
        present =
            RegQueryValueExA(h, value.c_str(), NULL, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
        RegCloseKey(h);
    }
    if (!present) {
        std::printf("regvalue %s %s absent\n", key.c_str(), value.c_str());
        return;
    }
    std::string bytes(data, size);
    if (type == REG_SZ && !bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    std::printf("regvalue %s %s %s\n", key.c_str(), value.c_str(), Hex(bytes).c_str());
}

void RegDelete(const std::string& key)
{
    LONG rc = RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        Fail("cannot delete key", key);
    std::printf("regdeleted %s\n", key.c_str());
}

void Attrib(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        std::printf("attrib %s none\n", path.c_str());
    else
        std::printf("attrib %s %lx\n", path.c_str(), static_cast<unsigned long>(a));
}

void SetAttrib(const std::string& path, const std::string& hex)
{
    DWORD a = static_cast<DWORD>(std::strtoul(hex.c_str(), NULL, 16));
    if (!SetFileAttributesA(path.c_str(), a))
        Fail("SetFileAttributes", path);
    std::printf("setattrib %s\n", path.c_str());
}

// ---------------------------------------------------------------- resources

struct ResEntry {
    WORD type, name, language;
    std::string data;
};

uint32_t Dword(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
WORD Word(const std::string& b, size_t at)
{
    return static_cast<WORD>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The entries of a .res file whose type and name are ordinals, as ours are.
std::vector<ResEntry> ReadResFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == NULL)
        Fail("cannot read", path);
    std::string b;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        b.append(chunk, n);
    std::fclose(f);

    std::vector<ResEntry> entries;
    size_t at = 0;
    while (at + 32 <= b.size()) {
        uint32_t dataSize = Dword(b, at);
        uint32_t headerSize = Dword(b, at + 4);
        if (Word(b, at + 8) != 0xFFFF || Word(b, at + 12) != 0xFFFF || headerSize != 32)
            Fail("unexpected .res entry header in", path);
        ResEntry e;
        e.type = Word(b, at + 10);
        e.name = Word(b, at + 14);
        e.language = Word(b, at + 22);
        if (at + headerSize + dataSize > b.size())
            Fail("truncated", path);
        e.data = b.substr(at + headerSize, dataSize);
        if (e.type != 0)
            entries.push_back(e);
        at = (at + headerSize + dataSize + 3) & ~static_cast<size_t>(3);
    }
    return entries;
}

BOOL CALLBACK CountLanguage(HMODULE, LPCSTR, LPCSTR, WORD, LONG_PTR count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}
BOOL CALLBACK CountName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR count)
{
    EnumResourceLanguagesA(module, type, name, CountLanguage, count);
    return TRUE;
}
BOOL CALLBACK CountType(HMODULE module, LPSTR type, LONG_PTR count)
{
    EnumResourceNamesA(module, type, CountName, count);
    return TRUE;
}

void Resources(const std::string& exe, const std::string& res)
{
    std::vector<ResEntry> expected = ReadResFile(res);
    HMODULE module = LoadLibraryExA(exe.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL)
        Fail("cannot load as data", exe);
    bool same = true;
    for (const ResEntry& e : expected) {
        HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(e.type), MAKEINTRESOURCEA(e.name), e.language);
        std::string data;
        if (found != NULL) {
            const char* p = static_cast<const char*>(LockResource(LoadResource(module, found)));
            data.assign(p, SizeofResource(module, found));
        }
        if (found == NULL || data != e.data) {
            std::printf("resource differs: type %u name %u language %04x\n", e.type, e.name, e.language);
            same = false;
        }
    }
    int count = 0;
    EnumResourceTypesA(module, CountType, reinterpret_cast<LONG_PTR>(&count));
    FreeLibrary(module);
    if (count != static_cast<int>(expected.size())) {
        std::printf("resource count differs: %d in the program, %d in the file\n", count,
                    static_cast<int>(expected.size()));
        same = false;
    }
    if (!same)
        Fail("resources differ", exe);
    std::printf("resources %d\n", count);
}

void Version(const std::string& exe)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
    if (size == 0)
        Fail("no version block in", exe);
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(exe.c_str(), 0, size, block.data()))
        Fail("GetFileVersionInfo", exe);
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
        Fail("no fixed file info");
    std::printf("version %lu.%lu.%lu.%lu type %lu os %lx\n", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF,
                static_cast<unsigned long>(fixed->dwFileType), static_cast<unsigned long>(fixed->dwFileOS));
    WORD* translation = NULL;
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
        length >= 4)
        std::printf("translation %04x %04x\n", translation[0], translation[1]);
    const char* keys[] = {"FileDescription",  "FileVersion", "InternalName",
                          "OriginalFilename", "ProductName", "ProductVersion"};
    for (const char* key : keys) {
        char* value = NULL;
        std::string path = std::string("\\StringFileInfo\\041104B0\\") + key;
        if (VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            std::printf("string %s %s\n", key, Hex(value).c_str());
        else
            std::printf("string %s missing\n", key);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, NULL, _IONBF, 0);
    for (int i = 1; i < argc; ++i) {
        std::string command = argv[i];
        auto argument = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::printf("usage: %s needs an argument\n", command.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (command == "start") {
            Start(argument());
        } else if (command == "wait") {
            Wait(argument());
        } else if (command == "windows") {
            Windows();
        } else if (command == "controls") {
            Controls();
        } else if (command == "text") {
            int id = std::atoi(argument().c_str());
            std::printf("text %d %s\n", id, Hex(WindowText(Control(id))).c_str());
        } else if (command == "enabled") {
            int id = std::atoi(argument().c_str());
            std::printf("enabled %d %d\n", id, IsWindowEnabled(Control(id)) ? 1 : 0);
        } else if (command == "focus") {
            Focus();
        } else if (command == "click") {
            Click(std::atoi(argument().c_str()));
        } else if (command == "waittext") {
            int id = std::atoi(argument().c_str());
            WaitText(id, argument());
        } else if (command == "rect") {
            RequireWindow();
            RECT r = {};
            GetWindowRect(g_window, &r);
            std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        } else if (command == "hold") {
            Hold(argument());
        } else if (command == "exit") {
            Exit();
        } else if (command == "resources") {
            std::string exe = argument();
            Resources(exe, argument());
        } else if (command == "version") {
            Version(argument());
        } else if (command == "status") {
            int id = std::atoi(argument().c_str());
            Status(id, argument());
        } else if (command == "timeout") {
            g_waitTextMs = static_cast<DWORD>(std::atoi(argument().c_str())) * 1000;
        } else if (command == "lines") {
            int id = std::atoi(argument().c_str());
            Lines(id, std::atoi(argument().c_str()));
        } else if (command == "postquit") {
            PostQuit();
        } else if (command == "acp") {
            std::printf("acp %u\n", GetACP());
        } else if (command == "regset") {
            std::string key = argument();
            std::string value = argument();
            RegSet(key, value, argument());
        } else if (command == "regkey") {
            RegQueryKey(argument());
        } else if (command == "regvalue") {
            std::string key = argument();
            RegQueryValue(key, argument());
        } else if (command == "regdelete") {
            RegDelete(argument());
        } else if (command == "attrib") {
            Attrib(argument());
        } else if (command == "setattrib") {
            std::string path = argument();
            SetAttrib(path, argument());
        } else {
            std::printf("usage: unknown command %s\n", command.c_str());
            return 2;
        }
    }
    if (g_updater.hProcess != NULL) {
        TerminateProcess(g_updater.hProcess, 99);
        std::printf("error: the updater was still running; ended it\n");
        return 1;
    }
    return 0;
}
