#include "plan/ScriptCommand.h"

#include <memory>

#include "plan/SplitArguments.h"

void SplitScriptLine(const CDbcsString& line, CDbcsString* keyword, CDbcsString* argumentText)
{
    int p = line.Find(" ", 0);
    *keyword = line.Left(p);
    *argumentText = line.Right(line.GetCharCount() - p - 1);
    keyword->MakeUpper();
}

bool OperationKeyword(const CDbcsString& keyword, int* kind, int* slotsRead)
{
    if (keyword == "RM") {
        *kind = OP_RM;
        *slotsRead = 1;
    } else if (keyword == "CP") {
        *kind = OP_CP;
        *slotsRead = 2;
    } else if (keyword == "MKDIR") {
        *kind = OP_MKDIR;
        *slotsRead = 1;
    } else if (keyword == "SHORTCUT") {
        *kind = OP_SHORTCUT;
        *slotsRead = 3;
    } else {
        return false;
    }
    return true;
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

    if (keyword == "REG") {
        targets.AddTail(new TargetEntry);
        TargetEntry& target = targets.ElementAt(targets.GetCount() - 1);
        target.m_regKey = arg(1);
        target.m_name = arg(2);
        target.m_description = arg(3);
        return &target;
    }

    if (targets.GetCount() < 1)
        return NULL;
    TargetEntry& target = targets.ElementAt(targets.GetCount() - 1);
    if (target.m_ended)
        return NULL;

    int kind;
    int filled;
    if (!OperationKeyword(keyword, &kind, &filled))
        return NULL;

    target.m_operations.AddTail(new UpdateOperation);
    UpdateOperation& operation = target.m_operations.ElementAt(target.m_operations.GetCount() - 1);
    operation.m_kind = kind;
    for (int k = 1; k <= filled; k++)
        operation.m_args[k - 1] = arg(k);
    return NULL;
}

void EndLastTarget(CSafeList<TargetEntry>& targets)
{
    if (targets.GetCount() > 0)
        targets.ElementAt(targets.GetCount() - 1).m_ended = true;
}
