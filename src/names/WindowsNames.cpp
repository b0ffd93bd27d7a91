#include "names/WindowsNames.h"

#include <algorithm>
#include <cstdint>

namespace zev::names {

namespace {

// Every unit from `first` to `last` upper-cases to itself plus `delta`.
struct UpperCaseRange {
    char16_t first;
    char16_t last;
    std::int32_t delta;
};

constexpr UpperCaseRange kUpperCaseRanges[] = {
#include "names/UpperCaseTable.inc"
};

// The next character of a UTF-8 name as one or two UTF-16 units; a byte that
// starts no well-formed character comes back as 0xDC00 + byte (a lone low
// surrogate, which no well-formed name holds) so that it equals only itself.
struct Units {
    char16_t unit[2];
    int count;
};

Units NextUnits(std::string_view text, size_t* pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*pos);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && *pos + length <= text.size();
    for (size_t i = 1; valid && i < length; ++i) {
        const unsigned char next = byte(*pos + i);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
    }
    if (valid && length == 3)
        valid = code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
    if (valid && length == 4)
        valid = code >= 0x10000 && code <= 0x10FFFF;
    if (!valid) {
        ++*pos;
        return {{static_cast<char16_t>(0xDC00 + lead), 0}, 1};
    }
    *pos += length;
    if (code < 0x10000)
        return {{static_cast<char16_t>(code), 0}, 1};
    code -= 0x10000;
    return {{static_cast<char16_t>(0xD800 + (code >> 10)), static_cast<char16_t>(0xDC00 + (code & 0x3FF))}, 2};
}

// A name's upper-cased units one at a time, without making them all.
class UpperUnitReader {
public:
    explicit UpperUnitReader(std::string_view name) : name_(name) {}

    bool Next(char16_t* unit)
    {
        if (taken_ == pending_.count) {
            if (pos_ == name_.size())
                return false;
            pending_ = NextUnits(name_, &pos_);
            taken_ = 0;
        }
        *unit = UpperCaseUnit(pending_.unit[taken_++]);
        return true;
    }

private:
    std::string_view name_;
    size_t pos_ = 0;
    Units pending_ = {{0, 0}, 0};
    int taken_ = 0;
};

}  // namespace

char16_t UpperCaseUnit(char16_t unit)
{
    // Most names are ASCII: no search for them.
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    const auto* end = std::end(kUpperCaseRanges);
    const auto* range = std::upper_bound(std::begin(kUpperCaseRanges), end, unit,
                                         [](char16_t u, const UpperCaseRange& r) { return u < r.first; });
    if (range == std::begin(kUpperCaseRanges) || unit > (--range)->last)
        return unit;
    return static_cast<char16_t>(unit + range->delta);
}

std::u16string NameUnits(std::string_view name)
{
    std::u16string units;
    units.reserve(name.size());
    for (size_t pos = 0; pos < name.size();) {
        const Units next = NextUnits(name, &pos);
        units.append(next.unit, static_cast<size_t>(next.count));
    }
    return units;
}

std::u16string UpperCaseUnits(std::string_view name)
{
    std::u16string units = NameUnits(name);
    for (char16_t& unit : units)
        unit = UpperCaseUnit(unit);
    return units;
}

std::string NameCaseKey(std::string_view name)
{
    // Each upper-cased unit as UTF-8 writes a number below 0x10000 (a
    // surrogate too): one byte for ASCII, so that a key is as short as its
    // name, and bytes that compare as the units do.
    std::string key;
    key.reserve(name.size());
    for (size_t pos = 0; pos < name.size();) {
        const Units next = NextUnits(name, &pos);
        for (int i = 0; i < next.count; ++i) {
            const char16_t unit = UpperCaseUnit(next.unit[i]);
            if (unit < 0x80) {
                key.push_back(static_cast<char>(unit));
            } else if (unit < 0x800) {
                key.push_back(static_cast<char>(0xC0 | (unit >> 6)));
                key.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            } else {
                key.push_back(static_cast<char>(0xE0 | (unit >> 12)));
                key.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
                key.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            }
        }
    }
    return key;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    UpperUnitReader x(a), y(b);
    char16_t ux, uy;
    while (true) {
        const bool hasX = x.Next(&ux), hasY = y.Next(&uy);
        if (!hasX || !hasY)
            return hasX == hasY;
        if (ux != uy)
            return false;
    }
}

bool NameOrderLess(std::string_view a, std::string_view b)
{
    // Unit by unit, without a copy: a search sorts each name many times.
    UpperUnitReader x(a), y(b);
    char16_t ux, uy;
    while (true) {
        const bool hasX = x.Next(&ux), hasY = y.Next(&uy);
        if (!hasX || !hasY) {
            if (hasX != hasY)
                return !hasX;
            return a < b;
        }
        if (ux != uy)
            return ux < uy;
    }
}

void SortInNameOrder(std::vector<std::string>* names)
{
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return NameOrderLess(a, b); });
}

}  // namespace zev::names
