// The checks of one script line: its text, its keyword, its arguments, the
// paths they make and the files a CP source matches.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "check/CheckText.h"
#include "check/ScriptChecker.h"
#include "host/winapi.h"
#include "plan/ScriptCommand.h"

namespace {

// Words script authors reach for that the updater does not know.
const char* const kAliases[][2] = {{"COPY", "CP"},      {"XCOPY", "CP"},    {"DEL", "RM"},   {"DELETE", "RM"},
                                   {"ERASE", "RM"},     {"REMOVE", "RM"},   {"MD", "MKDIR"}, {"LINK", "SHORTCUT"},
                                   {"LNK", "SHORTCUT"}, {"REGISTRY", "REG"}};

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

// A keyword in full-width letters (ＣＰ), perhaps run into its argument by a
// full-width space: the hint that says so, or nothing.
std::string HalfWidthHint(const std::string& word)
{
    size_t bytes = 0;
    bool fullWidth = false;
    std::string letters = LeadingLetters(word, &bytes, &fullWidth);
    if (!fullWidth || !IsKeyword(letters))
        return "";
    if (bytes == word.size())
        return " (write it in half-width letters: " + letters + ")";
    if (word.compare(bytes, 2, "\x81\x40") == 0)
        return " (write " + letters + " in half-width letters, and an ASCII space after it)";
    return "";
}

// "did you mean CP?" for a near miss, or nothing.
std::string Suggestion(const std::string& word)
{
    std::string halfWidth = HalfWidthHint(word);
    if (!halfWidth.empty())
        return halfWidth;
    const std::string upper = Upper(word);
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

    // Under CR-only line ends the one long line says nothing useful.
    if (m_crOnly)
        return -1;
    // The byte order mark hides line 1's keyword; the utf-8 finding says so.
    if (number == 1 && m_bom)
        return -1;

    // A lead byte at the end takes the LF for its second byte: the updater
    // then keeps that LF in the text. In a UTF-8 file every Japanese
    // character would be a code page 932 finding.
    std::string_view checked = bytes;
    if (!checked.empty() && checked.back() == '\n')
        checked.remove_suffix(1);
    bool loneLead = false;
    int bad = m_looksUtf8 ? -1 : FindInvalidCp932(checked, &loneLead);
    if (bad >= 0) {
        char hex[8];
        snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[bad]));
        if (loneLead)
            Report(number, bad + 1, Severity::kWarning, "lone-lead-byte",
                   std::string("the line ends in ") + hex +
                       ", the first byte of a double-byte character, without its second byte");
        else
            Report(number, bad + 1, Severity::kWarning, "invalid-cp932",
                   std::string("byte ") + hex + " is not code page 932 text");
    }
    size_t cr = bytes.find('\r');
    if (cr != std::string::npos)
        Report(number, static_cast<int>(cr) + 1, Severity::kWarning, "lone-cr",
               "a CR without LF after it stays in the text of the line");

    // Blank lines and comments (;, #, //, REM) are fine.
    size_t first = bytes.find_first_not_of(" \t");
    if (first == std::string::npos || bytes[first] == ';' || bytes[first] == '#' || bytes.compare(first, 2, "//") == 0)
        return -1;
    std::string word = bytes.substr(0, bytes.find_first_of(" \t"));
    std::string upperWord = Upper(word);
    std::string firstWord = Upper(bytes.substr(first, bytes.find_first_of(" \t", first) - first));
    if (firstWord == "REM")
        return -1;

    if (first > 0) {
        Report(number, 1, Severity::kError, "leading-space",
               std::string("the line begins with ") + (bytes[0] == ' ' ? "a space" : "a tab") +
                   ": the updater reads no keyword and ignores the line; start it with the keyword");
        return -1;
    }

    // A full-width space (0x81 0x40) before the keyword, or one that runs the
    // keyword into its argument: the line has no keyword.
    auto fix = [&bytes] { return ShowText(WithoutFullWidthSpaces(bytes)); };
    if (bytes.compare(0, 2, "\x81\x40") == 0) {
        Report(number, 1, Severity::kError, "fullwidth-space",
               "the line begins with a full-width space (U+3000, bytes 0x81 0x40): the updater reads no keyword "
               "and ignores the line; write " +
                   fix());
        return -1;
    }
    for (const ScriptKeyword& entry : kScriptKeywords) {
        size_t n = strlen(entry.m_name);
        if (upperWord.size() >= n + 2 && upperWord.compare(0, n, entry.m_name) == 0 &&
            upperWord.compare(n, 2, "\x81\x40") == 0) {
            Report(number, static_cast<int>(n) + 1, Severity::kError, "fullwidth-space",
                   std::string("a full-width space (U+3000, bytes 0x81 0x40) follows ") + entry.m_name +
                       ": the updater needs an ASCII space there and ignores the line; write " + fix());
            return -1;
        }
    }

    bool tabAfter = word.size() < bytes.size() && bytes[word.size()] == '\t';
    CDbcsString keyword;
    CDbcsString argumentText;
    SplitScriptLine(text, &keyword, &argumentText);
    int space = text.Find(" ", 0);
    int wordEnd = static_cast<int>(word.size()) + 1;

    if (tabAfter && IsKeyword(upperWord)) {
        Report(number, wordEnd, Severity::kError, "tab-after-keyword",
               "a tab follows " + upperWord + ": the updater needs a space there and ignores the line");
        return -1;
    }
    if (space < 0 && IsKeyword(upperWord)) {
        Report(number, wordEnd, Severity::kError, "no-space",
               upperWord + " has no space after it: the updater reads no keyword and ignores the line");
        return -1;
    }
    if (!IsKeyword(upperWord)) {
        Report(number, 1, Severity::kError, "unknown-keyword",
               "unknown keyword \"" + ShowText(word) + "\": the updater ignores the line" + Suggestion(word) +
                   "; comments begin with ;, # or //");
        return -1;
    }
    const ScriptKeyword& entry = *FindScriptKeyword(keyword);
    if (entry.m_kind != OP_NONE && !m_haveTarget) {
        Report(number, 1, Severity::kError, "before-first-reg",
               upperWord + " comes before the first REG line: the updater ignores it");
        return -1;
    }
    return CheckArguments(number, entry, argumentText, space + 2);
}

