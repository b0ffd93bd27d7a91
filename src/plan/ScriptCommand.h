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

// For an operation keyword (RM, CP, MKDIR, SHORTCUT): its kind and how many
// argument slots it reads. False for REG and for anything else.
bool OperationKeyword(const CDbcsString& keyword, int* kind, int* slotsRead);

// How many arguments a REG line reads into its target.
constexpr int kRegSlotsRead = 3;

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
