#include "Cp932Failures.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <memory>

namespace zevtest {

namespace {

// One code page 932 character as UTF-8, or false.
bool CharToUtf8(const char* bytes, size_t length, std::string* out)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char buffer[8];
    char* src = const_cast<char*>(bytes);
    char* dst = buffer;
    size_t srcLeft = length, dstLeft = sizeof buffer;
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    iconv_close(cd);
    if (ok)
        out->append(buffer, sizeof buffer - dstLeft);
    return ok;
}

// The length of the UTF-8 sequence at `i`, or 0 when none starts there.
size_t Utf8Length(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

// The length of the code page 932 character at `i` (a byte above 0x7F),
// or 0 when none starts there.
size_t Cp932Length(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xA1 && c <= 0xDF)
        return 1;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 >= s.size())
        return 0;
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC) ? 2 : 0;
}

// Raw bytes with code page 932 characters written as UTF-8; UTF-8 that is
// there already wins. False when some byte is neither.
bool RawToUtf8(const std::string& bytes, std::string* out)
{
    bool all = true;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out->push_back(bytes[i++]);
            continue;
        }
        if (size_t n = Utf8Length(bytes, i)) {
            out->append(bytes, i, n);
            i += n;
            continue;
        }
        size_t n = Cp932Length(bytes, i);
        if (n == 0 || !CharToUtf8(bytes.data() + i, n, out)) {
            all = false;
            out->push_back(bytes[i]);
            n = 1;
        }
        i += n;
    }
    return all;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of a one-letter escape (\n), or -1.
int SimpleEscape(char e)
{
    static const char kPairs[][2] = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'},  {'0', '\0'}, {'a', '\a'},  {'b', '\b'},
                                     {'f', '\f'}, {'v', '\v'}, {'\\', '\\'}, {'"', '"'},  {'\'', '\''}, {'?', '?'}};
    for (const auto& pair : kPairs)
        if (pair[0] == e)
            return pair[1];
    return -1;
}

// Reads escaped text from `i` up to a closing quote (`quoted`) or the end
// of the line into `bytes`. Returns the index after it, or npos when an
// escape is not one GoogleTest writes.
size_t ReadEscapes(const std::string& s, size_t i, bool quoted, std::string* bytes, bool* escapedHigh)
{
    while (true) {
        if (i >= s.size() || (!quoted && s[i] == '\n'))
            return quoted ? std::string::npos : i;
        char c = s[i++];
        if (quoted && c == '"')
            return i;
        if (c != '\\') {
            bytes->push_back(c);
            continue;
        }
        if (i >= s.size())
            return std::string::npos;
        char e = s[i++];
        if (e == 'x') {
            int value = 0, digits = 0;
            for (int d; digits < 2 && i < s.size() && (d = HexDigit(s[i])) >= 0; ++i, ++digits)
                value = value * 16 + d;
            if (digits == 0)
                return std::string::npos;
            *escapedHigh = *escapedHigh || value >= 0x80;
            bytes->push_back(static_cast<char>(value));
            continue;
        }
        int simple = SimpleEscape(e);
        if (simple < 0)
            return std::string::npos;
        bytes->push_back(static_cast<char>(simple));
    }
}

// Reads the string GoogleTest printed at `i` (an opening quote), in pieces
// "..." "..." where it broke it before a hex digit. Returns the index after
// it, or npos when it is not one.
size_t ReadPrintedString(const std::string& s, size_t i, std::string* bytes, bool* escapedHigh)
{
    while (i < s.size() && s[i] == '"') {
        i = ReadEscapes(s, i + 1, true, bytes, escapedHigh);
        if (i == std::string::npos || s.compare(i, 2, " \"") != 0)
            break;
        ++i;
    }
    return i;
}

std::string Escaped(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Passes every event on to GoogleTest's own printer, with the messages of
// the failures rewritten.
class Cp932FailurePrinter final : public ::testing::TestEventListener {
public:
    explicit Cp932FailurePrinter(::testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        std::string message = Cp932AsUtf8(result.message());
        printer_->OnTestPartResult(
            ::testing::TestPartResult(result.type(), result.file_name(), result.line_number(), message.c_str()));
    }

    void OnTestProgramStart(const ::testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
    void OnTestStart(const ::testing::TestInfo& t) override { printer_->OnTestStart(t); }
    void OnTestDisabled(const ::testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
    void OnTestEnd(const ::testing::TestInfo& t) override { printer_->OnTestEnd(t); }
    void OnTestSuiteEnd(const ::testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override
    {
        printer_->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override { printer_->OnTestIterationEnd(u, i); }
    void OnTestProgramEnd(const ::testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<::testing::TestEventListener> printer_;
};

bool g_installed = false;

// Put in place once the flags are read, when GoogleTest's printer is the
// one the flags chose.
class InstallPrinter final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (g_installed)
            return;
        ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
        ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
        if (printer == nullptr)
            return;
        listeners.Append(new Cp932FailurePrinter(printer));
        g_installed = true;
    }
};

const auto* const kInstall = ::testing::AddGlobalTestEnvironment(new InstallPrinter);

}  // namespace

std::string Cp932AsUtf8(const std::string& message)
{
    std::string printed;
    for (size_t i = 0; i < message.size();) {
        if (message[i] == '"') {
            std::string bytes, utf8;
            bool escapedHigh = false;
            size_t end = ReadPrintedString(message, i, &bytes, &escapedHigh);
            if (end != std::string::npos && escapedHigh && RawToUtf8(bytes, &utf8)) {
                printed += "\"" + Escaped(utf8) + "\"";
                i = end;
                continue;
            }
        }
        printed.push_back(message[i++]);
    }
    // The lines of a diff are escaped without quotes.
    std::string lines;
    for (size_t i = 0; i < printed.size();) {
        std::string bytes, utf8;
        bool escapedHigh = false;
        size_t end = ReadEscapes(printed, i, false, &bytes, &escapedHigh);
        if (end != std::string::npos && escapedHigh && RawToUtf8(bytes, &utf8)) {
            lines += Escaped(utf8);
        } else {
            end = printed.find('\n', i);
            end = end == std::string::npos ? printed.size() : end;
            lines.append(printed, i, end - i);
        }
        if (end < printed.size())
            lines.push_back('\n');
        i = end + 1;
    }
    std::string out;
    RawToUtf8(lines, &out);
    return out;
}

bool FailuresShowCp932AsUtf8()
{
    return g_installed;
}

}  // namespace zevtest
