// The DOS wildcard rules: FindFirstFile turns '?' into DOS_QM, a '.' before
// '?', '*' or the end into DOS_DOT and a '*' before '.' into DOS_STAR, and the
// file system then matches with those meanings.
#include "WildcardMatch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "names/WindowsNames.h"

namespace zev::posix {

namespace {

// The pattern's wildcards after FindFirstFile's rewriting, as codes past
// every UTF-16 unit. The pattern's other entries and the name are UTF-16
// units, upper-cased (names::UpperCaseUnits): '?' takes one unit, so a
// character outside the BMP takes two, as on Windows. A byte that starts no
// well-formed character is one unit of its own, which code page 932 text
// never converts to, so only '?' and '*' match it.
constexpr char32_t kAnyStar = 0x10001;  // any run of units
constexpr char32_t kDosStar = 0x10002;  // any run, but not past the name's last dot
constexpr char32_t kDosQm = 0x10003;    // one unit, or nothing before a dot or the end
constexpr char32_t kDosDot = 0x10004;   // a dot, or nothing at the end of the name

class Matcher {
public:
    Matcher(std::u32string pattern, std::u16string name)
        : p_(std::move(pattern)), n_(std::move(name)), memo_((p_.size() + 1) * (n_.size() + 1), -1)
    {
        lastDot_ = n_.find_last_of(u'.');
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
            if (nameEnd || n_[ni] == u'.') {
                size_t pj = pi;
                while (pj < p_.size() && p_[pj] == kDosQm)
                    ++pj;
                return Match(pj, ni);
            }
            return Match(pi + 1, ni + 1);
        case kDosDot:
            if (nameEnd)
                return Match(pi + 1, ni);
            return n_[ni] == u'.' && Match(pi + 1, ni + 1);
        default:
            return !nameEnd && n_[ni] == t && Match(pi + 1, ni + 1);
        }
    }

    std::u32string p_;
    std::u16string n_;
    std::vector<int8_t> memo_;
    size_t lastDot_;
};

std::u32string ToDosPattern(const std::u16string& in)
{
    std::u32string out(in.begin(), in.end());
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t next = i + 1 < in.size() ? in[i + 1] : 0;
        if (in[i] == u'?')
            out[i] = kDosQm;
        else if (in[i] == u'.' && (next == u'?' || next == u'*' || next == 0))
            out[i] = kDosDot;
        else if (in[i] == u'*')
            out[i] = next == u'.' ? kDosStar : kAnyStar;
    }
    return out;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    Matcher matcher(ToDosPattern(names::UpperCaseUnits(pattern)), names::UpperCaseUnits(name));
    return matcher.Match(0, 0);
}

}  // namespace zev::posix
