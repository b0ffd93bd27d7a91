// Text conversions at the host boundary, by iconv. Each thread keeps its own
// conversion descriptors, so no state is shared between threads.
#include "Encoding.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <functional>

namespace zev::posix {

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr const char kUtf16[] = "UTF-16BE";
#else
constexpr const char kUtf16[] = "UTF-16LE";
#endif

enum Direction { kCp932ToUtf8, kUtf8ToCp932, kCp932ToUtf16, kUtf16ToCp932, kUtf16ToUtf8, kDirectionCount };

// Set when this thread's converters have been destroyed. A thread's
// thread_local objects die before the handlers that exit() runs, so
// conversions made from one open descriptors of their own. A bool has no destructor: it stays readable.
thread_local bool t_convertersGone = false;

class Converters {
public:
    ~Converters()
    {
        for (iconv_t& cd : cds_)
            if (cd != Invalid())
                iconv_close(cd);
    }

    // The descriptor for one direction, reset to its initial state.
    iconv_t Get(Direction d)
    {
        static const char* const kFrom[] = {"CP932", "UTF-8", "CP932", kUtf16, kUtf16};
        static const char* const kTo[] = {"UTF-8", "CP932", kUtf16, "CP932", "UTF-8"};
        if (cds_[d] == Invalid())
            cds_[d] = iconv_open(kTo[d], kFrom[d]);
        if (cds_[d] != Invalid())
            iconv(cds_[d], nullptr, nullptr, nullptr, nullptr);
        return cds_[d];
    }

    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    iconv_t cds_[kDirectionCount] = {Invalid(), Invalid(), Invalid(), Invalid(), Invalid()};
};

Converters& ThreadConverters()
{
    struct Owned {
        ~Owned() { t_convertersGone = true; }
        Converters converters;
    };
    thread_local Owned owned;
    return owned.converters;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Runs iconv over the whole input. Where the input does not convert,
// `replace` appends a substitute to `out` and returns how many input bytes to
// pass over. Returns false when anything was replaced.
bool Convert(Direction d, const char* in, size_t inSize, std::string* out,
             const std::function<size_t(const char* at, size_t left, std::string* out)>& replace)
{
    // ASCII is the same bytes in code page 932 and UTF-8 (paths mostly are):
    // no converter needed.
    if ((d == kCp932ToUtf8 || d == kUtf8ToCp932) && IsAscii(std::string_view(in, inSize))) {
        out->assign(in, inSize);
        return true;
    }
    out->clear();
    Converters late;
    iconv_t cd = (t_convertersGone ? late : ThreadConverters()).Get(d);
    if (cd == Converters::Invalid()) {
        // No converter at all: every byte is a replacement.
        size_t pos = 0;
        while (pos < inSize)
            pos += replace(in + pos, inSize - pos, out);
        return inSize == 0;
    }
    bool clean = true;
    char* src = const_cast<char*>(in);
    size_t srcLeft = inSize;
    char buffer[1024];
    while (true) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, srcLeft ? &src : nullptr, srcLeft ? &srcLeft : nullptr, &dst, &dstLeft);
        int err = errno;
        out->append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) {
            if (srcLeft == 0)
                break;
            continue;
        }
        if (err == E2BIG)
            continue;
        // EILSEQ or EINVAL (a sequence cut off at the end): substitute.
        clean = false;
        size_t skip = replace(src, srcLeft, out);
        if (skip > srcLeft)
            skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (srcLeft == 0)
            break;
    }
    return clean;
}

size_t ReplaceWithQuestionMarkUtf8(const char* at, size_t left, std::string* out)
{
    out->push_back('?');
    return Utf8CharLength(at, left);
}

size_t ReplaceWithQuestionMarkUtf16(const char* at, size_t left, std::string* out)
{
    out->push_back('?');
    if (left >= 4) {
        char16_t first, second;
        __builtin_memcpy(&first, at, 2);
        __builtin_memcpy(&second, at + 2, 2);
        if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF)
            return 4;
    }
    return 2;
}

// Bytes of code page 932 that stand for no character: a lead byte with a
// trail byte is one unassigned character (two bytes), as Windows reads it;
// anything else is one byte.
size_t Cp932InvalidLength(const char* at, size_t left)
{
    unsigned char lead = static_cast<unsigned char>(at[0]);
    bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!isLead || left < 2)
        return 1;
    unsigned char trail = static_cast<unsigned char>(at[1]);
    return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