// "/" as a separator, ".." that climbs above the base folder, or a path that
// is not relative.
void CScriptChecker::CheckPath(long long number, const char* what, const Argument& path, bool inUpdaterDir, int kind)
{
    const char* base = inUpdaterDir ? "the updater folder" : "the install folder";
    const CDbcsString& text = path.m_text;
    if (text.GetLength() == 0)
        return;

    // '/' can be no second byte of a double-byte character: a byte search is right.
    std::string bytes = text.GetBuffer();
    size_t slash = bytes.find('/');
    if (slash != std::string::npos && slash != 0) {
        std::string fixed = bytes;
        for (char& c : fixed)
            if (c == '/')
                c = '\\';
        std::string effect;
        if (kind == OP_RM)
            effect = "RM finds the files there but deletes files of the same names in the install folder itself";
        else if (kind == OP_CP && inUpdaterDir)
            effect = "CP finds the files there but copies from the updater folder itself, and the run fails";
        else
            effect = "the path is not the one meant";
        Report(number, path.m_column + static_cast<int>(slash), Severity::kError, "slash-separator",
               std::string("the ") + what + " " + Quote(text) + " uses '/' between folders: the updater splits " +
                   "paths only at '\\', so " + effect + "; write " + ShowText(fixed));
    }

    // A backslash may be the second byte of a double-byte character: the
    // path is walked by characters. A lead byte is never '\\', '/' or ':'.
    const char* chars = text.GetBuffer();
    if (chars[0] == '\\' || chars[0] == '/' || chars[DbcsCharSize(chars)] == ':') {
        Report(number, path.m_column, Severity::kError, "not-relative",
               std::string("the ") + what + " " + Quote(text) + " is not relative: it is appended to " + base +
                   " and names no real file there");
        return;
    }
    int depth = 0;
    const char* start = chars;
    for (const char* c = chars;; c += DbcsCharSize(c)) {
        if (*c != 0 && *c != '\\' && *c != '/')
            continue;
        const std::string_view part(start, static_cast<size_t>(c - start));
        if (part == "..")
            depth--;
        else if (!part.empty() && part != ".")
            depth++;
        if (depth < 0) {
            Report(number, path.m_column, Severity::kError, "climbs-out",
                   std::string("the ") + what + " " + Quote(text) + " climbs out of " + base +
                       " with \"..\": it touches another program's files");
            return;
        }
        if (*c == 0)
            break;
        start = c + 1;
    }
}

// The folder a MKDIR makes its last level in, or a CP copies into, must be
// made by a MKDIR above (in the same target) or be there already.
void CScriptChecker::CheckFolderMade(long long number, const char* what, const Argument& path, bool lastIsFolder)
{
    CDbcsString upper = path.m_text;
    upper.MakeUpper();
    std::string text = upper.GetBuffer();
    if (text.find_first_of("/:*?") != std::string::npos || text.find("..") != std::string::npos ||
        (!text.empty() && text[0] == '\\'))
        return;  // reported as a path or a wildcard already
    while (!lastIsFolder && !text.empty() && text.back() == '\\')
        text.pop_back();
    int cut = upper.ReverseFind("\\");
    std::string folder;
    if (lastIsFolder) {
        // CP: the destination up to its last backslash is the folder.
        folder = cut >= 0 ? upper.Left(cut).GetBuffer() : "";
    } else {
        CDbcsString trimmed(text.c_str());
        int parentCut = trimmed.ReverseFind("\\");
        folder = parentCut >= 0 ? trimmed.Left(parentCut).GetBuffer() : "";
        m_madeFolders.insert(text);
    }
    if (folder.empty() || m_madeFolders.count(folder) > 0)
        return;
    m_madeFolders.insert(folder);  // said once per folder
    std::string shown = ShowText(std::string(path.m_text.GetBuffer()).substr(0, folder.size()));
    Report(number, path.m_column, Severity::kWarning, "no-parent",
           std::string(what) +
               (lastIsFolder ? " copies into " + shown + ", which no MKDIR above makes and CP does not make"
                             : " makes only the last folder of its path, and no MKDIR above makes " + shown) +
               ": the run fails here unless every install already has it (add MKDIR " + shown + " above)");
}

