// The checks of one script line: its text, its keyword, its arguments, the
// paths they make and the files a CP source matches.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "check/CheckText.h"
#include "check/ScriptChecker.h"
#include "host/winapi.h"
#include "plan/ScriptCommand.h"
#include "plan/SplitArguments.h"

namespace {

// Words script authors reach for that the updater does not know.
const char* const kAliases[][2] = {{"COPY", "CP"},  {"DEL", "RM"},        {"DELETE", "RM"},    {"ERASE", "RM"},
                                   {"MD", "MKDIR"}, {"LINK", "SHORTCUT"}, {"LNK", "SHORTCUT"}, {"REGISTRY", "REG"}};

bool IsKeyword(const std::string& upper)
{
    return FindScriptKeyword(CDbcsString(upper.c_str())) != NULL;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "did you mean CP?" for a near miss, or nothing.
std::string Suggestion(const std::string& upper)
{
    for (const auto& alias : kAliases)
        if (upper == alias[0])
            return std::string(" (did you mean ") + alias[1] + "?)";
    const char* best = NULL;
    int bestDistance = 3;
    for (const ScriptKeyword& entry : kScriptKeywords) {
        const char* k = entry.m_name;
        int d = EditDistance(upper, k);
        int allowed = strlen(k) >= 5 ? 2 : 1;
        if (d <= allowed && d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best != NULL ? std::string(" (did you mean ") + best + "?)" : "";
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) on "..." + a temporary.
std::string Quote(const CDbcsString& text)
{
    std::string quoted = "\"";
    quoted += ShowText(text.GetBuffer());
    quoted += '"';
    return quoted;
}

}  // namespace

int CScriptChecker::CheckLine(long long number, const CDbcsString& text)
{
    std::string bytes = text.GetBuffer();

    // Under CR-only line ends the one long line says nothing useful, and in a
    // UTF-8 file every Japanese character would be a code page 932 finding.
    if (m_crOnly)
        return -1;

    // A lead byte at the end takes the LF for its second byte: the updater
    // then keeps that LF in the text.
    std::string_view checked = bytes;
    if (!checked.empty() && checked.back() == '\n')
        checked.remove_suffix(1);
    bool loneLead = false;
    int bad = m_looksUtf8 ? -1 : FindInvalidCp932(checked, &loneLead);
    if (bad >= 0) {
        char hex[8];
        snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[bad]));
        if (loneLead)
            Report(number, Severity::kWarning, "lone-lead-byte",
                   std::string("the line ends in ") + hex +
                       ", the first byte of a double-byte character, without its second byte");
        else
            Report(number, Severity::kWarning, "invalid-cp932",
                   std::string("byte ") + hex + " at column " + std::to_string(bad + 1) + " is not code page 932 text");
    }
    if (bytes.find('\r') != std::string::npos)
        Report(number, Severity::kWarning, "lone-cr", "a CR without LF after it stays in the text of the line");

    // Blank lines and comments are fine.
    size_t first = bytes.find_first_not_of(" \t");
    if (first == std::string::npos || bytes[first] == ';' || bytes[first] == '#' || bytes.compare(first, 2, "//") == 0)
        return -1;

    // The first word as the author meant it, ended by a space or a tab.
    std::string word = bytes.substr(0, bytes.find_first_of(" \t"));
    std::string upperWord = Upper(word);
    bool tabAfter = word.size() < bytes.size() && bytes[word.size()] == '\t';

    CDbcsString keyword;
    CDbcsString argumentText;
    SplitScriptLine(text, &keyword, &argumentText);
    int space = text.Find(" ", 0);

    if (space == 0) {
        Report(number, Severity::kWarning, "leading-space",
               "the line begins with a space: the updater reads no keyword and ignores the line");
        return -1;
    }
    if (tabAfter && IsKeyword(upperWord)) {
        Report(number, Severity::kWarning, "tab-after-keyword",
               "a tab follows " + upperWord + ": the updater needs a space there and ignores the line");
        return -1;
    }
    if (space < 0 && IsKeyword(upperWord)) {
        Report(number, Severity::kWarning, "no-space",
               upperWord + " has no space after it: the updater reads no keyword and ignores the line");
        return -1;
    }
    if (!IsKeyword(upperWord)) {
        Report(number, Severity::kWarning, "unknown-keyword",
               "unknown keyword \"" + ShowText(word) + "\": the updater ignores the line" + Suggestion(upperWord));
        return -1;
    }
    if (!(keyword == "REG") && !m_haveTarget) {
        Report(number, Severity::kWarning, "before-first-reg",
               upperWord + " comes before the first REG line: the updater ignores it");
        return -1;
    }
    return CheckArguments(number, keyword, argumentText);
}

int CScriptChecker::CheckArguments(long long number, const CDbcsString& keyword, const CDbcsString& argumentText)
{
    const ScriptKeyword* slotsOf = FindScriptKeyword(keyword);
    if (slotsOf == NULL)
        return -1;
    const int read = slotsOf->m_slotsRead;
    const int kind = slotsOf->m_kind;
    std::string name = slotsOf->m_name;

    // Quotes and tabs outside them, over the argument text as the splitter sees it.
    int quotes = 0;
    bool tabOutside = false;
    int count = argumentText.GetCharCount();
    for (int i = 0; i < count; i++) {
        CDbcsChar c = argumentText.GetAt(i);
        if (c.IsCode('"'))
            quotes++;
        else if (c.IsCode('\t') && quotes % 2 == 0)
            tabOutside = true;
    }
    if (quotes % 2 != 0)
        Report(number, Severity::kWarning, "unbalanced-quote",
               "an unbalanced double quote: everything after it, spaces included, is one argument");
    if (tabOutside)
        Report(number, Severity::kWarning, "tab-in-arguments",
               "a tab between arguments: the updater separates them only by spaces");

    int slots = 0;
    std::unique_ptr<CDbcsString[]> args = SplitArguments(argumentText, &slots);
    const CDbcsString empty;
    auto arg = [&](int k) -> const CDbcsString& { return k <= slots ? args[k - 1] : empty; };

    if (slots < read) {
        Report(number, Severity::kWarning, "missing-argument",
               name + " reads " + std::to_string(read) + " arguments: argument " + std::to_string(slots + 1) + " (" +
                   slotsOf->m_slotNames[slots] + ") is missing and read as empty");
    }
    for (int k = read + 1; k <= slots; k++) {
        if (args[k - 1].GetLength() > 0) {
            Report(number, Severity::kWarning, "extra-argument",
                   "argument " + std::to_string(k) + " " + Quote(args[k - 1]) + " is ignored: " + name + " reads " +
                       std::to_string(read));
            break;
        }
    }
    // Arguments that must not be empty: the key, a pattern, a folder, a program, a name.
    for (int k = 1; k <= read && k <= slots; k++) {
        bool required = k == 1 || (kind == OP_SHORTCUT && k == 3);
        if (required && args[k - 1].GetLength() == 0)
            Report(number, Severity::kWarning, "empty-argument",
                   "argument " + std::to_string(k) + " (" + slotsOf->m_slotNames[k - 1] + ") of " + name + " is empty");
    }

    int matches = -1;
    int longestName = 0;
    const long long base = m_options.m_installDirBytes;
    switch (kind) {
    case OP_RM:
    case OP_MKDIR:
        CheckPath(number, slotsOf->m_slotNames[0], arg(1), false);
        CheckLength(number, slotsOf->m_slotNames[0], base + arg(1).GetLength());
        break;
    case OP_CP: {
        const CDbcsString& destination = arg(2);
        int chars = destination.GetCharCount();
        if (chars > 0 && !destination.GetAt(chars - 1).IsCode('\\'))
            Report(number, Severity::kWarning, "cp-destination",
                   "the destination " + Quote(destination) +
                       " does not end in a backslash: each file name is glued to it (" +
                       ShowText(destination.GetBuffer()) + "NAME)");
        CheckPath(number, slotsOf->m_slotNames[0], arg(1), true);
        CheckPath(number, slotsOf->m_slotNames[1], destination, false);
        matches = CheckSource(number, arg(1), &longestName);
        if (matches > 0)
            CheckLength(number, "destination", base + destination.GetLength() + longestName);
        break;
    }
    case OP_SHORTCUT:
        CheckPath(number, slotsOf->m_slotNames[0], arg(1), false);
        CheckLength(number, slotsOf->m_slotNames[0], base + arg(1).GetLength());
        CheckShortcutName(number, arg(3));
        // The link: the Programs folder, a backslash, the name and ".LNK".
        if (kAssumedProgramsDirBytes + 1 + arg(3).GetLength() + 4 > kLongestPath)
            Report(number, Severity::kWarning, "max-path",
                   "the shortcut's file in the Start menu makes " +
                       std::to_string(kAssumedProgramsDirBytes + 1 + arg(3).GetLength() + 4) +
                       " bytes, more than Windows takes (" + std::to_string(kLongestPath) +
                       ") with a Programs folder of " + std::to_string(kAssumedProgramsDirBytes) + " bytes");
        break;
    default:
        break;
    }
    return matches;
}

// ".." that climbs above the base folder, or a path that is not relative.
void CScriptChecker::CheckPath(long long number, const char* what, const CDbcsString& path, bool inUpdaterDir)
{
    const char* base = inUpdaterDir ? "the updater folder" : "the install folder";
    int count = path.GetCharCount();
    if (count == 0)
        return;
    if (path.GetAt(0).IsCode('\\') || path.GetAt(0).IsCode('/') || (count > 1 && path.GetAt(1).IsCode(':'))) {
        Report(number, Severity::kWarning, "climbs-out",
               std::string("the ") + what + " " + Quote(path) + " is not relative: it is appended to " + base +
                   " and names no real file there");
        return;
    }
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= count; i++) {
        if (i < count && !path.GetAt(i).IsCode('\\') && !path.GetAt(i).IsCode('/'))
            continue;
        CDbcsString part = path.Mid(start, i - start);
        start = i + 1;
        if (part == "..")
            depth--;
        else if (part.GetLength() > 0 && !(part == "."))
            depth++;
        if (depth < 0) {
            Report(number, Severity::kWarning, "climbs-out",
                   std::string("the ") + what + " " + Quote(path) + " climbs out of " + base + " with \"..\"");
            return;
        }
    }
}

