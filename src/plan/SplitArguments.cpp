#include "plan/SplitArguments.h"

#include <string>

#include "text/DbcsChar.h"

namespace {

const char kQuote = 34;
const char kSpace = 32;

// The text walked once a character at a time: indexing each character
// from the start would make a long line cost the square of its length.
template <typename Visit>
const char* ForEachChar(const char* text, Visit visit)
{
    const char* p = text;
    for (; *p != 0; p += DbcsCharSize(p))
        visit(p, CDbcsChar(p));
    return p;
}

}  // namespace

std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount)
{
    // Count pass: every space outside quotes may start another slot.
    bool inside = false;
    int slots = 1;
    ForEachChar(text.GetBuffer(), [&](const char*, const CDbcsChar& c) {
        if (c.IsCode(kQuote))
            inside = !inside;
        else if (!inside && c.IsCode(kSpace))
            slots++;
    });

    std::unique_ptr<CDbcsString[]> args(new CDbcsString[slots]);

    // Split pass.
    inside = false;
    const char* start = text.GetBuffer();
    int stored = 0;
    const char* end = ForEachChar(text.GetBuffer(), [&](const char* at, const CDbcsChar& c) {
        if (c.IsCode(kQuote)) {
            inside = !inside;
        } else if (!inside && c.IsCode(kSpace)) {
            if (start < at)
                args[stored++] = std::string(start, at).c_str();
            start = at + 1;
        }
    });
    if (start < end)
        args[stored++] = std::string(start, end).c_str();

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
