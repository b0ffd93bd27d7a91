// Characters that do not belong where they stand in an argument: a
// full-width space where the updater wants an ASCII one, a wildcard where it
// wants a name.
#include <string>
#include <vector>

#include "check/CheckText.h"
#include "check/ScriptChecker.h"

namespace {

// Arguments that are texts for people (a program's name and description,
// a shortcut's arguments and name) rather than a key or a path.
bool IsTextArgument(const ScriptKeyword& entry, int slot)
{
    return (entry.m_kind == OP_NONE || entry.m_kind == OP_SHORTCUT) && slot >= 2;
}

}  // namespace

// A full-width space outside double quotes separates nothing: it is part of
// the argument it stands in. In a key or a path that is never meant (an
// error, and the line's other findings would only follow from it); in a text
// it may be (a warning, unless the text is quoted).
bool CScriptChecker::CheckFullWidthSpaces(long long number, const ScriptKeyword& entry, std::string_view bytes,
                                          int argumentColumn, const std::vector<int>& starts, const CDbcsString* pieces)
{
    // The first, and the argument (1-based) it stands in. Keys and paths
    // come before texts on every line, so an error is never passed over for
    // a warning.
    int at = -1;
    int slot = 0;
    for (size_t space : FullWidthSpacesOutsideQuotes(bytes)) {
        int k = 0;
        while (k < static_cast<int>(starts.size()) && starts[k] <= static_cast<int>(space))
            k++;
        if (k >= 1 && k <= entry.m_slotsRead) {  // extra arguments are said as such
            at = static_cast<int>(space);
            slot = k;
            break;
        }
    }
    if (at < 0)
        return false;
    const bool inText = IsTextArgument(entry, slot);
    const std::string what = entry.m_slotNames[slot - 1];
    const std::string fix = ShowText(WithoutFullWidthSpaces(m_currentText));
    std::string message = "a full-width space (U+3000, bytes 0x81 0x40) in the " + what + " " +
                          ShowQuoted(pieces[slot - 1].GetBuffer()) +
                          ": the updater separates arguments only at ASCII spaces, so it is part of the " + what;
    if (inText)
        message += "; if it belongs there, put the " + what + " in double quotes, else write " + fix;
    else
        message += "; write " + fix;
    Report(number, argumentColumn + at, inText ? Severity::kWarning : Severity::kError, "fullwidth-space", message);
    return !inText;
}

// A CP destination or a MKDIR folder names a folder, not a pattern: Windows
// refuses '*' and '?' in names.
void CScriptChecker::CheckNoWildcard(long long number, const char* keyword, const Argument& folder)
{
    // Neither is ever the second byte of a double-byte character.
    std::string text = folder.m_text.GetBuffer();
    size_t at = text.find_first_of("*?");
    if (at == std::string::npos)
        return;
    bool cp = std::string(keyword) == "CP";
    Report(number, folder.m_column, Severity::kError, "wildcard-in-folder",
           std::string("the ") + (cp ? "destination " : "folder ") + ShowQuoted(text) + " holds '" + text[at] + "': " +
               (cp ? "a destination names a folder, it is no pattern" : "MKDIR makes a folder of that very name") +
               ", and Windows refuses '*' and '?' in names: the run fails here");
}
