#include "plan/SplitArguments.h"

namespace {

const char kQuote = 34;
const char kSpace = 32;

}  // namespace

std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount)
{
    const int count = text.GetCharCount();

    // Count pass: every space outside quotes may start another slot.
    bool inside = false;
    int slots = 1;
    for (int i = 0; i < count; i++) {
        CDbcsChar c = text.GetAt(i);
        if (c.IsCode(kQuote))
            inside = !inside;
        else if (!inside && c.IsCode(kSpace))
            slots++;
    }

    std::unique_ptr<CDbcsString[]> args(new CDbcsString[slots]);

    // Split pass.
    inside = false;
    int start = 0;
    int stored = 0;
    for (int i = 0; i < count; i++) {
        CDbcsChar c = text.GetAt(i);
        if (c.IsCode(kQuote)) {
            inside = !inside;
        } else if (!inside && c.IsCode(kSpace)) {
            if (start < i)
                args[stored++] = text.Mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < count)
        args[stored++] = text.Mid(start, count - start);

    // Quote pass: one quote off the front, then one off the back.
    for (int k = 0; k < stored; k++) {
        CDbcsString& piece = args[k];
        if (piece.GetAt(0).IsCode(kQuote))
            piece = piece.Right(piece.GetCharCount() - 1);
        if (piece.GetAt(piece.GetCharCount() - 1).IsCode(kQuote))
            piece = piece.Left(piece.GetCharCount() - 1);
    }

    *slotCount = slots;
    return args;
}
