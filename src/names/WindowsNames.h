// File and registry names compared as Windows compares them: case folded by
// the upper-case mapping Windows uses, one UTF-16 unit at a time, and names
// ordered as NTFS orders a folder. Names are UTF-8; a byte that starts no
// well-formed character is a unit of its own, equal only to itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zev::names {

// The upper-case form Windows gives a UTF-16 unit, for every character code
// page 932 holds (UpperCaseTable.inc); any other unit is its own.
char16_t UpperCaseUnit(char16_t unit);

// The UTF-16 units of a UTF-8 name, as they are (not upper-cased). A byte
// that starts no well-formed character is the unit 0xDC00 + byte, a lone low
// surrogate that no well-formed name holds.
std::u16string NameUnits(std::string_view name);

// The units of a name, each upper-cased: what Windows compares.
std::u16string UpperCaseUnits(std::string_view name);

// A key equal for two names exactly when Windows takes them for the same
// name; keys compare, byte by byte, in the order of NameOrderLess. As short
// as the name for an ASCII one.
std::string NameCaseKey(std::string_view name);

// Whether two names are the same name to Windows.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The order of names in an NTFS folder: by their upper-cased UTF-16 units,
// as unsigned numbers. Names that differ only in case, which one folder on
// Linux can hold, come in the order of their bytes.
bool NameOrderLess(std::string_view a, std::string_view b);

// Sorts names into that order.
void SortInNameOrder(std::vector<std::string>* names);

}  // namespace zev::names
