// Text in a heap block of exactly its bytes plus the terminator, so that
// AddressSanitizer reports any access past the terminator.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/DbcsString.h"

class ExactText {
public:
    explicit ExactText(std::string_view bytes) : block_(new char[bytes.size() + 1])
    {
        std::memcpy(block_.get(), bytes.data(), bytes.size());
        block_[bytes.size()] = 0;
    }
    // An uninitialised block of byteCount bytes, for a destination.
    static ExactText Room(size_t byteCount) { return ExactText(std::string(byteCount - 1, '?')); }

    const char* get() const { return block_.get(); }
    char* data() { return block_.get(); }

private:
    std::unique_ptr<char[]> block_;
};

inline std::string Bytes(const CDbcsString& s)
{
    return std::string(s.GetBuffer());
}
