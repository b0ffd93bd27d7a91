// Texts of the script (code page 932 bytes) as the checker shows them.
#pragma once

#include <string>
#include <string_view>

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