size_t ReplaceWithFffdUtf8(const char* at, size_t left, std::string* out)
{
    out->append("\xEF\xBF\xBD");
    return Cp932InvalidLength(at, left);
}

size_t ReplaceWithFffdUtf16(const char* at, size_t left, std::string* out)
{
    const char16_t c = 0xFFFD;
    out->append(reinterpret_cast<const char*>(&c), 2);
    return Cp932InvalidLength(at, left);
}

size_t ReplaceUtf16WithFffdUtf8(const char*, size_t left, std::string* out)
{
    out->append("\xEF\xBF\xBD");
    return left >= 2 ? 2 : left;
}

}  // namespace

size_t Utf8CharLength(const char* at, size_t left)
{
    auto byte = [at](size_t i) { return static_cast<unsigned char>(at[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // The well-formed sequences: the lead byte fixes the length and the
    // range of the second byte, which excludes overlong forms, surrogates
    // and codes past U+10FFFF; every further byte is 0x80-0xBF.
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    if (n == 0 || n > left || byte(1) < low || byte(1) > high)
        return 1;
    for (size_t i = 2; i < n; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 1;
    return n;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string* cp932)
{
    if (IsAscii(utf8)) {
        cp932->assign(utf8);
        return true;
    }
    // Most texts convert whole and read back as they were; that proves every
    // character's form, since the conversions go character by character.
    std::string back;
    if (Utf8ToCp932(utf8, cp932) && Cp932ToUtf8(*cp932, &back) && back == utf8)
        return true;
    cp932->clear();
    std::string one;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8CharLength(utf8.data() + i, utf8.size() - i);
        const std::string_view c = utf8.substr(i, n);
        if (n == 1 && static_cast<unsigned char>(c[0]) < 0x80)
            cp932->push_back(c[0]);
        else if (n > 1 && Utf8ToCp932(c, &one) && Cp932ToUtf8(one, &back) && back == c)
            cp932->append(one);
        else
            cp932->push_back('?');
        i += n;
    }
    return false;
}

bool Utf8NameToCp932(std::string_view utf8, std::string* cp932)
{
    // The backslash is looked for in the UTF-8 name, where the byte 0x5C is
    // always that character: in code page 932 it may be a trail byte.
    if (utf8.find('\\') == std::string_view::npos)
        return Utf8ToCp932Exact(utf8, cp932);
    cp932->clear();
    std::string part;
    for (size_t from = 0;;) {
        const size_t slash = utf8.find('\\', from);
        Utf8ToCp932Exact(utf8.substr(from, slash - from), &part);  // to the end when there is none
        cp932->append(part);
        if (slash == std::string_view::npos)
            return false;
        cp932->push_back('?');
        from = slash + 1;
    }
}

std::string Utf8NameToCp932(std::string_view utf8)
{
    std::string cp932;
    Utf8NameToCp932(utf8, &cp932);
    return cp932;
}

bool Cp932ToUtf8(std::string_view cp932, std::string* utf8)
{
    return Convert(kCp932ToUtf8, cp932.data(), cp932.size(), utf8, ReplaceWithFffdUtf8);
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string utf8;
    Cp932ToUtf8(cp932, &utf8);
    return utf8;
}

bool Utf8ToCp932(std::string_view utf8, std::string* cp932)
{
    return Convert(kUtf8ToCp932, utf8.data(), utf8.size(), cp932, ReplaceWithQuestionMarkUtf8);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string cp932;
    Utf8ToCp932(utf8, &cp932);
    return cp932;
}

bool Cp932ToUtf16(std::string_view cp932, std::u16string* utf16)
{
    std::string bytes;
    bool clean = Convert(kCp932ToUtf16, cp932.data(), cp932.size(), &bytes, ReplaceWithFffdUtf16);
    utf16->assign(bytes.size() / 2, u'\0');
    if (!bytes.empty())
        __builtin_memcpy(utf16->data(), bytes.data(), utf16->size() * 2);
    return clean;
}

bool Utf16ToCp932(std::u16string_view utf16, std::string* cp932)
{
    return Convert(kUtf16ToCp932, reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, cp932,
                   ReplaceWithQuestionMarkUtf16);
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string* utf8)
{
    return Convert(kUtf16ToUtf8, reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, utf8,
                   ReplaceUtf16WithFffdUtf8);
}

}  // namespace zev::posix
