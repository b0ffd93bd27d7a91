// Splits a script line's argument text into its arguments.
#pragma once

#include <memory>
#include <vector>

#include "text/DbcsString.h"

// Pieces are separated by spaces outside double quotes; runs of spaces make
// no empty pieces; one quote is stripped from each end of a piece. The result
// has *slotCount slots (at least 1); slots that no piece filled are empty.
// With `starts`, the byte offset in `text` where each piece begins (at its
// opening quote, if any), one per piece: slots no piece filled have none.
std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount,
                                              std::vector<int>* starts = nullptr);
