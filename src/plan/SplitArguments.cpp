#include "plan/SplitArguments.h"

#include <utility>

namespace {

const char kQuote = 34;
const char kSpace = 32;

}  // namespace

std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount, std::vector<int>* starts)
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

    // Split pass, counting bytes beside characters for where pieces begin.
    std::vector<int> byteStarts;
    inside = false;
    int start = 0;
    int startByte = 0;
    int byte = 0;
    int stored = 0;
    for (int i = 0; i < count; i++) {
        CDbcsChar c = text.GetAt(i);
        byte += DbcsCharSize(text.GetBuffer() + byte);
        if (c.IsCode(kQuote)) {
            inside = !inside;
        } else if (!inside && c.IsCode(kSpace)) {
            if (start < i) {
                args[stored++] = text.Mid(start, i - start);
                byteStarts.push_back(startByte);
            }
            start = i + 1;
            startByte = byte;
        }
    }
    if (start < count) {
        args[stored++] = text.Mid(start, count - start);
        byteStarts.push_back(startByte);
    }
    if (starts != nullptr)
        *starts = std::move(byteStarts);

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
