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
    size_t firstText = std::string::npos;
    int textSlot = 0;
    for (size_t at : FullWidthSpacesOutsideQuotes(bytes)) {
        int slot = 0;  // the argument it stands in, 1-based
        while (slot < static_cast<int>(starts.size()) && starts[slot] <= static_cast<int>(at))
            slot++;
        if (slot == 0 || slot > entry.m_slotsRead)
            continue;  // extra arguments are said as such
        std::string what = entry.m_slotNames[slot - 1];
        std::string head = "a full-width space (U+3000, bytes 0x81 0x40) in the " + what + " " +
                           ShowQuoted(pieces[slot - 1].GetBuffer()) +
                           ": the updater separates arguments only at ASCII spaces, so it is part of the " + what;
        std::string fix = ShowText(WithoutFullWidthSpaces(m_currentText));
        if (!IsTextArgument(entry, slot)) {
            Report(number, argumentColumn + static_cast<int>(at), Severity::kError, "fullwidth-space",
                   head + "; write " + fix);
            return true;
        }
        if (firstText == std::string::npos) {
            firstText = at;
            textSlot = slot;
        }
    }
    if (firstText != std::string::npos) {
        std::string what = entry.m_slotNames[textSlot - 1];
        Report(number, argumentColumn + static_cast<int>(firstText), Severity::kWarning, "fullwidth-space",
               "a full-width space (U+3000, bytes 0x81 0x40) in the " + what + " " +
                   ShowQuoted(pieces[textSlot - 1].GetBuffer()) +
                   ": the updater separates arguments only at ASCII spaces, so it is part of the " + what +
                   "; if it belongs there, put the " + what + " in double quotes, else write " +
                   ShowText(WithoutFullWidthSpaces(m_currentText)));
    }
    return false;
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