void CScriptChecker::CheckLength(long long number, int column, const char* what, long long bytes)
{
    if (bytes <= kLongestPath)
        return;
    std::string folder = m_options.m_installDirGiven
                             ? "the install folder given (" + std::to_string(m_options.m_installDirBytes) + " bytes)"
                             : "an install folder of " + std::to_string(m_options.m_installDirBytes) +
                                   " bytes (assumed; check a real one with --install-dir)";
    Report(number, column, m_options.m_installDirGiven ? Severity::kError : Severity::kWarning, "max-path",
           std::string("the ") + what + "'s path makes " + std::to_string(bytes) + " bytes with " + folder +
               ", more than Windows takes (" + std::to_string(kLongestPath) + ")");
}

void CScriptChecker::CheckShortcutName(long long number, const Argument& nameArg)
{
    static const char kRefused[] = "<>:\"/\\|?*";
    const CDbcsString& name = nameArg.m_text;
    int count = name.GetCharCount();
    // The column of character i: one byte further when the name is quoted.
    int column = nameArg.m_column;
    bool quoted =
        column >= 1 && static_cast<size_t>(column) <= m_currentText.size() && m_currentText[column - 1] == '"';
    int offset = quoted ? 1 : 0;
    for (int i = 0; i < count; i++) {
        CDbcsChar c = name.GetAt(i);
        for (int code = 1; code < 32; code++) {
            if (c.IsCode(static_cast<char>(code))) {
                Report(number, column + offset, Severity::kError, "shortcut-name",
                       "the shortcut name " + Quote(name) +
                           " holds a control character, which Windows refuses in file names: the run fails here");
                return;
            }
        }
        for (const char* r = kRefused; *r; ++r) {
            if (c.IsCode(*r)) {
                Report(number, column + offset, Severity::kError, "shortcut-name",
                       "the shortcut name " + Quote(name) + " holds '" + std::string(1, *r) +
                           "', which Windows refuses in file names: the run fails here");
                return;
            }
        }
        offset += c.GetCode() > 0xFF ? 2 : 1;
    }
    if (count > 0 && (name.GetAt(count - 1).IsCode(' ') || name.GetAt(count - 1).IsCode('.')))
        Report(number, column, Severity::kWarning, "shortcut-name",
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
        Report(number, column, Severity::kError, "shortcut-name",
               "the shortcut name " + Quote(name) + " is a device name that Windows refuses: the run fails here");
}

// The files a CP source pattern matches in the updater folder, by the same
// search the run makes.
int CScriptChecker::CheckSource(long long number, const Argument& source, int* longestName)
{
    const CDbcsString& pattern = source.m_text;
    std::string full = m_options.m_updaterDir + pattern.GetBuffer();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(full.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        Report(number, source.m_column, Severity::kError, "no-source",
               "the CP source " + Quote(pattern) + " matches nothing in the updater folder: the run fails here");
        return 0;
    }
    // A wildcard over the updater folder itself takes the updater along.
    std::string text = pattern.GetBuffer();
    bool overUpdaterDir =
        text.find_first_of("\\/") == std::string::npos && text.find_first_of("*?") != std::string::npos;
    const std::string script =
        NameKeyCp932(m_options.m_scriptPath.substr(m_options.m_scriptPath.find_last_of('\\') + 1));
    const std::string exe = NameKeyCp932(".exe");
    std::string ownFile;
    std::string inexact;  // the first name the system could not hand over exactly
    int files = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        files++;
        // '?' is no character of a file name: the system shows one for each
        // character that code page 932 cannot hold.
        if (inexact.empty() && std::strchr(found.cFileName, '?') != nullptr)
            inexact = found.cFileName;
        int length = static_cast<int>(strlen(found.cFileName));
        if (length > *longestName)
            *longestName = length;
        const std::string key = NameKeyCp932(found.cFileName);
        if (overUpdaterDir && ownFile.empty() &&
            (key == script || (key.size() > exe.size() && key.compare(key.size() - exe.size(), exe.size(), exe) == 0)))
            ownFile = found.cFileName;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (!inexact.empty())
        Report(number, source.m_column, Severity::kError, "source-name",
               "the CP source " + Quote(pattern) + " matches " + ShowText(inexact) +
                   ", a name that code page 932 cannot hold exactly (each ? stands for such a character): its copy "
                   "fails and the run stops here; rename the file");
    if (files == 0)
        Report(number, source.m_column, Severity::kWarning, "source-only-folders",
               "the CP source " + Quote(pattern) + " matches only folders: nothing is copied");
    if (!ownFile.empty())
        Report(number, source.m_column, Severity::kWarning, "cp-updater",
               "the CP source " + Quote(pattern) + " matches " + ShowText(ownFile) +
                   " in the updater folder itself: the updater's own files are copied too; keep the files to copy "
                   "in a folder of their own (CP files\\* \"\")");
    return files;
}
