// Texts of the script (code page 932 bytes) as the checker shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Code page 932 bytes to UTF-8; bytes that stand for no character show as
// U+FFFD and control characters as \t, \r or \xNN, so a message stays one line.
std::string ShowText(std::string_view cp932);

// The terminal cells ShowText's output of these bytes takes: two for a
// double-byte character, one for any other character, the length of an escape.
int ShownCells(std::string_view cp932);

// The first byte offset where the text is not valid code page 932, or -1.
// *loneLead tells whether that is a lead byte with nothing after it.
int FindInvalidCp932(std::string_view bytes, bool* loneLead);

// The edit distance (adjacent swaps count one) between two short texts.
int EditDistance(std::string_view a, std::string_view b);

// The byte offsets of the full-width spaces (U+3000, bytes 0x81 0x40) that
// stand outside double quotes, where the updater splits nothing.
std::vector<size_t> FullWidthSpacesOutsideQuotes(std::string_view cp932);

// The line with those full-width spaces gone: one that stands between two
// words becomes an ASCII space, any other is removed.
std::string WithoutFullWidthSpaces(std::string_view cp932);

// The letters the text begins with (ASCII or full-width, ＡＢＣ or ａｂｃ) as
// upper-case ASCII; *bytes is how many bytes they take and *fullWidth whether
// any of them is full-width.
std::string LeadingLetters(std::string_view cp932, size_t* bytes, bool* fullWidth);

// A key equal for two code page 932 names (file or registry) exactly when
// Windows takes them for the same name: case folded as Windows folds it.
std::string NameKeyCp932(std::string_view cp932);

// The text in double quotes, as ShowText shows it.
std::string ShowQuoted(std::string_view cp932);