void CScriptChecker::CheckLength(long long number, const char* what, long long bytes)
{
    if (bytes <= kLongestPath)
        return;
    std::string folder = m_options.m_installDirGiven
                             ? "the install folder given (" + std::to_string(m_options.m_installDirBytes) + " bytes)"
                             : "an install folder of " + std::to_string(m_options.m_installDirBytes) +
                                   " bytes (assumed; check a real one with --install-dir)";
    Report(number, m_options.m_installDirGiven ? Severity::kError : Severity::kWarning, "max-path",
           std::string("the ") + what + "'s path makes " + std::to_string(bytes) + " bytes with " + folder +
               ", more than Windows takes (" + std::to_string(kLongestPath) + ")");
}

void CScriptChecker::CheckShortcutName(long long number, const CDbcsString& name)
{
    static const char kRefused[] = "<>:\"/\\|?*";
    int count = name.GetCharCount();
    for (int i = 0; i < count; i++) {
        CDbcsChar c = name.GetAt(i);
        for (int code = 1; code < 32; code++) {
            if (c.IsCode(static_cast<char>(code))) {
                Report(number, Severity::kError, "shortcut-name",
                       "the shortcut name " + Quote(name) +
                           " holds a control character, which Windows refuses in file names: the run fails here");
                return;
            }
        }
        for (const char* r = kRefused; *r; ++r) {
            if (c.IsCode(*r)) {
                Report(number, Severity::kError, "shortcut-name",
                       "the shortcut name " + Quote(name) + " holds '" + std::string(1, *r) +
                           "', which Windows refuses in file names: the run fails here");
                return;
            }
        }
    }
    if (count > 0 && (name.GetAt(count - 1).IsCode(' ') || name.GetAt(count - 1).IsCode('.')))
        Report(number, Severity::kWarning, "shortcut-name",
               "the shortcut name " + Quote(name) + " ends in a space or a dot, which Windows drops");
    std::string base = Upper(std::string(name.GetBuffer()).substr(0, std::string(name.GetBuffer()).find('.')));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    bool device = false;
    for (const char* d : kDevices)
        device = device || base == d;
    if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
        base[3] <= '9')
        device = true;
    if (device)
        Report(number, Severity::kError, "shortcut-name",
               "the shortcut name " + Quote(name) + " is a device name that Windows refuses: the run fails here");
}

// The files a CP source pattern matches in the updater folder, by the same
// search the run makes.
int CScriptChecker::CheckSource(long long number, const CDbcsString& pattern, int* longestName)
{
    std::string full = m_options.m_updaterDir + pattern.GetBuffer();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(full.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        Report(number, Severity::kError, "no-source",
               "the CP source " + Quote(pattern) + " matches nothing in the updater folder: the run fails here");
        return 0;
    }
    int files = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        files++;
        int length = static_cast<int>(strlen(found.cFileName));
        if (length > *longestName)
            *longestName = length;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (files == 0)
        Report(number, Severity::kWarning, "source-only-folders",
               "the CP source " + Quote(pattern) + " matches only folders: nothing is copied");
    return files;
}
