// The plan as text: one line per target and per operation, in UTF-8. The
// checker's --explain prints these for the plan it follows line by line;
// tests print the updater's own plan with them and compare.
#pragma once

#include <string>

#include "plan/TargetEntry.h"

std::string ExplainTarget(const TargetEntry& target);
std::string ExplainOperation(const UpdateOperation& operation);
