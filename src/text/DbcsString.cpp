#include "text/DbcsString.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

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
    // Only the bytes that are copied are measured.
    char* block = new char[SkipChars(text, maxChars) - text + 1];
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

CDbcsString::CDbcsString() : m_buffer(nullptr), m_size(0), m_capacity(0)
{
    Assign("");
}

CDbcsString::CDbcsString(const char* text) : m_buffer(nullptr), m_size(0), m_capacity(0)
{
    Assign(text);
}

CDbcsString::CDbcsString(const CDbcsString& other) : m_buffer(nullptr), m_size(0), m_capacity(0)
{
    Assign(other.m_buffer);
}

CDbcsString::~CDbcsString()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void CDbcsString::Assign(const char* text)
{
    int size = DbcsByteLength(text) + 1;
    std::less<const char*> before;
    if (m_buffer != nullptr && !before(text, m_buffer) && before(text, m_buffer + m_size)) {
        // Text from our own block: it only moves towards the start.
        std::memmove(m_buffer, text, size);
        m_size = size;
        return;
    }
    if (size > m_capacity) {
        // Exactly what is needed: most values are never appended to.
        delete[] m_buffer;
        m_buffer = new char[size];
        m_capacity = size;
    }
    std::memcpy(m_buffer, text, size);
    m_size = size;
}

void CDbcsString::Append(const char* text, int length)
{
    if (length == 0)
        return;
    int64_t needed = static_cast<int64_t>(m_size) + length;
    if (needed > INT32_MAX)
        throw std::bad_alloc();
    if (needed > m_capacity) {
        // Doubling keeps a run of appends linear in the final length.
        int64_t capacity =
            std::max<int64_t>(needed, std::min<int64_t>(2 * static_cast<int64_t>(m_capacity), INT32_MAX));
        char* block = new char[capacity];
        std::memcpy(block, m_buffer, m_size);
        // text may lie in the old block (appending to itself): copy it
        // before that block is freed.
        std::less<const char*> before;
        if (!before(text, m_buffer) && before(text, m_buffer + m_size))
            text = block + (text - m_buffer);
        delete[] m_buffer;
        m_buffer = block;
        m_capacity = static_cast<int32_t>(capacity);
    }
    // memmove: the source may overlap the bytes being written (self-append
    // writes past the old terminator while reading from the start).
    std::memmove(m_buffer + m_size - 1, text, length);
    m_size = static_cast<int32_t>(needed);
    m_buffer[m_size - 1] = 0;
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
    int length = GetLength();
    return DbcsByteLength(text) == length && std::memcmp(m_buffer, text, length) == 0;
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
    Append(other.m_buffer, other.GetLength());
    return *this;
}

CDbcsString& CDbcsString::operator+=(const char* text)
{
    Append(text, DbcsByteLength(text));
    return *this;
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
