// The hive's keys as a tree, and the REGEDIT4 text of user.reg: parsing and
// printing, with no file of their own (the store reads and writes the file).
#include "HiveText.h"

#include "Encoding.h"
#include "names/WindowsNames.h"

#include <cstdio>

namespace zev::posix {

namespace {

const char kHeader[] = "REGEDIT4";
const char kRootName[] = "HKEY_CURRENT_USER";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The length test comes first so that a shorter text is never compared. Case is ignored by the
    // same rule as for key names.
    return text.size() >= prefix.size() && RegNamesEqual(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s)
{
    // Only moves the view's start; nothing is copied, so the result lives no longer than the
    // caller's text.
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads 1 to `maxDigits` hex digits and nothing else.
bool ParseHexNumber(std::string_view s, size_t maxDigits, uint32_t* value)
{
    // The digit limit also prevents overflow: callers pass at most 8, which just fills 32 bits. On
    // failure *value keeps its old content, and signs, blanks or a 0x prefix are refused.
    if (s.empty() || s.size() > maxDigits)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

// A quoted string at the start of `s` ('"' first). Only \\ and \" are escapes;
// any other backslash stands for itself, as people write paths by hand.
// On success `s` is left after the closing quote.
bool ParseQuoted(std::string_view* s, std::string* text)
{
    // Works on a copy of the view, so *s does not move on failure, though *text may then hold part
    // of the string.
    std::string_view in = *s;
    if (in.empty() || in.front() != '"')
        return false;
    text->clear();
    for (size_t i = 1; i < in.size(); ++i) {
        char c = in[i];
        if (c == '"') {
            *s = in.substr(i + 1);
            return true;
        }
        // "C:\new\\x" reads as C:\new\x. A backslash right before the closing quote is taken as an
        // escaped quote, so a path ending in one must be written "C:\\".
        if (c == '\\' && i + 1 < in.size() && (in[i + 1] == '\\' || in[i + 1] == '"')) {
            text->push_back(in[i + 1]);
            ++i;
            continue;
        }
        text->push_back(c);
    }
    return false;  // no closing quote on this line
}

// A comma-separated byte list ("43,3a,5c,00"); blanks around items are fine,
// as is one trailing comma.
bool ParseHexBytes(std::string_view list, std::string* bytes)
{
    bytes->clear();
    list = TrimRight(TrimLeft(list));
    // An empty list is a valid value of zero bytes.
    if (list.empty())
        return true;
    // Takes off a single comma only. A lone "," or a doubled one as in "43,,5c" leaves an empty
    // item, which ParseHexNumber rejects.
    if (list.back() == ',')
        list.remove_suffix(1);
    while (true) {
        size_t comma = list.find(',');
        std::string_view item = TrimRight(TrimLeft(list.substr(0, comma)));
        uint32_t v;
        if (!ParseHexNumber(item, 2, &v))
            return false;
        bytes->push_back(static_cast<char>(v));
        if (comma == std::string_view::npos)
            return true;
        list.remove_prefix(comma + 1);
    }
}

// The lines of the file without their line ends (LF or CR LF).
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A line end at the very end of the text adds no empty last line. The views point into `text`,
    // which must outlive them.
    while (!text.empty()) {
        size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// "[HKEY_CURRENT_USER\...]": the key's names below the root.
bool ParseKeyHeader(std::string_view line, std::vector<std::string>* names)
{
    line = TrimRight(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    std::string_view path = line.substr(1, line.size() - 2);
    if (!StartsWithNoCase(path, kRootName))
        return false;  // also "[-...]", a deletion
    path.remove_prefix(sizeof(kRootName) - 1);
    // The root key itself: success with no names, so that values can stand directly under
    // HKEY_CURRENT_USER.
    if (path.empty()) {
        names->clear();
        return true;
    }
    // Refuses a longer root name such as HKEY_CURRENT_USERX, which also passes the prefix test.
    if (path.front() != '\\')
        return false;
    path.remove_prefix(1);
    // SplitRegPath accepts an empty path, so "[HKEY_CURRENT_USER\]" has to be refused here.
    return !path.empty() && SplitRegPath(path, names);
}

// One value line, with any continuation lines of a hex list; `next` is the
// index of the line after the value's first line and is advanced past the
// continuation lines.
bool ParseValue(const std::vector<std::string_view>& lines, size_t* next, std::string_view line, RegKeyNode* key)
{
    std::string name;
    // '@' leaves the name empty, which is how the unnamed default value is stored; AppendValue
    // turns an empty name back into '@'.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (!ParseQuoted(&line, &name)) {
        return false;
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=')
        return false;
    line = TrimLeft(line.substr(1));

    if (!line.empty() && line.front() == '"') {
        std::string text;
        if (!ParseQuoted(&line, &text) || !TrimRight(line).empty())
            return false;
        std::string data;
        // An inexact conversion does not fail the parse. The converted bytes are stored anyway,
        // and noExactForm records that they do not match the text exactly.
        const bool exact = Utf8ToCp932Exact(text, &data);
        data.push_back('\0');
        key->SetValue(name, REG_SZ, std::move(data));
        // SetValue clears the file-text fields, so they can be filled only after it. The lookup
        // cannot fail, as the value was just stored. Keeping the text lets AppendValue write back
        // what the file said, even where code page 932 cannot express it.
        RegValue* value = key->FindValue(name);
        value->fileText = std::move(text);
        value->hasFileText = true;
        value->noExactForm = !exact;
        return true;
    }
    if (StartsWithNoCase(line, "dword:")) {
        uint32_t v;
        if (!ParseHexNumber(TrimRight(line.substr(6)), 8, &v))
            return false;
        std::string data(4, '\0');
        // Stored low byte first whatever the host's byte order: dword:00000102 becomes 02 01 00
        // 00.
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        key->SetValue(name, REG_DWORD, std::move(data));
        return true;
    }
    if (!StartsWithNoCase(line, "hex"))
        return false;
    line.remove_prefix(3);
    // Plain "hex:" means REG_BINARY. The number in parentheses is itself hexadecimal, so hex(b) is
    // type 11, REG_QWORD.
    uint32_t type = REG_BINARY;
    if (!line.empty() && line.front() == '(') {
        size_t close = line.find(')');
        if (close == std::string_view::npos || !ParseHexNumber(line.substr(1, close - 1), 8, &type))
            return false;
        line.remove_prefix(close + 1);
    }
    if (line.empty() || line.front() != ':')
        return false;
    line.remove_prefix(1);

    // Joins the pieces before parsing any bytes: "43,\" followed by "  3a" gives "43,3a". The
    // comma before the backslash separates the items across the break.
    std::string list;
    while (true) {
        std::string_view part = TrimRight(line);
        bool continues = !part.empty() && part.back() == '\\';
        if (continues)
            part.remove_suffix(1);
        list.append(part);
        // A backslash on the file's last line simply ends the list. Otherwise the next line is
        // taken whatever it holds, and advancing *next keeps ParseHive from reading it again.
        if (!continues || *next >= lines.size())
            break;
        line = TrimLeft(lines[(*next)++]);
    }
    std::string data;
    if (!ParseHexBytes(list, &data))
        return false;
    key->SetValue(name, type, std::move(data));
    return true;
}

void AppendQuoted(std::string* out, std::string_view text)
{
    // Escapes exactly the two characters that ParseQuoted unescapes, so C:\a is written as "C:\\a"
    // and reads back unchanged.
    out->push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out->push_back('\\');
        out->push_back(c);
    }
    out->push_back('"');
}

// The UTF-8 form of a REG_SZ that can be written as a quoted string and read
// back to the very same bytes: one terminating NUL, no other NUL, no line
// breaks, and text that survives code page 932 -> UTF-8 -> code page 932.
bool StringForm(const std::string& data, std::string* utf8)
{
    if (data.empty() || data.back() != '\0')
        return false;
    std::string_view body(data.data(), data.size() - 1);
    // The explicit length 3 is needed because the set starts with a NUL, which would otherwise end
    // the literal and leave nothing to search for.
    if (body.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
        return false;
    if (!Cp932ToUtf8(body, utf8))
        return false;
    std::string back;
    // Converting back and comparing catches bytes that map to a character with a different
    // preferred code. Such a value is written as hex, so that no byte changes.
    return Utf8ToCp932(*utf8, &back) && back == body;
}

void AppendValue(std::string* out, const RegValue& value)
{
    if (value.name.empty())
        out->push_back('@');
    else
        AppendQuoted(out, value.name);
    out->push_back('=');

    std::string utf8;
    // Text kept from the file wins over a fresh conversion. A REG_SZ that fits neither string
    // form, or a REG_DWORD that is not 4 bytes long, falls through to the hex form, which can hold
    // any data.
    if (value.type == REG_SZ && value.hasFileText) {
        AppendQuoted(out, value.fileText);
    } else if (value.type == REG_SZ && StringForm(value.data, &utf8)) {
        AppendQuoted(out, utf8);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        uint32_t v = 0;
        // Starts at the top byte, undoing the order used in ParseValue. The unsigned char cast
        // keeps bytes from 0x80 up from being sign-extended into the higher bits.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(value.data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        out->append(buf);
    } else {
        char buf[24];
        if (value.type == REG_BINARY)
            std::snprintf(buf, sizeof buf, "hex:");
        else
            std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
        out->append(buf);
        // Wrapped as regedit does, so that long values stay readable.
        size_t column = out->size() - out->rfind('\n') - 1;
        for (size_t i = 0; i < value.data.size(); ++i) {
            char item[4];
            std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(value.data[i]));
            bool last = i + 1 == value.data.size();
            // Leaves room for the item, its comma and a closing backslash within 79 columns. At
            // column 75 an item still fits and ends at 78; the next one wraps. `column` includes
            // the value's name, so a long name can force a break before the first byte.
            if (column + 3 + (last ? 0 : 1) > 79) {
                // ParseValue drops the two blanks of the indent when it reads the continuation
                // line.
                out->append("\\\n  ");
                column = 2;
            }
            out->append(item);
            column += 2;
            if (!last) {
                out->push_back(',');
                ++column;
            }
        }
    }
    out->push_back('\n');
}

void AppendKey(std::string* out, const RegKeyNode& key, const std::string& path)
{
    // The root gets a section only if it has values, but every other key gets one, so that keys
    // without values survive a save and reload.
    if (!path.empty() || !key.values.empty()) {
        out->append("[").append(kRootName).append(path).append("]\n");
        for (const RegValue& value : key.values)
            AppendValue(out, value);
        out->push_back('\n');
    }
    // Parents are written before their subkeys, which keep their stored order. The path grows by
    // one name per level, starting from "" for the root.
    for (const auto& sub : key.subkeys)
        AppendKey(out, *sub, path + "\\" + sub->name);
}

}  // namespace

// ------------------------------------------------------------------ tree

bool RegNamesEqual(std::string_view a, std::string_view b)
{
    return names::SameNameIgnoringCase(a, b);
}

RegKeyNode* RegKeyNode::FindSubkey(std::string_view subkeyName) const
{
    // The index is keyed by the case-folded name, so every change to `subkeys` has to update it
    // too. The method is const, yet the node it returns can be modified.
    auto it = subkeyIndex_.find(names::NameCaseKey(subkeyName));
    return it == subkeyIndex_.end() ? nullptr : it->second;
}

RegKeyNode* RegKeyNode::AddSubkey(std::string_view subkeyName)
{
    // Does not look for an existing key of that name; callers check with FindSubkey first, since a
    // duplicate would take over the index entry. Each node has its own allocation, so pointers to
    // it stay valid as `subkeys` grows.
    subkeys.push_back(std::make_unique<RegKeyNode>());
    subkeys.back()->name = std::string(subkeyName);
    subkeyIndex_[names::NameCaseKey(subkeyName)] = subkeys.back().get();
    return subkeys.back().get();
}

bool RegKeyNode::RemoveSubkey(const RegKeyNode* subkey)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        if (it->get() == subkey) {
            // The index entry must go first, because its key comes from the node's name and the
            // next line destroys the node with its whole subtree. After success the caller's
            // pointer is dangling.
            subkeyIndex_.erase(names::NameCaseKey(subkey->name));
            subkeys.erase(it);
            return true;
        }
    }
    return false;
}

RegValue* RegKeyNode::FindValue(std::string_view valueName)
{
    for (RegValue& value : values)
        if (RegNamesEqual(value.name, valueName))
            return &value;
    return nullptr;
}

void RegKeyNode::SetValue(std::string_view valueName, DWORD type, std::string data)
{
    RegValue* value = FindValue(valueName);
    // An existing value keeps its position and the spelling of its name; only type and data are
    // replaced.
    if (!value) {
        values.emplace_back();
        value = &values.back();
        value->name = std::string(valueName);
    }
    value->type = type;
    value->data = std::move(data);
    // New data makes the kept file text stale. Without this reset AppendValue would go on writing
    // the old string.
    value->fileText.clear();
    value->hasFileText = false;
    value->noExactForm = false;
}

bool RegKeyNode::RemoveValue(std::string_view valueName)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (RegNamesEqual(it->name, valueName)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

bool SplitRegPath(std::string_view path, std::vector<std::string>* names)
{
    names->clear();
    // One trailing backslash is allowed, so "A\B\" gives A and B. "\A" and "A\\B" contain an empty
    // name and fail, possibly with some names already stored.
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.empty())
        return true;
    while (true) {
        size_t sep = path.find('\\');
        std::string_view name = path.substr(0, sep);
        if (name.empty())
            return false;
        names->emplace_back(name);
        if (sep == std::string_view::npos)
            return true;
        path.remove_prefix(sep + 1);
    }
}

RegKeyNode* FindRegKey(const RegKeyNode& root, const std::vector<std::string>& names)
{
    // With no names the result is the root itself. The returned node is modifiable although `root`
    // is const.
    const RegKeyNode* key = &root;
    for (const std::string& name : names) {
        key = key->FindSubkey(name);
        if (!key)
            return nullptr;
    }
    return const_cast<RegKeyNode*>(key);
}

// ------------------------------------------------------------------ text

bool ParseHive(std::string_view text, RegKeyNode* root, size_t* badLine)
{
    *root = RegKeyNode();
    // Skips a UTF-8 byte order mark, which would otherwise make the header comparison fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<std::string_view> lines = SplitLines(text);
    bool sawHeader = false;
    RegKeyNode* key = nullptr;
    size_t next = 0;
    size_t ignored;
    if (!badLine)
        badLine = &ignored;
    // lastKeys always has one entry more than lastNames, because its first entry is the root.
    std::vector<std::string> lastNames;
    std::vector<RegKeyNode*> lastKeys{root};  // lastKeys[i]: the key of lastNames' first i names
    // A text without lines succeeds with an empty tree. The reported line number counts from 1 and
    // is set before the line is read, so an error in a continued hex list points to the value's
    // first line.
    while (next < lines.size()) {
        *badLine = next + 1;
        std::string_view line = TrimLeft(lines[next++]);
        // Comments are skipped, not stored, so they are absent from what FormatHive prints.
        if (TrimRight(line).empty() || line.front() == ';')
            continue;
        if (!sawHeader) {
            if (TrimRight(line) != kHeader)
                return false;
            sawHeader = true;
            continue;
        }
        if (line.front() == '[') {
            std::vector<std::string> names;
            if (!ParseKeyHeader(line, &names))
                return false;
            // A file lists a key's subkeys one after the other: start from
            // the levels this header shares with the one before.
            size_t same = 0;
            while (same < names.size() && same < lastNames.size() && RegNamesEqual(names[same], lastNames[same]))
                ++same;
            // After Software\A\B, the header Software\A\C shares two names: the root, Software and
            // A are kept, and only C is looked up. Missing levels are created, and a key listed
            // twice gets the values of both sections.
            lastKeys.resize(same + 1);
            key = lastKeys.back();
            for (size_t i = same; i < names.size(); ++i) {
                RegKeyNode* sub = key->FindSubkey(names[i]);
                key = sub ? sub : key->AddSubkey(names[i]);
                lastKeys.push_back(key);
            }
            lastNames = std::move(names);
            continue;
        }
        // A value ahead of the first key header has no key to go to and falls through to the
        // failure below.
        if ((line.front() == '"' || line.front() == '@') && key) {
            if (!ParseValue(lines, &next, line, key))
                return false;
            continue;
        }
        // On failure *root keeps whatever was read up to this line; only the call's start clears
        // it.
        return false;
    }
    *badLine = 0;
    return true;
}

std::string FormatHive(const RegKeyNode& root)
{
    // Begins with the exact header line that ParseHive requires before any key.
    std::string out = std::string(kHeader) + "\n\n";
    AppendKey(&out, root, "");
    return out;
}

}  // namespace zev::posix
