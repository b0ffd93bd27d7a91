// Rewrites a UTF-8 C++ source so that every non-ASCII character becomes the
// octal escapes of its code page 932 bytes. Compilers without a code page 932
// execution charset (clang) then store the same bytes that g++ stores with
// -fexec-charset=CP932. Both bytes of a double-byte character are escaped,
// so a trail byte 0x5C can never be read as a backslash.
//
// Usage: zev_cp932escape <input.cpp> <output.cpp>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool ToCp932(iconv_t cd, const std::string& utf8, std::string* cp932)
{
    char out[16];
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    cp932->assign(out, outPtr);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input.cpp> <output.cpp>\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open CP932");
        return 1;
    }

    // Diagnostics and __FILE__ keep naming the real source.
    std::ostringstream out;
    out << "#line 1 \"" << argv[1] << "\"\n";
    int line = 1;
    for (size_t i = 0; i < source.size();) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        if (c < 0x80) {
            if (c == '\n')
                line++;
            out << source[i++];
            continue;
        }
        size_t n = SequenceLength(c);
        std::string cp932;
        if (i + n > source.size() || !ToCp932(cd, source.substr(i, n), &cp932)) {
            std::fprintf(stderr, "%s:%d: a character without a code page 932 form\n", argv[1], line);
            return 1;
        }
        for (unsigned char b : cp932) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", b);
            out << escape;
        }
        i += n;
    }
    iconv_close(cd);

    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << out.str();
    if (!output) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
