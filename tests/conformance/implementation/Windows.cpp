// The Windows build of the suite runs on Windows or on Wine; Wine's ntdll
// exports wine_get_version, Windows' does not.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogFromTemplate.h"
#include "KnownDifferences.h"
#include "Scratch.h"
#include "SystemNames.h"

namespace conformance {

// Backs the suite's platform helpers with the Win32 API, for both Windows and Wine. Dialog
// templates are laid out in memory by a writer and passed straight to the system. The file,
// registry and process helpers convert their texts to UTF-16 first, folders and keys from code
// page 932 and names from UTF-8, and call the wide functions, so a name need not fit the ANSI code
// page.
Implementation CurrentImplementation()
{
    static const Implementation current = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") ? Implementation::Wine : Implementation::Windows;
    }();
    return current;
}

namespace {

// A DLGTEMPLATE in memory: WORDs, with DWORD alignment before each item.
class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d)
    {
        // Low word first, as a little-endian DWORD lies in memory: 0x00010002 becomes 0x0002,
        // 0x0001.
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void AlignDword()
    {
        // An odd count of WORDs ends off a DWORD boundary. A header with a one-letter caption
        // takes 11 + 2 = 13 words, so one zero makes it 14.
        if (words_.size() % 2)
            Word(0);
    }
    // A code page 932 text as the NUL-terminated UTF-16 the template holds.
    void Text(const char* cp932)
    {
        const char* text = cp932 ? cp932 : "";
        // Length -1 makes the count include the terminating NUL.
        int n = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
        // If the conversion fails, a single NUL is still written, so the fields after it keep
        // their place.
        std::vector<wchar_t> wide(n > 0 ? n : 1, L'\0');
        if (n > 0)
            MultiByteToWideChar(932, 0, text, -1, wide.data(), n);
        for (wchar_t c : wide)
            Word(static_cast<WORD>(c));
    }
    // Points into the vector: valid only while the writer lives and nothing more is written.
    const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

// The predefined atom for a control class. The match is exact and in lower case; other names give
// 0.
WORD ClassAtom(const char* className)
{
    if (std::strcmp(className, "button") == 0)
        return 0x0080;
    if (std::strcmp(className, "edit") == 0)
        return 0x0081;
    if (std::strcmp(className, "static") == 0)
        return 0x0082;
    return 0;
}

}  // namespace

HWND CreateDialogFromTemplate(const DialogTemplate& tpl, DLGPROC proc, LPARAM param)
{
    TemplateWriter out;
    // The plain DLGTEMPLATE, in the system font (no DS_SETFONT).
    out.Dword(tpl.style & ~static_cast<DWORD>(DS_SETFONT));
    out.Dword(tpl.exStyle);
    // Must equal the number of items the loop below writes, as the system reads that many.
    out.Word(static_cast<WORD>(tpl.controlCount));
    out.Word(static_cast<WORD>(tpl.x));
    out.Word(static_cast<WORD>(tpl.y));
    out.Word(static_cast<WORD>(tpl.cx));
    out.Word(static_cast<WORD>(tpl.cy));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    // With DS_SETFONT cleared, no font fields follow the caption and the items come next.
    out.Text(tpl.caption);
    for (int i = 0; i < tpl.controlCount; ++i) {
        const ControlTemplate& c = tpl.controls[i];
        out.AlignDword();
        out.Dword(c.style);
        out.Dword(c.exStyle);
        out.Word(static_cast<WORD>(c.x));
        out.Word(static_cast<WORD>(c.y));
        out.Word(static_cast<WORD>(c.cx));
        out.Word(static_cast<WORD>(c.cy));
        out.Word(static_cast<WORD>(c.id));
        // Marks the class as an atom in the next WORD instead of a string.
        out.Word(0xFFFF);
        out.Word(ClassAtom(c.className));
        out.Text(c.caption);
        out.Word(0);  // no creation data
    }
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), out.Data(), nullptr, proc, param);
}

namespace {

// The explicit length keeps a terminator out of the result. Empty text and a failed conversion
// both give an empty string.
std::wstring Wide(UINT codePage, const std::string& text)
{
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::wstring WidePath(const std::string& folder, const std::string& name)
{
    // The two parts differ in encoding, so each is converted before they are joined.
    return Wide(932, folder) + L"\\" + Wide(CP_UTF8, name);
}

}  // namespace

bool MakeFileNamedUtf8(const std::string& folder, const std::string& name, const std::string& bytes)
{
    HANDLE h = CreateFileW(WidePath(folder, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // The && keeps an invalid handle away from the write.
    return h != INVALID_HANDLE_VALUE && WriteAllAndClose(h, bytes);
}

bool MakeFolderNamedUtf8(const std::string& folder, const std::string& name)
{
    return CreateDirectoryW(WidePath(folder, name).c_str(), nullptr) != 0;
}

bool ReadFileNamedUtf8(const std::string& folder, const std::string& name, std::string* bytes)
{
    HANDLE h = CreateFileW(WidePath(folder, name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h != INVALID_HANDLE_VALUE && ReadToEndAndClose(h, bytes);
}

namespace {

// Works depth first, because RemoveDirectoryW takes only an empty directory.
void RemoveWideTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following these would recurse into the same folder or its parent. The continue still
            // runs FindNextFileW in the loop condition.
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            // A read-only attribute would make the deletion fail. The directory test below uses
            // the attributes found earlier, so this reset does not affect it.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveWideTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(h, &data));
        // Closed before the removal below, as an open search handle keeps the directory in use.
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

void RemoveTreeWhole(const std::string& folder)
{
    RemoveWideTree(Wide(932, folder));
}

bool SetStringValueUtf8(const std::string& key, const std::string& valueName, const std::string& text)
{
    HKEY h = nullptr;
    // Opens the key if it exists, otherwise creates it with any missing parents.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(932, key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return false;
    std::wstring wide = Wide(CP_UTF8, text);
    // The size is in bytes and counts the terminator: "ab" gives (2 + 1) * 2 = 6.
    LONG rc =
        RegSetValueExW(h, Wide(CP_UTF8, valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

bool RunCopyInFolderNamedUtf8(const std::string& folder, const std::string& name, const std::string& report)
{
    std::wstring dir = WidePath(folder, name);
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A result of MAX_PATH means the path was cut short. The folder is created last, so a failed
    // lookup leaves none behind.
    if (n == 0 || n >= MAX_PATH || !CreateDirectoryW(dir.c_str(), nullptr))
        return false;
    std::wstring copy = dir + L"\\probe.exe";
    if (!CopyFileW(self, copy.c_str(), FALSE))
        return false;
    // The child inherits this process's environment, so the variable is set here just for the
    // launch and removed right after it, whether or not the start succeeded.
    SetEnvironmentVariableW(Wide(CP_UTF8, kModuleNameReport).c_str(), Wide(932, report).c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write to its command line, so it needs a modifiable buffer. The file to
    // run comes from the first argument; this text only gives the child its argv[0].
    std::wstring commandLine = L"probe.exe";
    BOOL started =
        CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(Wide(CP_UTF8, kModuleNameReport).c_str(), nullptr);
    if (!started)
        return false;
    WaitForSingleObject(pi.hProcess, 60000);
    // Starts as a failure in case the query fails. A child still running after the 60 seconds
    // reports STILL_ACTIVE, which is not 0 either, so the result is false.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0;
}

}  // namespace conformance
