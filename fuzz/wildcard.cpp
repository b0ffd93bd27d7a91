// Wildcard matching of file names. The first byte picks the mode:
// - even: pattern and name are spelt from a small alphabet (ASCII and
//   full-width letters in both cases, '.', '*', '?', a two-byte and a
//   three-byte character, and one outside the BMP, which is two UTF-16 units)
//   and the result must equal a naive backtracking matcher of the DOS rules
//   over UTF-16 units, and must not change when the name's letters change case;
// - odd: raw bytes up to a NUL are the name, the rest the pattern; nothing
//   may crash, and a name without '*' or '?' always matches itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/posix/kernel32/WildcardMatch.h"
#include "support/FuzzPrefix.h"

namespace {

// The spelling of each alphabet entry and its meaning for the reference.
const char* const kAlphabet[] = {"a",        "b",      "A",      "B",         ".", "*", "?", "\xE3\x82\xBD",
                                 "\xC3\xA9", "\uFF41", "\uFF21", "\U0001F600"};
const size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];
const size_t kOutsideBmp = 11;
// The two UTF-16 units of the character outside the BMP, for the reference.
const int kHighUnit = 100, kLowUnit = 101;

// The units an entry of a name stands for: its index, or two for the
// character outside the BMP.
void AppendUnits(size_t entry, std::vector<int>* units)
{
    if (entry == kOutsideBmp) {
        units->push_back(kHighUnit);
        units->push_back(kLowUnit);
    } else {
        units->push_back(static_cast<int>(entry));
    }
}

// Pattern tokens after FindFirstFile's rewriting of '?', '.' and '*'.
enum Token : int { kAnyStar = -1, kDosStar = -2, kDosQm = -3, kDosDot = -4 };

std::vector<int> ToTokens(const std::vector<size_t>& pattern)
{
    std::vector<int> out;
    for (size_t i = 0; i < pattern.size(); i++) {
        std::string c = kAlphabet[pattern[i]];
        std::string next = i + 1 < pattern.size() ? kAlphabet[pattern[i + 1]] : "";
        if (c == "?")
            out.push_back(kDosQm);
        else if (c == "." && (next == "?" || next == "*" || next.empty()))
            out.push_back(kDosDot);
        else if (c == "*")
            out.push_back(next == "." ? kDosStar : kAnyStar);
        else
            AppendUnits(pattern[i], &out);
    }
    return out;
}

bool SameLetter(int a, int b)
{
    // a/A, b/B and full-width a/A are entries 0/2, 1/3 and 9/10.
    auto fold = [](int x) { return x == 2 ? 0 : x == 3 ? 1 : x == 10 ? 9 : x; };
    return fold(a) == fold(b);
}

const int kDot = 4;

// Backtracking, straight from the rules:
// '*' any run; DOS_STAR any run that does not take the name's last dot;
// DOS_QM one character, or nothing when the name is at a dot or its end
// (then the whole run of DOS_QMs is passed); DOS_DOT a dot, or nothing at
// the end of the name.
bool Reference(const std::vector<int>& p, size_t pi, const std::vector<int>& n, size_t ni, size_t lastDot)
{
    if (pi == p.size())
        return ni == n.size();
    const bool end = ni == n.size();
    switch (p[pi]) {
    case kAnyStar:
        for (size_t k = ni; k <= n.size(); k++) {
            if (Reference(p, pi + 1, n, k, lastDot))
                return true;
        }
        return false;
    case kDosStar:
        for (size_t k = ni; k <= n.size(); k++) {
            if (Reference(p, pi + 1, n, k, lastDot))
                return true;
            if (k == lastDot)
                return false;  // the last dot is never taken by DOS_STAR
        }
        return false;
    case kDosQm:
        if (end || n[ni] == kDot) {
            size_t pj = pi;
            while (pj < p.size() && p[pj] == kDosQm)
                pj++;
            return Reference(p, pj, n, ni, lastDot);
        }
        return Reference(p, pi + 1, n, ni + 1, lastDot);
    case kDosDot:
        if (end)
            return Reference(p, pi + 1, n, ni, lastDot);
        return n[ni] == kDot && Reference(p, pi + 1, n, ni + 1, lastDot);
    default:
        return !end && SameLetter(p[pi], n[ni]) && Reference(p, pi + 1, n, ni + 1, lastDot);
    }
}

std::string Spell(const std::vector<size_t>& entries)
{
    std::string s;
    for (size_t e : entries)
        s += kAlphabet[e];
    return s;
}

void AlphabetMode(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const size_t patternLength = data[0] % 11;
    std::vector<size_t> pattern, name;
    for (size_t i = 1; i < size && name.size() < 14; i++) {
        if (pattern.size() < patternLength) {
            pattern.push_back(data[i] % kAlphabetSize);
        } else {
            size_t e = data[i] % (kAlphabetSize - 2);  // names hold no '*' or '?'
            name.push_back(e >= 5 ? e + 2 : e);
        }
    }
    std::vector<int> nameUnits;
    for (size_t e : name)
        AppendUnits(e, &nameUnits);
    size_t lastDot = static_cast<size_t>(-1);
    for (size_t i = 0; i < nameUnits.size(); i++) {
        if (nameUnits[i] == kDot)
            lastDot = i;
    }
    const std::string patternText = Spell(pattern);
    const std::string nameText = Spell(name);
    const bool expected = Reference(ToTokens(pattern), 0, nameUnits, 0, lastDot);
    const bool actual = zev::posix::MatchesWildcard(patternText, nameText);
    if (actual != expected)
        zevfuzz::Fail(expected ? "no match where the rules match" : "a match where the rules do not",
                      patternText + "|" + nameText);

    std::vector<size_t> swapped = name;
    for (size_t& e : swapped) {
        if (e <= 3)
            e ^= 2;  // a <-> A, b <-> B
        else if (e == 9 || e == 10)
            e ^= 9 ^ 10;  // full-width a <-> A
    }
    zevfuzz::Check(zev::posix::MatchesWildcard(patternText, Spell(swapped)) == actual,
                   "the result depends on the name's case", patternText + "|" + nameText);
}

void RawMode(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t nul = bytes.find('\0');
    std::string name = bytes.substr(0, nul);
    std::string pattern = nul == std::string::npos ? "" : bytes.substr(nul + 1);
    zev::posix::MatchesWildcard(pattern, name);
    if (name.find_first_of("*?") == std::string::npos)
        zevfuzz::Check(zev::posix::MatchesWildcard(name, name), "a name does not match itself", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        AlphabetMode(data + 1, size - 1);
    else
        RawMode(data + 1, size - 1);
    return 0;
}
