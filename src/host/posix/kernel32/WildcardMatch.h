// Windows wildcard matching of file names, as FindFirstFileA does it.
#pragma once

#include <string_view>

namespace zev::posix {

// True when the file name matches the search pattern (both UTF-8), compared
// as UTF-16 units. '*' is any run of units and '?' one unit (a character
// outside the BMP is two), with the DOS refinements of FindFirstFile: "*.*"
// also matches names without a dot, "*." only names without one, and '?'
// before a dot or at the end may match nothing ("file?.txt" matches
// file.txt). Letters match regardless of case, by Windows' upper-case
// mapping (names::UpperCaseUnit). A name need not be valid UTF-8: each byte
// that starts no well-formed character is one unit that only '?' and '*'
// match.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace zev::posix
