// The registry hive's contents: its keys as a tree, and the text of
// user.reg in the .reg export syntax (REGEDIT4), UTF-8, readable and
// editable by people. No I/O: the store (RegistryStore.h) keeps the file.
//
// Names are kept as they appear in the file (UTF-8) and are compared
// case-insensitively in ASCII, as Windows does. Value data are the bytes the
// ANSI calls see (code page 932).
#pragma once

#include "Win32Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zev::posix {

struct RegValue {
    std::string name;  // UTF-8; empty for the default value "@"
    DWORD type = REG_NONE;
    std::string data;  // the bytes as the ANSI calls see them
    // For a value read from the file as a quoted string: the text as written,
    // so that rewriting the file keeps it even where it has no code page 932
    // form. Cleared when the value is set through the API.
    std::string fileText;
    bool hasFileText = false;
    // The file's text has no exact code page 932 form: `data` shows it with
    // '?', and the ANSI calls refuse to read it (ERROR_NO_UNICODE_TRANSLATION)
    // rather than hand out a look-alike.
    bool noExactForm = false;
};

struct RegKeyNode {
    std::string name;  // UTF-8; empty for the hive's root
    std::vector<RegValue> values;
    std::vector<std::unique_ptr<RegKeyNode>> subkeys;  // in file order; change through the calls below

    RegKeyNode* FindSubkey(std::string_view subkeyName) const;
    RegKeyNode* AddSubkey(std::string_view subkeyName);
    bool RemoveSubkey(const RegKeyNode* subkey);

    RegValue* FindValue(std::string_view valueName);
    void SetValue(std::string_view valueName, DWORD type, std::string data);
    bool RemoveValue(std::string_view valueName);

private:
    // The subkeys by names::NameCaseKey, so that a key with many thousands of
    // subkeys is parsed and searched in linear time.
    std::unordered_map<std::string, RegKeyNode*> subkeyIndex_;
};

// Key and value names match as on Windows, by the one rule of file names
// (names::SameNameIgnoringCase).
bool RegNamesEqual(std::string_view a, std::string_view b);

// Splits a key path ("Software\Sample\Tool", UTF-8) into its names. Returns
// false for a path that names no key: one that starts with a backslash or
// holds an empty name between two backslashes. One trailing backslash and the
// empty path (no names) are accepted.
bool SplitRegPath(std::string_view path, std::vector<std::string>* names);

// Walks the names from `root`; null when any level is missing.
RegKeyNode* FindRegKey(const RegKeyNode& root, const std::vector<std::string>& names);

// The text of user.reg to a tree. Accepts an empty text, CR LF line ends, a
// UTF-8 byte order mark, blank lines, ';' comments and '\' continuations of
// hex lines. Returns false (leaving `root` half filled) for anything it
// cannot keep whole, so that a writer never replaces it with less; then
// `*badLine` (when given) is the 1-based line it stopped at.
bool ParseHive(std::string_view text, RegKeyNode* root, size_t* badLine = nullptr);
std::string FormatHive(const RegKeyNode& root);

}  // namespace zev::posix
