/*
 * Turns an int or the first character of a byte string into a 16-bit code, leaving the cut between
 * one and two bytes to DbcsCharSize.
 */
#include "text/DbcsChar.h"

CDbcsChar::CDbcsChar(int code) : m_code(static_cast<uint16_t>(code))
{}

CDbcsChar::CDbcsChar(const char* bytes) : m_code(0)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    if (DbcsCharSize(bytes) == 2)
        m_code = static_cast<uint16_t>(p[0] * 256 + p[1]);
    else
        m_code = p[0];
}

CDbcsChar::CDbcsChar(const CDbcsChar& other) : m_code(other.m_code)
{}

CDbcsChar& CDbcsChar::operator=(const CDbcsChar& other)
{
    m_code = other.m_code;
    return *this;
}

CDbcsChar::~CDbcsChar()
{
    m_code = 0;
}

bool CDbcsChar::IsCode(char c) const
{
    int16_t widened = static_cast<signed char>(c);
    // A char of 0x81 widens to 0xFF81, above any code read from text.
    return static_cast<uint16_t>(widened) == m_code;
}
