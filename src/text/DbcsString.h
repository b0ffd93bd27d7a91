// An owned Shift-JIS byte string whose indices, counts and searches are in
// characters (a double-byte character counts as one).
//
// Plain value semantics: every value owns its block; nothing is shared. The
// byte length is kept, and appends grow the block geometrically, so that a
// long log built by many appends costs time in proportion to its length.
// Operations never fail:
// counts are clamped, searches return -1, GetAt past the end gives code 0.
// Running out of memory is not handled: new throws std::bad_alloc, nothing
// catches it, and the program terminates.
#pragma once

#include <cstdint>

#include "text/DbcsChar.h"

class CDbcsString {
public:
    CDbcsString();
    CDbcsString(const char* text);
    CDbcsString(const CDbcsString& other);
    ~CDbcsString();

    // text must not be null; it may point into this value's own bytes.
    void Assign(const char* text);
    CDbcsString& operator=(const CDbcsString& other);
    CDbcsString& operator=(const char* text);

    // The bytes, NUL-terminated; valid until this value next changes.
    const char* GetBuffer() const { return m_buffer; }
    int GetLength() const { return m_size - 1; }
    int GetCharCount() const;
    CDbcsChar GetAt(int index) const;
    // Character index of the first sub at or after character start, counted
    // from the beginning; -1 when there is none, for an empty sub, and for a
    // start below 0 or beyond the character count.
    int Find(const char* sub, int start) const;
    // Character index of the last (possibly overlapping) sub; -1 if none.
    int ReverseFind(const char* sub) const;
    bool operator==(const CDbcsString& other) const;
    bool operator==(const char* text) const;

    CDbcsString Left(int count) const;
    CDbcsString Right(int count) const;
    CDbcsString Mid(int start, int count) const;
    CDbcsString Mid(int start) const;

    // Upper-cases single-byte a-z in place (never a trail byte); returns how
    // many bytes changed.
    int MakeUpper();
    CDbcsString& operator+=(const CDbcsString& other);
    CDbcsString& operator+=(const char* text);

private:
    // Appends length bytes from text, which may lie inside this value's block.
    void Append(const char* text, int length);

    char* m_buffer;
    int32_t m_size;      // bytes in use: the text's byte length + 1
    int32_t m_capacity;  // bytes in the block, at least m_size
};

CDbcsString operator+(CDbcsString left, CDbcsString right);
CDbcsString operator+(CDbcsString left, const char* right);

// Byte length of text up to its terminator, walked character by character.
int DbcsByteLength(const char* text);
// Copies at most maxChars whole characters (all of them when maxChars is
// negative) from src to dest and terminates dest. dest must have room.
void DbcsCopy(char* dest, const char* src, int maxChars);
