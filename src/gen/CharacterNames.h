// Characters named for people: what zevgen says of a character that code
// page 932 cannot hold, and the look-alike it has instead, if any.
#pragma once

#include <string>

// "U+301C WAVE DASH"; "U+XXXX" alone for a character without a known name.
std::string NameOfCharacter(char32_t code);

// The character that code page 932 holds in place of one it lacks and that
// looks the same (U+301C WAVE DASH -> U+FF5E FULLWIDTH TILDE); 0 for none.
char32_t Cp932LookAlike(char32_t code);

// Why a UTF-8 text cannot be held by code page 932, naming each character it
// lacks once, with its look-alike there ("holds 〜 (U+301C WAVE DASH; code
// page 932 has ～ U+FF5E FULLWIDTH TILDE instead), which code page 932 cannot
// hold"); empty when it can hold all of it.
std::string Cp932Problem(const std::string& utf8);
