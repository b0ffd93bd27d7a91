#include "host/LinuxHost.h"

#include "Encoding.h"
#include "FailedCalls.h"
#include "Paths.h"
#include "Process.h"
#include "host/posix/advapi32/RegistryStore.h"

#include <vector>

namespace zev::host {

bool Cp932ToUtf8(std::string_view cp932, std::string* utf8)
{
    return posix::Cp932ToUtf8(cp932, utf8);
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    return posix::Cp932ToUtf8(cp932);
}

bool Utf8ToCp932(std::string_view utf8, std::string* cp932)
{
    return posix::Utf8ToCp932(utf8, cp932);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    return posix::Utf8ToCp932(utf8);
}

bool ToLinuxPath(const char* windowsPath, std::string* linuxPath)
{
    return posix::ToLinuxPath(windowsPath, linuxPath);
}

std::string ProgramsDirWindows()
{
    return posix::ProgramsDirWindows();
}

void OverrideExecutablePath(const std::string& linuxPath)
{
    posix::OverrideExecutablePath(linuxPath);
}

bool SetCurrentUserString(const std::string& key, const std::string& valueName, const std::string& text)
{
    // The hive's quoted strings are one line each.
    std::vector<std::string> names;
    if (text.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos || !posix::SplitRegPath(key, &names) ||
        names.empty())
        return false;
    LONG result = posix::UpdateHive([&](posix::RegKeyNode& root, bool* changed) {
        posix::RegKeyNode* node = &root;
        for (const std::string& name : names) {
            posix::RegKeyNode* next = node->FindSubkey(name);
            node = next ? next : node->AddSubkey(name);
        }
        std::string data;
        const bool exact = posix::Utf8ToCp932Exact(text, &data);
        data.push_back('\0');
        node->SetValue(valueName, REG_SZ, std::move(data));
        posix::RegValue* value = node->FindValue(valueName);
        value->fileText = text;
        value->hasFileText = true;
        value->noExactForm = !exact;
        *changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    return result == ERROR_SUCCESS;
}

std::string LastFailedFileCall()
{
    return posix::LastFailedCall();
}

void ForgetFailedFileCalls()
{
    posix::ForgetFailedCalls();
}

bool RegNamesEqual(std::string_view a, std::string_view b)
{
    return posix::RegNamesEqual(a, b);
}

void ForEachCurrentUserKey(const std::function<void(const std::string& path, bool hasValues, bool hasSubkeys)>& visit)
{
    std::function<void(const posix::RegKeyNode&, const std::string&)> walk = [&](const posix::RegKeyNode& node,
                                                                                 const std::string& path) {
        if (!path.empty())
            visit(path, !node.values.empty(), !node.subkeys.empty());
        for (const auto& subkey : node.subkeys)
            walk(*subkey, path.empty() ? subkey->name : path + "\\" + subkey->name);
    };
    posix::ReadHive([&](const posix::RegKeyNode& root) {
        walk(root, "");
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

}  // namespace zev::host
