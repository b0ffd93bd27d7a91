#include "Cp932.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::u16string Cp932ToUtf16(const char* cp932)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("genres: iconv_open CP932");
        std::exit(1);
    }
    std::vector<char> in(cp932, cp932 + std::strlen(cp932));
    std::vector<char> out(in.size() * 2 + 2);
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
        std::fprintf(stderr, "genres: text is not code page 932: %s\n", cp932);
        std::exit(1);
    }
    iconv_close(cd);
    std::u16string result;
    for (const char* p = out.data(); p < outp; p += 2)
        result.push_back(
            static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
    return result;
}
