// Splits a script line's argument text into its arguments.
#pragma once

#include <memory>

#include "text/DbcsString.h"

// Pieces are separated by spaces outside double quotes; runs of spaces make
// no empty pieces; one quote is stripped from each end of a piece. The result
// has *slotCount slots (at least 1); slots that no piece filled are empty.
std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount);
