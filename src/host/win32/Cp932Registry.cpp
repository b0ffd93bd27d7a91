// The registry calls over the wide calls. String data are converted in both
// directions; other data pass as they are.
#include "Cp932Api.h"
#include "Cp932Text.h"

#include <cstring>
#include <vector>

using zev::win32::Cp932ToWide;
using zev::win32::WideArg;
using zev::win32::WideToCp932;

namespace {

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The whole value as the wide call stores it.
LONG ReadValue(HKEY key, const wchar_t* name, DWORD* type, std::vector<BYTE>* data)
{
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, name, NULL, type, NULL, &size);
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data->resize(size);
        DWORD got = size;
        result = RegQueryValueExW(key, name, NULL, type, data->empty() ? NULL : data->data(), &got);
        if (result == ERROR_SUCCESS) {
            data->resize(got);
            return ERROR_SUCCESS;
        }
        // It grew between the calls: ask again with its new size.
        size = got > size ? got : size + sizeof(wchar_t);
    }
    return result;
}

// The value's data as the ANSI call hands them out.
bool AnsiData(DWORD type, const std::vector<BYTE>& data, std::string* out)
{
    if (!IsStringType(type)) {
        out->assign(data.begin(), data.end());
        return true;
    }
    // Every unit as stored, its terminators too; an odd last byte is no unit.
    std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty())
        std::memcpy(&wide[0], data.data(), wide.size() * sizeof(wchar_t));
    return WideToCp932(wide.data(), wide.size(), out);
}

}  // namespace

LONG WINAPI Cp932RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                                 LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition)
{
    WideArg wideKey(subKey), wideClass(keyClass);
    if (!wideKey.ok() || !wideClass.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    return RegCreateKeyExW(key, wideKey.get(), reserved, const_cast<LPWSTR>(wideClass.get()), options, access, security,
                           result, disposition);
}

LONG WINAPI Cp932RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    WideArg wideKey(subKey);
    if (!wideKey.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    return RegOpenKeyExW(key, wideKey.get(), options, access, result);
}

LONG WINAPI Cp932RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (reserved != NULL || (data != NULL && dataSize == NULL))
        return ERROR_INVALID_PARAMETER;
    WideArg wideName(name);
    if (!wideName.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    DWORD storedType = REG_NONE;
    std::vector<BYTE> stored;
    LONG result = ReadValue(key, wideName.get(), &storedType, &stored);
    if (result != ERROR_SUCCESS)
        return result;
    std::string out;
    if (!AnsiData(storedType, stored, &out))
        return ERROR_NO_UNICODE_TRANSLATION;

    if (type != NULL)
        *type = storedType;
    const DWORD size = static_cast<DWORD>(out.size());
    if (data != NULL) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, out.data(), size);
    }
    if (dataSize != NULL)
        *dataSize = size;
    return ERROR_SUCCESS;
}

LONG WINAPI Cp932RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    WideArg wideName(name);
    if (!wideName.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    if (!IsStringType(type) || data == NULL)
        return RegSetValueExW(key, wideName.get(), reserved, type, data, dataSize);
    // As the system's own calls do, a count that leaves out the NUL right
    // after the text takes it in.
    DWORD bytes = dataSize;
    if (bytes > 0 && data[bytes - 1] != 0 && data[bytes] == 0)
        ++bytes;
    std::wstring wide;
    if (!Cp932ToWide(reinterpret_cast<const char*>(data), bytes, &wide))
        return ERROR_NO_UNICODE_TRANSLATION;
    // The wide call would do the same with the NUL that ends our string:
    // what follows the text here is no NUL, so the count stays as it is.
    const DWORD wideBytes = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    wide.push_back(L'?');
    return RegSetValueExW(key, wideName.get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()), wideBytes);
}

LONG WINAPI Cp932RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    WideArg wideKey(subKey);
    if (!wideKey.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    return RegDeleteKeyW(key, wideKey.get());
}

LONG WINAPI Cp932RegDeleteValueA(HKEY key, LPCSTR name)
{
    WideArg wideName(name);
    if (!wideName.ok())
        return ERROR_NO_UNICODE_TRANSLATION;
    return RegDeleteValueW(key, wideName.get());
}
