// A found name as the ANSI search calls hand it to the logic, the same on
// every host: it must fit cFileName (MAX_PATH bytes with the NUL).
#pragma once

#include <cstddef>
#include <string>

namespace zev::host {

// A code page 932 name too long for `limit` bytes with its NUL is cut at a
// character's start and ends in '?': it shows in the log and leads nowhere,
// never to another file whose name is its beginning.
inline void FitFoundName(std::string* cp932, size_t limit)
{
    if (cp932->size() < limit)
        return;
    size_t keep = 0;
    for (size_t i = 0; i < cp932->size();) {
        const unsigned char c = static_cast<unsigned char>((*cp932)[i]);
        const size_t n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (i + n > limit - 2)
            break;
        i += n;
        keep = i;
    }
    cp932->resize(keep);
    cp932->push_back('?');
}

}  // namespace zev::host
