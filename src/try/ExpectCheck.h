// zevtry --expect: the install after the run against the tree it should be.
#pragma once

#include <string>

#include "gen/Tree.h"

// Prints whether `result` equals the tree at `expectRoot` (names spelled
// exactly, files byte for byte) and every difference; returns kTrySucceeded,
// kTryDiffers, or kTryCannot when that tree cannot be read. A folder the
// result holds and the expected tree lacks is accepted when nothing but
// folders is in it: the script cannot remove folders, so an update leaves
// the emptied folders of OLD behind. Those are listed.
int CompareWithExpected(const Tree& result, const std::string& expectRoot);
