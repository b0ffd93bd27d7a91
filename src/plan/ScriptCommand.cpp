/*
 * Turns one script line into a change to the plan. The line is cut at its first space, the rest is
 * split into arguments, and the keyword's table entry decides whether a target or an operation is
 * appended. Operations carry no target name: they go to the last target in the list, so lines must
 * arrive in script order.
 */
#include "plan/ScriptCommand.h"

#include <memory>
#include <string>

#include "plan/SplitArguments.h"

// The first space is looked for character by character: a space byte at a
// character's start is a space, one after a lead byte is not.
void SplitScriptLine(const CDbcsString& line, CDbcsString* keyword, CDbcsString* argumentText)
{
    const char* bytes = line.GetBuffer();
    const char* space = bytes;
    while (*space != 0 && *space != ' ')
        space += DbcsCharSize(space);
    // A bare "MKDIR" lands here: its keyword becomes empty, which matches no table entry, so the
    // line adds nothing.
    if (*space == 0) {
        *keyword = "";
        *argumentText = line;
    } else {
        *keyword = std::string(bytes, space).c_str();
        *argumentText = space + 1;
    }
    keyword->MakeUpper();
}

const ScriptKeyword* FindScriptKeyword(const CDbcsString& keyword)
{
    for (const ScriptKeyword& entry : kScriptKeywords)
        if (keyword == entry.m_name)
            return &entry;
    return NULL;
}

TargetEntry* AddLineToPlan(CSafeList<TargetEntry>& targets, const CDbcsString& line)
{
    CDbcsString keyword;
    CDbcsString argumentText;
    SplitScriptLine(line, &keyword, &argumentText);

    int slots = 0;
    std::unique_ptr<CDbcsString[]> args = SplitArguments(argumentText, &slots);
    // A line with fewer arguments than its keyword reads gets empty ones.
    const CDbcsString empty;
    auto arg = [&](int k) -> const CDbcsString& { return k <= slots ? args[k - 1] : empty; };

    const ScriptKeyword* entry = FindScriptKeyword(keyword);
    // Tested before m_ended, so a REG line that is read opens a new target even when the last one
    // has ended.
    if (entry != NULL && entry->m_kind == OP_NONE) {
        targets.AddTail(new TargetEntry);
        TargetEntry& target = targets.ElementAt(targets.GetCount() - 1);
        target.m_regKey = arg(1);
        target.m_name = arg(2);
        target.m_description = arg(3);
        return &target;
    }

    // On an empty list ElementAt(-1) would yield the list's shared default element, and the
    // operation would be added to that.
    if (targets.GetCount() < 1)
        return NULL;
    TargetEntry& target = targets.ElementAt(targets.GetCount() - 1);
    if (target.m_ended)
        return NULL;

    if (entry == NULL)
        return NULL;

    target.m_operations.AddTail(new UpdateOperation);
    UpdateOperation& operation = target.m_operations.ElementAt(target.m_operations.GetCount() - 1);
    operation.m_kind = entry->m_kind;
    for (int k = 1; k <= entry->m_slotsRead; k++)
        operation.m_args[k - 1] = arg(k);
    return NULL;
}

void EndLastTarget(CSafeList<TargetEntry>& targets)
{
    // Without a target there is nothing to end, and the flag would otherwise be set on the list's
    // default element.
    if (targets.GetCount() > 0)
        targets.ElementAt(targets.GetCount() - 1).m_ended = true;
}
