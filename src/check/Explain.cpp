#include "check/Explain.h"

#include "check/CheckText.h"

namespace {

// Built by appending: GCC 12 warns wrongly (-Wrestrict) on "..." + a temporary.
std::string Quoted(const CDbcsString& text)
{
    std::string quoted = "\"";
    quoted += ShowText(text.GetBuffer());
    quoted += '"';
    return quoted;
}

}  // namespace

std::string ExplainTarget(const TargetEntry& target)
{
    return "target " + Quoted(target.m_name) + " key HKCU\\" + ShowText(target.m_regKey.GetBuffer()) + " description " +
           Quoted(target.m_description);
}

std::string ExplainOperation(const UpdateOperation& op)
{
    switch (op.m_kind) {
    case OP_RM:
        return "RM " + Quoted(op.m_args[0]);
    case OP_MKDIR:
        return "MKDIR " + Quoted(op.m_args[0]);
    case OP_CP:
        return "CP " + Quoted(op.m_args[0]) + " to " + Quoted(op.m_args[1]);
    case OP_SHORTCUT:
        return "SHORTCUT " + Quoted(op.m_args[0]) + " arguments " + Quoted(op.m_args[1]) + " name " +
               Quoted(op.m_args[2]);
    default:
        return "?";
    }
}
