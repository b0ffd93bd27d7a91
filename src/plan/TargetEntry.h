// One REG line of the UPDATE script: a program to update, what install
// detection found out about it, and its operations in script order.
#pragma once

#include "plan/SafeList.h"
#include "plan/UpdateOperation.h"
#include "text/DbcsString.h"

struct TargetEntry {
    CDbcsString m_name;         // shown in the listing and the run log
    CDbcsString m_regKey;       // subkey under HKEY_CURRENT_USER
    CDbcsString m_description;  // pieces separated by ","
    CDbcsString m_installPath;  // ExecuteProgram as read; empty if not read
    CDbcsString m_installDir;   // up to the last backslash; empty unless installed
    bool m_installed = false;
    // Set when an ignored REG line follows the target: the operation lines
    // after that line belong to no target, so none is added here any more.
    bool m_ended = false;
    CSafeList<UpdateOperation> m_operations;
};
