// One Shift-JIS (code page 932) character as a 16-bit code.
//
// Lead bytes are 0x81-0x9F and 0xE0-0xFC; a lead byte and the byte after it
// form one character. The rule is fixed here and never asks the host's code
// page, so paths and script lines cut the same way on every machine.
#pragma once

#include <cstdint>

// True for a Shift-JIS lead byte.
inline bool IsDbcsLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Bytes in the character that starts at text: 2 for a lead byte with its
// trail byte, 1 for any other byte, 0 at the terminator. A lead byte right
// before the terminator (a line cut inside a character) counts as a
// character of one byte, so no walk ever steps over the terminator.
inline int DbcsCharSize(const char* text)
{
    unsigned char byte = static_cast<unsigned char>(text[0]);
    if (byte == 0)
        return 0;
    if (IsDbcsLeadByte(byte) && text[1] != 0)
        return 2;
    return 1;
}

class CDbcsChar {
public:
    // Keeps the low 16 bits of code.
    explicit CDbcsChar(int code);
    // Reads the character that starts at bytes: lead * 256 + trail for a
    // double-byte character, the byte itself otherwise, 0 at the terminator.
    // A lone lead byte before the terminator reads as that one byte.
    explicit CDbcsChar(const char* bytes);
    CDbcsChar(const CDbcsChar& other);
    CDbcsChar& operator=(const CDbcsChar& other);
    ~CDbcsChar();

    uint16_t GetCode() const { return m_code; }
    bool operator==(const CDbcsChar& other) const { return m_code == other.m_code; }
    // c is sign-extended, as a char passed by a caller would be; so only
    // 0x00-0x7F can ever equal a character read from text.
    bool IsCode(char c) const;

private:
    uint16_t m_code;
};
