// The checks of a REG line's key: the updater opens it under
// HKEY_CURRENT_USER as it is written, so a root, a step up, a '/' or an
// empty part names a key the installer never wrote.
#include <string>
#include <vector>

#include "check/CheckText.h"
#include "check/ScriptChecker.h"

namespace {

// The key's names between backslashes, empty ones included. A backslash
// can be the second byte of a double-byte character, so the key is walked
// by characters.
std::vector<CDbcsString> KeyParts(const CDbcsString& key)
{
    std::vector<CDbcsString> parts;
    int count = key.GetCharCount();
    int start = 0;
    for (int i = 0; i <= count; i++) {
        if (i < count && !key.GetAt(i).IsCode('\\'))
            continue;
        parts.push_back(key.Mid(start, i - start));
        start = i + 1;
    }
    return parts;
}

// The key as it was meant: '/' read as '\', empty parts dropped.
std::string MeantKey(const CDbcsString& key)
{
    std::string bytes = key.GetBuffer();
    for (char& c : bytes)
        if (c == '/')
            c = '\\';  // '/' is never the second byte of a character
    std::string out;
    for (const CDbcsString& part : KeyParts(CDbcsString(bytes.c_str()))) {
        if (part.GetLength() == 0)
            continue;
        if (!out.empty())
            out += '\\';
        out += part.GetBuffer();
    }
    return out;
}

// How the same key is written twice: empty parts dropped, and the names
// compared by their case key, as the registry compares them.
std::string SameKey(const CDbcsString& key)
{
    std::string path;
    for (const CDbcsString& part : KeyParts(key)) {
        if (part.GetLength() == 0)
            continue;
        if (!path.empty())
            path += '\\';
        path += part.GetBuffer();
    }
    return NameKeyCp932(path);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void CScriptChecker::CheckRegKey(long long number, const Argument& key)
{
    if (key.m_text.GetLength() == 0)
        return;  // an empty argument, said as such
    if (!CheckRegRoot(number, key))
        CheckRegKeyShape(number, key);
    CheckRegKeyTwice(number, key);
}

// A key written with its root: the updater always opens it under
// HKEY_CURRENT_USER. True when it was reported.
bool CScriptChecker::CheckRegRoot(long long number, const Argument& key)
{
    std::string upper = Upper(key.m_text.GetBuffer());
    static const char* const kRoots[] = {"HKCU", "HKLM", "HKCR", "HKU", "HKCC"};
    std::string root;
    if (upper.compare(0, 5, "HKEY_") == 0) {
        root = upper.substr(0, upper.find('\\'));
    } else {
        for (const char* r : kRoots) {
            std::string prefix = std::string(r);
            if (upper == prefix || upper.compare(0, prefix.size() + 1, prefix + "\\") == 0)
                root = prefix;
        }
    }
    if (root.empty())
        return false;
    std::string text = key.m_text.GetBuffer();
    std::string rest = text.size() > root.size() ? text.substr(root.size() + 1) : "";
    bool user = root == "HKCU" || root == "HKEY_CURRENT_USER";
    Report(number, key.m_column, Severity::kError, "reg-root",
           "the key " + ShowQuoted(text) + " names its root " + root +
               ": the updater always opens keys under HKEY_CURRENT_USER, so it looks in HKEY_CURRENT_USER\\" +
               ShowText(text) + ", never finds the program and creates that key; " +
               (user ? "write REG " + ShowText(rest) + " ..."
                     : std::string("the updater reads only HKEY_CURRENT_USER: name a key under it")));
    return true;
}

// '..', '/', a backslash first or last, two in a row: the first of these.
void CScriptChecker::CheckRegKeyShape(long long number, const Argument& key)
{
    const CDbcsString& text = key.m_text;
    const std::string shown = ShowQuoted(text.GetBuffer());
    const std::string fix = "; write REG " + ShowText(MeantKey(text)) + " ...";
    std::vector<CDbcsString> parts = KeyParts(text);
    bool stepUp = false;
    bool emptyInside = false;
    for (size_t i = 0; i < parts.size(); i++) {
        stepUp = stepUp || parts[i] == ".." || parts[i] == ".";
        emptyInside = emptyInside || (i > 0 && i + 1 < parts.size() && parts[i].GetLength() == 0);
    }
    std::string why;
    if (parts.front().GetLength() == 0)
        why = " begins with a backslash: Windows opens no key by such a name (ERROR_BAD_PATHNAME), so the updater "
              "never finds the program" +
              fix;
    else if (std::string(text.GetBuffer()).find('/') != std::string::npos)
        why = " uses '/' between keys: the registry takes '/' as a letter of a key's name, so the updater looks in "
              "one key of that name, never finds the program and creates that key" +
              fix;
    else if (stepUp)
        why = " holds \"..\" or \".\": the registry has no steps up, it takes them as keys' names, so the updater "
              "looks in a key the installer never wrote, never finds the program and creates that key; name the "
              "program's own key";
    else if (parts.back().GetLength() == 0)
        why = " ends in a backslash: a key's name never does, and the key is not written as the installer wrote "
              "it" +
              fix;
    else if (emptyInside)
        why = " holds two backslashes in a row, an empty key name: the key is not written as the installer wrote "
              "it" +
              fix;
    else
        return;
    Report(number, key.m_column, Severity::kError, "reg-key", "the key " + shown + why);
}

// The same key on two REG lines: two targets of one install, run one after
// the other.
void CScriptChecker::CheckRegKeyTwice(long long number, const Argument& key)
{
    auto [first, added] = m_regKeys.emplace(SameKey(key.m_text), number);
    if (added)
        return;
    Report(number, key.m_column, Severity::kWarning, "duplicate-key",
           "the key " + ShowQuoted(key.m_text.GetBuffer()) + " is the key of the REG line " +
               std::to_string(first->second) +
               " too: the dialog lists one program twice and the run updates it twice, the second time over what "
               "the first copied (an RM there can delete the new files); put all of its lines under one REG line");
}
