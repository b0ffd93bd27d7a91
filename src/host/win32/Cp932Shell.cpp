// The shell calls over the wide calls.
#include "Cp932Api.h"
#include "Cp932ShellLink.h"
#include "Cp932Text.h"

#include <new>

using zev::win32::WideArg;
using zev::win32::WideToCp932;

BOOL WINAPI Cp932SHGetPathFromIDListA(PCIDLIST_ABSOLUTE items, LPSTR path)
{
    if (path == NULL)
        return FALSE;
    // Emptied before anything can fail, so each later FALSE return leaves the caller an empty
    // string and not old bytes.
    path[0] = '\0';
    WCHAR wide[MAX_PATH] = {0};
    if (!SHGetPathFromIDListW(items, wide))
        return FALSE;
    std::string text;
    // A path with no exact code page 932 form is refused here; its '?' version never reaches the
    // caller.
    if (!WideToCp932(wide, &text))
        return FALSE;
    // MAX_PATH counts bytes here but UTF-16 units above: 150 kanji fit `wide` yet need 300 bytes
    // and the NUL, so CopyOut empties `path` and returns FALSE.
    return zev::win32::CopyOut(text, path, MAX_PATH);
}

HINSTANCE WINAPI Cp932ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show)
{
    WideArg wideOperation(operation), wideFile(file), wideParameters(parameters), wideDirectory(directory);
    // ShellExecute reports failure as a value of 32 or less, so a text that can't be converted
    // looks to the caller like a file not found.
    if (!wideOperation.ok() || !wideFile.ok() || !wideParameters.ok() || !wideDirectory.ok())
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
    return ShellExecuteW(window, wideOperation.get(), wideFile.get(), wideParameters.get(), wideDirectory.get(), show);
}

HRESULT WINAPI Cp932CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId,
                                     LPVOID* object)
{
    if (!IsEqualIID(interfaceId, IID_IShellLinkA))
        return CoCreateInstance(classId, outer, context, interfaceId, object);
    if (object == NULL)
        return E_POINTER;
    *object = NULL;
    IShellLinkW* wide = NULL;
    HRESULT hr = CoCreateInstance(classId, outer, context, IID_IShellLinkW, reinterpret_cast<LPVOID*>(&wide));
    if (FAILED(hr))
        return hr;
    // The new link takes references of its own, so the one from CoCreateInstance is given up right
    // after, whether or not a link was made.
    IShellLinkA* link = zev::win32::NewCp932ShellLink(wide);
    wide->Release();
    if (link == NULL)
        return E_OUTOFMEMORY;
    *object = link;
    return S_OK;
}
