#include "text/DbcsString.h"

#include <cstring>
#include <functional>

// Every walk below steps by DbcsCharSize, which treats a lead byte right
// before the terminator as a one-byte character: such a lone lead byte is
// counted, copied and compared like any other byte, and no walk ever reads
// past the terminator.

namespace {

// Steps over at most count characters (all of them when count is negative)
// and returns where it stopped. A negative count is left as it is, so it
// never runs out and never wraps.
const char* SkipChars(const char* text, int count)
{
    while (count != 0 && *text != 0) {
        text += DbcsCharSize(text);
        if (count > 0)
            count--;
    }
    return text;
}

// Whether sub matches the text at text, comparing whole characters of the
// text so that a match can never end inside a double-byte character.
bool MatchesAt(const char* text, const char* sub)
{
    int i = 0;
    while (sub[i] != 0) {
        if (text[i] != sub[i])
            return false;
        if (DbcsCharSize(text + i) == 2) {
            if (text[i + 1] != sub[i + 1])
                return false;
            i += 2;
        } else {
            i += 1;
        }
    }
    return true;
}

// A new value holding at most maxChars characters from text.
CDbcsString CopyChars(const char* text, int maxChars)
{
    char* block = new char[DbcsByteLength(text) + 1];
    DbcsCopy(block, text, maxChars);
    CDbcsString result(block);
    delete[] block;
    return result;
}

}  // namespace

int DbcsByteLength(const char* text)
{
    int length = 0;
    for (int size; (size = DbcsCharSize(text + length)) != 0;)
        length += size;
    return length;
}

void DbcsCopy(char* dest, const char* src, int maxChars)
{
    while (*src != 0 && maxChars != 0) {
        int size = DbcsCharSize(src);
        for (int i = 0; i < size; i++)
            *dest++ = *src++;
        if (maxChars > 0)
            maxChars--;
    }
    *dest = 0;
}

CDbcsString::CDbcsString() : m_buffer(nullptr), m_size(0)
{
    Assign("");
}

CDbcsString::CDbcsString(const char* text) : m_buffer(nullptr), m_size(0)
{
    Assign(text);
}

CDbcsString::CDbcsString(const CDbcsString& other) : m_buffer(nullptr), m_size(0)
{
    Assign(other.m_buffer);
}

CDbcsString::~CDbcsString()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
}

void CDbcsString::Assign(const char* text)
{
    // The old block is freed before the new one is made, so text that lies
    // inside it is first copied aside.
    char* aside = nullptr;
    std::less<const char*> before;
    if (m_buffer != nullptr && !before(text, m_buffer) && before(text, m_buffer + m_size)) {
        int bytes = DbcsByteLength(text) + 1;
        aside = new char[bytes];
        std::memcpy(aside, text, bytes);
        text = aside;
    }
    delete[] m_buffer;
    m_size = DbcsByteLength(text) + 1;
    m_buffer = new char[m_size];
    std::memcpy(m_buffer, text, m_size);
    delete[] aside;
}

CDbcsString& CDbcsString::operator=(const CDbcsString& other)
{
    Assign(other.m_buffer);
    return *this;
}

CDbcsString& CDbcsString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

int CDbcsString::GetLength() const
{
    return DbcsByteLength(m_buffer);
}

int CDbcsString::GetCharCount() const
{
    int count = 0;
    for (const char* p = m_buffer; *p != 0; p += DbcsCharSize(p))
        count++;
    return count;
}

CDbcsChar CDbcsString::GetAt(int index) const
{
    return CDbcsChar(SkipChars(m_buffer, index));
}

int CDbcsString::Find(const char* sub, int start) const
{
    if (start < 0 || start > GetCharCount())
        return -1;
    int position = start;
    for (const char* p = SkipChars(m_buffer, start); *p != 0; p += DbcsCharSize(p)) {
        if (*p == sub[0] && MatchesAt(p, sub))
            return position;
        position++;
    }
    return -1;
}

int CDbcsString::ReverseFind(const char* sub) const
{
    int found = -1;
    int position = 0;
    for (const char* p = m_buffer; *p != 0; p += DbcsCharSize(p)) {
        if (*p == sub[0] && MatchesAt(p, sub))
            found = position;
        position++;
    }
    return found;
}

bool CDbcsString::operator==(const CDbcsString& other) const
{
    int length = GetLength();
    if (length != other.GetLength())
        return false;
    return std::memcmp(m_buffer, other.m_buffer, length) == 0;
}

bool CDbcsString::operator==(const char* text) const
{
    return *this == CDbcsString(text);
}

CDbcsString CDbcsString::Left(int count) const
{
    if (count <= 0)
        return CDbcsString();
    int chars = GetCharCount();
    if (count > chars)
        count = chars;
    return CopyChars(m_buffer, count);
}

CDbcsString CDbcsString::Right(int count) const
{
    if (count <= 0)
        return CDbcsString();
    int chars = GetCharCount();
    int skip = count > chars ? 0 : chars - count;
    return CDbcsString(SkipChars(m_buffer, skip));
}

CDbcsString CDbcsString::Mid(int start, int count) const
{
    const char* from = SkipChars(m_buffer, start);
    if (*from == 0)
        return CDbcsString();
    return CopyChars(from, count);
}

CDbcsString CDbcsString::Mid(int start) const
{
    // Everything from start on; a negative start gives the empty string, as
    // Mid(start, count) would, without computing count - start.
    if (start < 0)
        return CDbcsString();
    return Mid(start, GetCharCount() - start);
}

int CDbcsString::MakeUpper()
{
    int changed = 0;
    for (char* p = m_buffer; *p != 0;) {
        int size = DbcsCharSize(p);
        if (size == 1 && *p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 0x20);
            changed++;
        }
        p += size;
    }
    return changed;
}

CDbcsString& CDbcsString::operator+=(const CDbcsString& other)
{
    int length = GetLength();
    int otherLength = other.GetLength();
    char* joined = new char[length + otherLength + 1];
    std::memcpy(joined, m_buffer, length);
    std::memcpy(joined + length, other.m_buffer, otherLength);
    joined[length + otherLength] = 0;
    Assign(joined);
    delete[] joined;
    return *this;
}

CDbcsString& CDbcsString::operator+=(const char* text)
{
    return *this += CDbcsString(text);
}

CDbcsString operator+(CDbcsString left, CDbcsString right)
{
    CDbcsString result(left);
    result += right;
    return result;
}

CDbcsString operator+(CDbcsString left, const char* right)
{
    CDbcsString result(left);
    result += right;
    return result;
}
