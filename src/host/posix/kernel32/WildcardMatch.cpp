// The DOS wildcard rules: FindFirstFile turns '?' into DOS_QM, a '.' before
// '?', '*' or the end into DOS_DOT and a '*' before '.' into DOS_STAR, and the
// file system then matches with those meanings.
#include "WildcardMatch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Encoding.h"

namespace zev::posix {

namespace {

constexpr char32_t kAnyStar = 0x110001;  // any run of characters
constexpr char32_t kDosStar = 0x110002;  // any run, but not past the name's last dot
constexpr char32_t kDosQm = 0x110003;    // one character, or nothing before a dot or the end
constexpr char32_t kDosDot = 0x110004;   // a dot, or nothing at the end of the name

// A byte that starts no well-formed UTF-8 character stands for itself, as a
// code no pattern can hold (patterns come from code page 932 text, which
// never converts to a surrogate): only '?' and '*' match it, as only they
// match the '?' that the directory search shows in its place.
constexpr char32_t kStrayByte = 0xDC00;

std::u32string Decode(std::string_view utf8)
{
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8CharLength(utf8.data() + i, utf8.size() - i);
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        if (n == 1)
            cp = c < 0x80 ? c : kStrayByte | c;
        else
            cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

char32_t Fold(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

class Matcher {
public:
    Matcher(std::u32string pattern, std::u32string name)
        : p_(std::move(pattern)), n_(std::move(name)), memo_((p_.size() + 1) * (n_.size() + 1), -1)
    {
        lastDot_ = n_.find_last_of(U'.');
    }

    bool Match(size_t pi, size_t ni)
    {
        int8_t& seen = memo_[pi * (n_.size() + 1) + ni];
        if (seen < 0)
            seen = Compute(pi, ni) ? 1 : 0;
        return seen == 1;
    }

private:
    bool Compute(size_t pi, size_t ni)
    {
        const bool nameEnd = ni == n_.size();
        if (pi == p_.size())
            return nameEnd;
        switch (char32_t t = p_[pi]) {
        case kAnyStar:
            return Match(pi + 1, ni) || (!nameEnd && Match(pi, ni + 1));
        case kDosStar:
            return Match(pi + 1, ni) || (!nameEnd && ni != lastDot_ && Match(pi, ni + 1));
        case kDosQm:
            if (nameEnd || n_[ni] == U'.') {
                size_t pj = pi;
                while (pj < p_.size() && p_[pj] == kDosQm)
                    ++pj;
                return Match(pj, ni);
            }
            return Match(pi + 1, ni + 1);
        case kDosDot:
            if (nameEnd)
                return Match(pi + 1, ni);
            return n_[ni] == U'.' && Match(pi + 1, ni + 1);
        default:
            return !nameEnd && Fold(n_[ni]) == Fold(t) && Match(pi + 1, ni + 1);
        }
    }

    std::u32string p_, n_;
    std::vector<int8_t> memo_;
    size_t lastDot_;
};

std::u32string ToDosPattern(const std::u32string& in)
{
    std::u32string out = in;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
        if (in[i] == U'?')
            out[i] = kDosQm;
        else if (in[i] == U'.' && (next == U'?' || next == U'*' || next == 0))
            out[i] = kDosDot;
        else if (in[i] == U'*')
            out[i] = next == U'.' ? kDosStar : kAnyStar;
    }
    return out;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    Matcher matcher(ToDosPattern(Decode(pattern)), Decode(name));
    return matcher.Match(0, 0);
}

}  // namespace zev::posix
