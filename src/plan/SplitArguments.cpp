#include "plan/SplitArguments.h"

#include <string>
#include <utility>

namespace {

const char kQuote = 34;
const char kSpace = 32;

// A piece of the text: where it begins and how many bytes it has.
struct Piece {
    int m_start;
    int m_bytes;
};

}  // namespace

// One walk over the bytes, character by character: a byte at a character's
// start that is a quote or a space is that character.
std::unique_ptr<CDbcsString[]> SplitArguments(const CDbcsString& text, int* slotCount, std::vector<int>* starts)
{
    const char* bytes = text.GetBuffer();
    const int length = text.GetLength();

    // Every space outside quotes may start another slot.
    std::vector<Piece> pieces;
    bool inside = false;
    int slots = 1;
    int start = 0;
    for (int i = 0; i < length; i += DbcsCharSize(bytes + i)) {
        if (bytes[i] == kQuote) {
            inside = !inside;
        } else if (!inside && bytes[i] == kSpace) {
            slots++;
            if (start < i)
                pieces.push_back({start, i - start});
            start = i + 1;
        }
    }
    if (start < length)
        pieces.push_back({start, length - start});

    // One quote off the front, then one off the back. A lead byte takes any
    // byte after it as its second, a quote too: the last character is found
    // by walking the piece.
    std::unique_ptr<CDbcsString[]> args(new CDbcsString[slots]);
    for (size_t k = 0; k < pieces.size(); k++) {
        const char* first = bytes + pieces[k].m_start;
        const char* end = first + pieces[k].m_bytes;
        if (*first == kQuote)
            first++;
        const char* last = first;
        for (const char* p = first; p < end; p += DbcsCharSize(p))
            last = p;
        if (last + 1 == end && *last == kQuote)
            end--;
        args[k] = std::string(first, end).c_str();
    }

    if (starts != nullptr) {
        starts->clear();
        for (const Piece& piece : pieces)
            starts->push_back(piece.m_start);
    }
    *slotCount = slots;
    return args;
}
