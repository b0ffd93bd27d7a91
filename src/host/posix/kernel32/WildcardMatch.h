// Windows wildcard matching of file names, as FindFirstFileA does it.
#pragma once

#include <string_view>

namespace zev::posix {

// True when the file name matches the search pattern (both UTF-8). '*' is
// any run of characters and '?' one character, with the DOS refinements of
// FindFirstFile: "*.*" also matches names without a dot, "*." only names
// without one, and '?' before a dot or at the end may match nothing
// ("file?.txt" matches file.txt). Letters match regardless of ASCII case.
// A name need not be valid UTF-8: each byte that starts no well-formed
// character is one character that only '?' and '*' match.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace zev::posix
