/*
 * Names Unicode characters and explains in words why a UTF-8 text does not fit code page 932.
 * Cp932Problem steps through the text with NextCharacter, tries each character by converting it
 * there and back, and describes those that fail through NameOfCharacter and Cp932LookAlike. A name
 * comes from the generated table or, failing that, from the rules in NameByRule. Nothing is kept
 * between calls.
 */
#include "gen/CharacterNames.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "host/LinuxHost.h"

namespace {

struct NamedCharacter {
    char32_t m_code;
    const char* m_name;
};

// The included entries must stay sorted by code, because NameOfCharacter searches them by halves.
// One out of order could hide itself or others.
const NamedCharacter kNames[] = {
#include "gen/UnicodeNames.inc"
};

// The characters where Linux and Mac input and Windows' code page 932 part:
// the Unicode mapping of the JIS standard against Microsoft's.
const std::pair<char32_t, char32_t> kLookAlikes[] = {
    {0x00A2, 0xFFE0},  // cent sign
    {0x00A3, 0xFFE1},  // pound sign
    {0x00A6, 0xFFE4},  // broken bar
    {0x00AC, 0xFFE2},  // not sign
    {0x2014, 0x2015},  // em dash -> horizontal bar
    {0x2016, 0x2225},  // double vertical line -> parallel to
    {0x203E, 0xFFE3},  // overline -> full-width macron
    {0x2212, 0xFF0D},  // minus sign -> full-width hyphen-minus
    {0x301C, 0xFF5E},  // wave dash -> full-width tilde
};

std::string Hex(char32_t code)
{
    // Four digits are the least, not the most: U+00A2 is padded, U+20000 keeps five. Even eight
    // digits fit with the prefix and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// The names Unicode gives by rule.
std::string NameByRule(char32_t code)
{
    const bool ideograph = (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ||
                           (code >= 0x20000 && code <= 0x3134F) || (code >= 0xF900 && code <= 0xFAFF);
    // substr(2) drops the "U+", so 0x4E00 gives "CJK UNIFIED IDEOGRAPH-4E00".
    if (ideograph)
        return (code >= 0xF900 && code <= 0xFAFF ? "CJK COMPATIBILITY IDEOGRAPH-" : "CJK UNIFIED IDEOGRAPH-") +
               Hex(code).substr(2);
    if (code >= 0xAC00 && code <= 0xD7A3) {
        static const char* const kLeads[] = {"G",  "GG", "N", "D",  "DD", "R", "M", "B", "BB", "S",
                                             "SS", "",   "J", "JJ", "C",  "K", "T", "P", "H"};
        static const char* const kVowels[] = {"A",  "AE", "YA", "YAE", "EO", "E",  "YEO", "YE", "O",  "WA", "WAE",
                                              "OE", "YO", "U",  "WEO", "WE", "WI", "YU",  "EU", "YI", "I"};
        static const char* const kTails[] = {"",   "G",  "GG", "GS", "N",  "NJ", "NH", "D", "L",  "LG",
                                             "LM", "LB", "LS", "LT", "LP", "LH", "M",  "B", "BS", "S",
                                             "SS", "NG", "J",  "C",  "K",  "T",  "P",  "H"};
        // Syllables are ordered by lead, then vowel, then tail, with 21 * 28 = 588 for each lead.
        // U+D55C has index 10588: lead 18 is "H", the rest 4 gives vowel 0 "A" and tail 4 "N", so
        // the name ends in "HAN". The empty strings stand for a silent lead and a missing tail,
        // and must keep their places.
        unsigned index = code - 0xAC00;
        return std::string("HANGUL SYLLABLE ") + kLeads[index / (21 * 28)] + kVowels[(index % (21 * 28)) / 28] +
               kTails[index % 28];
    }
    return "";
}

void AppendUtf8(char32_t code, std::string* out)
{
    // Each branch puts the high bits in the lead byte and six bits in each byte after it: U+FF5E
    // becomes EF BD 9E.
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (code >> 18));
        *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The next character of UTF-8 text at *at; false for bytes that are not
// UTF-8 (one byte is then taken).
bool NextCharacter(const std::string& text, size_t* at, char32_t* code, std::string* bytes)
{
    // *at must lie inside the text. A byte that cannot lead a sequence gets length 0, and a
    // sequence running past the end is refused before its bytes are read. After false, *code holds
    // no usable value.
    const unsigned char first = static_cast<unsigned char>(text[*at]);
    const int length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
    bool valid = length > 0 && *at + length <= text.size();
    char32_t value = length == 1 ? first : length == 2 ? (first & 0x1F) : length == 3 ? (first & 0x0F) : (first & 0x07);
    for (int i = 1; valid && i < length; i++) {
        const unsigned char next = static_cast<unsigned char>(text[*at + i]);
        valid = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3F);
    }
    *bytes = text.substr(*at, valid ? length : 1);
    *at += valid ? length : 1;
    *code = value;
    return valid;
}

bool FitsCp932(const std::string& utf8)
{
    // Success of the conversion alone is not enough: the way back must give the same bytes, so a
    // character replaced by a similar one does not count as held.
    std::string cp932, back;
    return zev::host::Utf8ToCp932(utf8, &cp932) && zev::host::Cp932ToUtf8(cp932, &back) && back == utf8;
}

}  // namespace

std::string NameOfCharacter(char32_t code)
{
    // lower_bound gives the first entry not below the code, which may be a later character, so
    // equality is checked before its name is used.
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), code,
                               [](const NamedCharacter& named, char32_t wanted) { return named.m_code < wanted; });
    if (it != std::end(kNames) && it->m_code == code)
        return Hex(code) + " " + it->m_name;
    std::string byRule = NameByRule(code);
    return byRule.empty() ? Hex(code) : Hex(code) + " " + byRule;
}

char32_t Cp932LookAlike(char32_t code)
{
    for (const auto& [lacking, held] : kLookAlikes)
        if (lacking == code)
            return held;
    return 0;
}

std::string Cp932Problem(const std::string& utf8)
{
    std::vector<std::string> lacking;
    std::vector<char32_t> seen;
    bool badBytes = false;
    // The loop has no step of its own: NextCharacter moves at by at least one byte, even on bad
    // input.
    for (size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        std::string bytes;
        if (!NextCharacter(utf8, &at, &code, &bytes)) {
            badBytes = true;
            continue;
        }
        // seen holds only characters already listed as lacking, so a repeated one is named once.
        if (std::find(seen.begin(), seen.end(), code) != seen.end() || FitsCp932(bytes))
            continue;
        seen.push_back(code);
        std::string said = bytes + " (" + NameOfCharacter(code);
        if (char32_t held = Cp932LookAlike(code)) {
            said += "; code page 932 has ";
            AppendUtf8(held, &said);
            // These marks follow a kana as separate characters: U+304B with U+3099 is the
            // decomposed form of U+304C, which the code page does hold.
            said += " " + NameOfCharacter(held) + " instead";
        } else if (code == 0x3099 || code == 0x309A) {
            said += ": the name is decomposed, as macOS writes names; compose it (NFC)";
        }
        lacking.push_back(said + ")");
    }
    if (lacking.empty() && !badBytes)
        return "";
    std::string problem = "holds ";
    // Joins the entries as "a, b and c", with a lone entry left bare.
    for (size_t i = 0; i < lacking.size(); i++)
        problem += (i == 0 ? "" : i + 1 == lacking.size() ? " and " : ", ") + lacking[i];
    if (badBytes)
        problem += std::string(lacking.empty() ? "" : " and ") + "bytes that are not UTF-8";
    return problem + ", which code page 932 cannot hold";
}
