// advapi32's registry calls over the user.reg hive (RegistryStore). Only
// HKEY_CURRENT_USER and the keys below it exist; the other predefined roots
// refuse access.

#include "Encoding.h"
#include "Faults.h"
#include "RegistryStore.h"
#include "StderrNotes.h"
#include "Win32Api.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

using namespace zev::posix;

namespace {

// What an HKEY from RegCreateKeyExA / RegOpenKeyExA points to.
struct OpenKey {
    std::vector<std::string> names;  // below HKEY_CURRENT_USER, UTF-8
    REGSAM access = 0;
};

std::mutex g_keysMutex;
std::unordered_set<OpenKey*> g_openKeys;  // a handle is valid only while listed here

bool IsPredefined(HKEY hKey)
{
    auto v = reinterpret_cast<ULONG_PTR>(hKey);
    return v >= 0x80000000u && v <= 0x8000000Fu;
}

// The key a handle stands for.
LONG ResolveHandle(HKEY hKey, std::vector<std::string>* names, REGSAM* access)
{
    if (hKey == HKEY_CURRENT_USER) {
        names->clear();
        *access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (IsPredefined(hKey))
        return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_keysMutex);
    auto it = g_openKeys.find(reinterpret_cast<OpenKey*>(hKey));
    if (it == g_openKeys.end())
        return ERROR_INVALID_HANDLE;
    *names = (*it)->names;
    *access = (*it)->access;
    return ERROR_SUCCESS;
}

HKEY NewHandle(std::vector<std::string> names, REGSAM access)
{
    auto* key = new OpenKey{std::move(names), access};
    std::lock_guard<std::mutex> lock(g_keysMutex);
    g_openKeys.insert(key);
    return reinterpret_cast<HKEY>(key);
}

// A name from the caller (code page 932) in the hive's UTF-8. A name that is
// not valid code page 932 cannot be stored faithfully, and one with a line
// break cannot be written into user.reg, whose names each stand on one line;
// either names nothing.
bool NameToUtf8(LPCSTR name, std::string* utf8)
{
    utf8->clear();
    return !name || (Cp932ToUtf8(name, utf8) && utf8->find('\n') == std::string::npos);
}

// The subkey path below `base`: ERROR_BAD_PATHNAME for a path that starts with
// a backslash, as Windows reports. Further on, Windows skips empty names:
// "a\\\\b" and "a\\\\" name the keys "a\\b" and "a".
LONG AppendSubkeyPath(LPCSTR subKey, std::vector<std::string>* names, LONG notConvertible)
{
    std::string utf8;
    if (!NameToUtf8(subKey, &utf8))
        return notConvertible;
    if (!utf8.empty() && utf8.front() == '\\')
        return ERROR_BAD_PATHNAME;
    utf8.erase(std::unique(utf8.begin(), utf8.end(), [](char a, char b) { return a == '\\' && b == '\\'; }),
               utf8.end());
    std::vector<std::string> below;
    if (!SplitRegPath(utf8, &below))
        return ERROR_BAD_PATHNAME;
    names->insert(names->end(), below.begin(), below.end());
    return ERROR_SUCCESS;
}

// The key of a handle (`base`) and the key `subKey` names below it (`names`).
LONG ResolveSubkey(HKEY hKey, LPCSTR subKey, LONG notConvertible, std::vector<std::string>* base,
                   std::vector<std::string>* names)
{
    REGSAM access;
    LONG result = ResolveHandle(hKey, base, &access);
    if (result != ERROR_SUCCESS)
        return result;
    *names = *base;
    return AppendSubkeyPath(subKey, names, notConvertible);
}

// The key of a handle that grants `needed`, and a value name in it.
LONG ResolveValue(HKEY hKey, REGSAM needed, LPCSTR valueName, LONG notConvertible, std::vector<std::string>* names,
                  std::string* utf8Name)
{
    REGSAM access;
    LONG result = ResolveHandle(hKey, names, &access);
    if (result != ERROR_SUCCESS)
        return result;
    if ((access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return NameToUtf8(valueName, utf8Name) ? ERROR_SUCCESS : notConvertible;
}

}  // namespace

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD /*dwOptions*/,
                            REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                            LPDWORD lpdwDisposition)
{
    uint32_t fault;
    if (TakeFault("RegCreateKeyExA", &fault))
        return static_cast<LONG>(fault);
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;

    std::vector<std::string> base, names;
    LONG result = ResolveSubkey(hKey, lpSubKey, ERROR_INVALID_NAME, &base, &names);
    if (result != ERROR_SUCCESS)
        return result;

    // Most calls open a key that exists: no lock, no write.
    bool baseFound = false, found = false;
    result = ReadHive([&](const RegKeyNode& root) -> LONG {
        baseFound = FindRegKey(root, base) != nullptr;
        found = FindRegKey(root, names) != nullptr;
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS)
        return result;
    if (!baseFound)
        return ERROR_KEY_DELETED;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (!found) {
        // A new key is in user.reg before the call returns, as it is in the
        // registry on Windows, or the call fails and the key does not exist.
        // Which caller created it is only known under the lock.
        result = UpdateHive([&](RegKeyNode& current, bool* changed) -> LONG {
            RegKeyNode* key = FindRegKey(current, base);
            if (!key)
                return ERROR_KEY_DELETED;
            for (size_t i = base.size(); i < names.size(); ++i) {
                RegKeyNode* sub = key->FindSubkey(names[i]);
                if (!sub) {
                    sub = key->AddSubkey(names[i]);
                    *changed = true;
                }
                key = sub;
            }
            // Another process may have created it since our first look.
            disposition = *changed ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            return ERROR_SUCCESS;
        });
        if (result != ERROR_SUCCESS)
            return result;
    }
    *phkResult = NewHandle(std::move(names), samDesired);
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult)
{
    uint32_t fault;
    if (TakeFault("RegOpenKeyExA", &fault))
        return static_cast<LONG>(fault);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;

    std::vector<std::string> base, names;
    LONG result = ResolveSubkey(hKey, lpSubKey, ERROR_FILE_NOT_FOUND, &base, &names);
    if (result != ERROR_SUCCESS)
        return result;

    result = ReadHive([&](const RegKeyNode& root) -> LONG {
        if (!FindRegKey(root, base))
            return ERROR_KEY_DELETED;
        return FindRegKey(root, names) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (result != ERROR_SUCCESS)
        return result;
    *phkResult = NewHandle(std::move(names), samDesired);
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData)
{
    uint32_t fault;
    if (TakeFault("RegQueryValueExA", &fault))
        return static_cast<LONG>(fault);
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;

    std::vector<std::string> names;
    std::string valueName;
    LONG result = ResolveValue(hKey, KEY_QUERY_VALUE, lpValueName, ERROR_FILE_NOT_FOUND, &names, &valueName);
    if (result != ERROR_SUCCESS)
        return result;

    RegValue value;
    result = ReadHive([&](const RegKeyNode& root) -> LONG {
        RegKeyNode* key = FindRegKey(root, names);
        if (!key)
            return ERROR_KEY_DELETED;
        const RegValue* found = key->FindValue(valueName);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        value = *found;
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS)
        return result;
    if (value.noExactForm) {
        std::string key = "HKEY_CURRENT_USER";
        for (const std::string& name : names)
            key += "\\" + name;
        SayOnStderr("zevupdate: " + HivePath() + ": " + key + " \"" + value.name + "\" = \"" + value.fileText +
                        "\" holds a character that code page 932 cannot hold exactly; the value is not read\n",
                    true);
        return ERROR_NO_UNICODE_TRANSLATION;
    }

    if (lpType)
        *lpType = value.type;
    DWORD size = static_cast<DWORD>(value.data.size());
    if (lpData) {
        // A short buffer gets nothing: only the size it would need.
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(lpData, value.data.data(), size);
    }
    if (lpcbData)
        *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                           DWORD cbData)
{
    uint32_t fault;
    if (TakeFault("RegSetValueExA", &fault))
        return static_cast<LONG>(fault);
    if (!lpData && cbData != 0)
        return ERROR_INVALID_PARAMETER;

    std::vector<std::string> names;
    std::string valueName;
    LONG result = ResolveValue(hKey, KEY_SET_VALUE, lpValueName, ERROR_INVALID_NAME, &names, &valueName);
    if (result != ERROR_SUCCESS)
        return result;
    // A string counted without the NUL that follows it gets the NUL, as
    // Windows does; one with no NUL after it is stored without one.
    if (lpData && cbData > 0 && (dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_MULTI_SZ) &&
        lpData[cbData - 1] != 0 && lpData[cbData] == 0)
        ++cbData;
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);

    return UpdateHive([&](RegKeyNode& root, bool* changed) -> LONG {
        RegKeyNode* key = FindRegKey(root, names);
        if (!key)
            return ERROR_KEY_DELETED;
        key->SetValue(valueName, dwType, data);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    uint32_t fault;
    if (TakeFault("RegDeleteValueA", &fault))
        return static_cast<LONG>(fault);

    std::vector<std::string> names;
    std::string valueName;
    LONG result = ResolveValue(hKey, KEY_SET_VALUE, lpValueName, ERROR_FILE_NOT_FOUND, &names, &valueName);
    if (result != ERROR_SUCCESS)
        return result;

    return UpdateHive([&](RegKeyNode& root, bool* changed) -> LONG {
        RegKeyNode* key = FindRegKey(root, names);
        if (!key)
            return ERROR_KEY_DELETED;
        if (!key->RemoveValue(valueName))
            return ERROR_FILE_NOT_FOUND;
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    uint32_t fault;
    if (TakeFault("RegDeleteKeyA", &fault))
        return static_cast<LONG>(fault);
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;

    std::vector<std::string> base, names;
    LONG result = ResolveSubkey(hKey, lpSubKey, ERROR_FILE_NOT_FOUND, &base, &names);
    if (result != ERROR_SUCCESS)
        return result;
    if (names.empty())
        return ERROR_ACCESS_DENIED;  // the root itself

    return UpdateHive([&](RegKeyNode& root, bool* changed) -> LONG {
        if (!FindRegKey(root, base))
            return ERROR_KEY_DELETED;
        std::vector<std::string> parentNames(names.begin(), names.end() - 1);
        RegKeyNode* parent = FindRegKey(root, parentNames);
        RegKeyNode* key = parent ? parent->FindSubkey(names.back()) : nullptr;
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // As on Windows, only a key without subkeys can be deleted.
        if (!key->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->RemoveSubkey(key);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    uint32_t fault;
    if (TakeFault("RegCloseKey", &fault))
        return static_cast<LONG>(fault);
    if (IsPredefined(hKey))
        return ERROR_SUCCESS;
    OpenKey* key = reinterpret_cast<OpenKey*>(hKey);
    {
        std::lock_guard<std::mutex> lock(g_keysMutex);
        if (g_openKeys.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}
