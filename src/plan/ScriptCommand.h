// One script line as a command: its keyword, its arguments, and what it adds
// to the plan. The updater and the script checker both read lines here, so
// they cannot disagree about a line.
#pragma once

#include "plan/TargetEntry.h"
#include "text/DbcsString.h"

// The keyword is the text before the first space, upper-cased (empty when
// the line holds no space or begins with one); the argument text is all
// after that space (the whole line when it holds none).
void SplitScriptLine(const CDbcsString& line, CDbcsString* keyword, CDbcsString* argumentText);

// The keywords a script line may begin with, what each makes and which of
// its arguments it reads. The reader below and the script checker both take
// them from here.
struct ScriptKeyword {
    const char* m_name;          // upper case, as the line's keyword is compared
    int32_t m_kind;              // the operation it appends; OP_NONE for REG (a target)
    int m_slotsRead;             // arguments 1 to m_slotsRead are read, the rest ignored
    const char* m_slotNames[3];  // what each argument read is, for people
};

inline constexpr ScriptKeyword kScriptKeywords[] = {
    {"REG", OP_NONE, 3, {"registry key", "name", "description"}},
    {"RM", OP_RM, 1, {"file pattern", "", ""}},
    {"CP", OP_CP, 2, {"source pattern", "destination folder", ""}},
    {"MKDIR", OP_MKDIR, 1, {"folder", "", ""}},
    {"SHORTCUT", OP_SHORTCUT, 3, {"program", "arguments", "shortcut name"}},
};

// The entry of an upper-cased keyword, or NULL when the line has none.
const ScriptKeyword* FindScriptKeyword(const CDbcsString& keyword);

// Adds one line (LF removed) to the plan as the updater reads it: a REG line
// appends a target, which is returned so that the caller may detect it; an
// operation line after the first REG appends to the last target; anything
// else adds nothing. Returns NULL unless a target was appended.
TargetEntry* AddLineToPlan(CSafeList<TargetEntry>& targets, const CDbcsString& line);

// For a REG line that is ignored whole (a NUL, or too long to read): it makes
// no target, but it still ends the one above it, so that the operation lines
// meant for the unread target never run on another. Up to the next REG line
// that is read, operation lines belong to no target.
void EndLastTarget(CSafeList<TargetEntry>& targets);
