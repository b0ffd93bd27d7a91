// CDbcsString against a reference model: a byte string cut into characters
// by the lead-byte rule, where a lead byte right before the end is a
// character of its own. The input is a little program: two texts (up to the
// first two NUL bytes), then one operation per byte with its operands taken
// from the bytes after it. Every result and both values are compared with
// the model after each step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/FuzzPrefix.h"
#include "text/DbcsString.h"

namespace {

bool IsLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The model: the bytes and where each character starts.
struct Model {
    std::string bytes;

    std::vector<size_t> Starts() const
    {
        std::vector<size_t> starts;
        for (size_t i = 0; i < bytes.size();) {
            starts.push_back(i);
            i += IsLead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        }
        return starts;
    }
    int Count() const { return static_cast<int>(Starts().size()); }
    // Bytes of the characters [from, to).
    std::string Chars(int from, int to) const
    {
        std::vector<size_t> s = Starts();
        size_t begin = from >= static_cast<int>(s.size()) ? bytes.size() : s[from];
        size_t end = to >= static_cast<int>(s.size()) ? bytes.size() : s[to];
        return bytes.substr(begin, end - begin);
    }
    unsigned Code(int index) const
    {
        std::vector<size_t> s = Starts();
        if (index < 0 || index >= static_cast<int>(s.size()))
            return 0;
        std::string c = Chars(index, index + 1);
        unsigned code = static_cast<unsigned char>(c[0]);
        if (c.size() == 2)
            code = code * 256 + static_cast<unsigned char>(c[1]);
        return code;
    }
    // Character index of sub's first match at a character boundary at or
    // after start that also ends on a boundary.
    int Find(const std::string& sub, int start, bool last) const
    {
        std::vector<size_t> s = Starts();
        if (sub.empty() || start < 0 || start > static_cast<int>(s.size()))
            return -1;
        std::vector<bool> boundary(bytes.size() + 1, false);
        for (size_t b : s)
            boundary[b] = true;
        boundary[bytes.size()] = true;
        int found = -1;
        for (size_t i = static_cast<size_t>(start); i < s.size(); i++) {
            size_t end = s[i] + sub.size();
            if (end <= bytes.size() && boundary[end] && bytes.compare(s[i], sub.size(), sub) == 0) {
                found = static_cast<int>(i);
                if (!last)
                    return found;
            }
        }
        return found;
    }
};

class Program {
public:
    Program(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A small signed number, -3..124, so that clamping is tried.
    int Number() { return static_cast<int>(Byte() % 128) - 3; }
    // Text up to the next NUL (or the end).
    std::string Text()
    {
        std::string s;
        while (at_ < size_ && data_[at_] != 0)
            s.push_back(static_cast<char>(data_[at_++]));
        if (at_ < size_)
            at_++;
        return s;
    }
    // A short text: a length byte, then that many non-zero bytes.
    std::string ShortText()
    {
        size_t n = Byte() % 8;
        std::string s;
        while (s.size() < n && at_ < size_) {
            uint8_t b = Byte();
            if (b != 0)
                s.push_back(static_cast<char>(b));
        }
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void Expect(bool ok, const char* what, const Model& m)
{
    zevfuzz::Check(ok, what, m.bytes);
}

void CheckValue(const CDbcsString& value, const Model& m)
{
    Expect(std::string(value.GetBuffer()) == m.bytes, "bytes differ", m);
    Expect(value.GetLength() == static_cast<int>(m.bytes.size()), "GetLength", m);
    Expect(value.GetCharCount() == m.Count(), "GetCharCount", m);
}

const size_t kMaxBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program program(data, size);
    Model model[2];
    model[0].bytes = program.Text();
    model[1].bytes = program.Text();
    CDbcsString value[2] = {CDbcsString(model[0].bytes.c_str()), CDbcsString(model[1].bytes.c_str())};

    while (!program.AtEnd()) {
        const uint8_t op = program.Byte();
        const int x = op & 1;  // the value worked on
        CDbcsString& v = value[x];
        Model& m = model[x];
        const CDbcsString& other = value[1 - x];
        const Model& om = model[1 - x];
        const int n = m.Count();
        switch ((op >> 1) % 16) {
        case 0: {  // GetAt
            int i = program.Number();
            Expect(v.GetAt(i).GetCode() == m.Code(i), "GetAt", m);
            break;
        }
        case 1: {  // Find
            std::string sub = program.ShortText();
            int start = program.Number();
            Expect(v.Find(sub.c_str(), start) == m.Find(sub, start, false), "Find", m);
            break;
        }
        case 2: {  // ReverseFind
            std::string sub = program.ShortText();
            Expect(v.ReverseFind(sub.c_str()) == m.Find(sub, 0, true), "ReverseFind", m);
            break;
        }
        case 3: {  // Left
            int c = program.Number();
            Model r;
            r.bytes = c <= 0 ? "" : m.Chars(0, c);
            CheckValue(v.Left(c), r);
            break;
        }
        case 4: {  // Right
            int c = program.Number();
            Model r;
            r.bytes = c <= 0 ? "" : m.Chars(c >= n ? 0 : n - c, n);
            CheckValue(v.Right(c), r);
            break;
        }
        case 5: {  // Mid(start, count)
            int s = program.Number();
            int c = program.Number();
            Model r;
            if (s >= 0 && s < n && c != 0)
                r.bytes = m.Chars(s, c < 0 ? n : s + c);
            CheckValue(v.Mid(s, c), r);
            break;
        }
        case 6: {  // Mid(start)
            int s = program.Number();
            Model r;
            if (s >= 0 && s < n)
                r.bytes = m.Chars(s, n);
            CheckValue(v.Mid(s), r);
            break;
        }
        case 7: {  // MakeUpper
            int changed = 0;
            for (size_t i : m.Starts()) {
                char& c = m.bytes[i];
                bool single = !(IsLead(static_cast<unsigned char>(c)) && i + 1 < m.bytes.size());
                if (single && c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 0x20);
                    changed++;
                }
            }
            Expect(v.MakeUpper() == changed, "MakeUpper's count", m);
            break;
        }
        case 8:  // += other value
            if (m.bytes.size() + om.bytes.size() > kMaxBytes)
                break;
            v += other;
            m.bytes += om.bytes;
            break;
        case 9:  // += itself
            if (2 * m.bytes.size() > kMaxBytes)
                break;
            v += v;
            m.bytes += m.bytes;
            break;
        case 10: {  // += raw text
            std::string t = program.ShortText();
            if (m.bytes.size() + t.size() > kMaxBytes)
                break;
            v += t.c_str();
            m.bytes += t;
            break;
        }
        case 11: {  // Assign a pointer into its own bytes, at any byte offset
            size_t offset = program.Byte() % (m.bytes.size() + 1);
            v.Assign(v.GetBuffer() + offset);
            m.bytes = m.bytes.substr(offset);
            break;
        }
        case 12:  // operator= other
            v = other;
            m.bytes = om.bytes;
            break;
        case 13: {  // equality, both forms
            bool same = m.bytes == om.bytes;
            Expect((v == other) == same, "operator== (value)", m);
            Expect((v == other.GetBuffer()) == same, "operator== (text)", m);
            break;
        }
        case 14: {  // operator+ and the copy constructor
            if (m.bytes.size() + om.bytes.size() > kMaxBytes)
                break;
            Model r;
            r.bytes = m.bytes + om.bytes;
            CheckValue(v + other, r);
            CheckValue(v + other.GetBuffer(), r);
            CDbcsString copy(v);
            CheckValue(copy, m);
            break;
        }
        default: {  // DbcsCopy of some characters
            int c = program.Number();
            std::string buffer(m.bytes.size() + 1, '\x7f');
            DbcsCopy(buffer.data(), v.GetBuffer(), c);
            std::string expected = c < 0 ? m.bytes : m.Chars(0, c);
            Expect(std::string(buffer.c_str()) == expected, "DbcsCopy", m);
            break;
        }
        }
        CheckValue(value[0], model[0]);
        CheckValue(value[1], model[1]);
    }
    return 0;
}
