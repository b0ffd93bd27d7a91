// One small script per finding: the line and the class the checker reports,
// and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/CheckFixture.h"

namespace {

using zevtest::Sjis;
using zevtest::WriteFile;

struct Expected {
    long long line;
    const char* id;
    Severity severity;
};

struct FindingCase {
    const char* title;
    std::string script;
    std::vector<Expected> findings;
    const char* messagePart = "";  // a part of the first finding's message, if it matters
    int installDirBytes = 0;       // a real install folder's length (--install-dir)
};

class Findings : public zevtest::CheckTest, public ::testing::WithParamInterface<FindingCase> {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        WriteFile(UpdaterDir() + "/files/app.exe", "app");
    }
};

TEST_P(Findings, LineAndClass)
{
    const FindingCase& c = GetParam();
    WriteScript(c.script);
    zevtest::CRecorder report = Check(c.installDirBytes);

    std::vector<std::pair<long long, std::string>> got, want;
    for (const Finding& f : report.m_findings)
        got.push_back({f.m_line, std::string(f.m_id) + (f.m_severity == Severity::kError ? " error" : " warning")});
    for (const Expected& e : c.findings)
        want.push_back({e.line, std::string(e.id) + (e.severity == Severity::kError ? " error" : " warning")});
    EXPECT_EQ(got, want);
    if (*c.messagePart != '\0' && !report.m_findings.empty()) {
        EXPECT_NE(report.m_findings[0].m_message.find(c.messagePart), std::string::npos)
            << report.m_findings[0].m_message;
    }
}

const std::string kReg = "REG Software\\Zev\\App App \"\"\r\n";
const Severity W = Severity::kWarning;
const Severity E = Severity::kError;

std::string Named(const char* title)
{
    std::string name;
    for (const char* p = title; *p; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Findings,
    ::testing::Values(FindingCase{"clean with comments and blanks",
                                  "; comment\r\n\r\n   \r\n# another\r\n" + kReg +
                                      "// and one more\r\nCP files\\app.exe \"\"\r\n",
                                  {}},
                      FindingCase{"unknown keyword near CP",
                                  kReg + "CPY files\\app.exe \"\"\r\n",
                                  {{2, "unknown-keyword", W}},
                                  "did you mean CP?"},
                      FindingCase{"unknown keyword COPY",
                                  kReg + "COPY files\\app.exe \"\"\r\n",
                                  {{2, "unknown-keyword", W}},
                                  "did you mean CP?"},
                      FindingCase{"unknown keyword without suggestion",
                                  kReg + "NOTE this adds nothing\r\n",
                                  {{2, "unknown-keyword", W}},
                                  "\"NOTE\""},
                      FindingCase{"no space after the keyword", kReg + "RM\r\n", {{2, "no-space", W}}},
                      FindingCase{"before the first REG", "RM old.txt\r\n" + kReg, {{1, "before-first-reg", W}}},
                      FindingCase{"tab after the keyword", kReg + "RM\t*.bak\r\n", {{2, "tab-after-keyword", W}}},
                      FindingCase{"tab after REG",
                                  "REG\tSoftware\\Zev\\App App x\r\n",
                                  {{1, "tab-after-keyword", W}, {1, "no-target", W}}},
                      FindingCase{"leading space", kReg + " RM a\r\n", {{2, "leading-space", W}}},
                      FindingCase{"tab between arguments", kReg + "RM a\tb\r\n", {{2, "tab-in-arguments", W}}}),
    [](const ::testing::TestParamInfo<FindingCase>& info) { return Named(info.param.title); });

INSTANTIATE_TEST_SUITE_P(
    Arguments, Findings,
    ::testing::Values(
        FindingCase{"REG without description",
                    "REG Software\\Zev\\App App\r\n",
                    {{1, "missing-argument", W}},
                    "argument 3 (description)"},
        FindingCase{"CP without destination",
                    kReg + "CP files\\app.exe\r\n",
                    {{2, "missing-argument", W}},
                    "argument 2 (destination folder)"},
        FindingCase{"extra argument", kReg + "MKDIR sub extra\r\n", {{2, "extra-argument", W}}, "\"extra\""},
        FindingCase{"trailing space is no extra argument", kReg + "MKDIR sub \r\n", {}},
        FindingCase{"unbalanced quote", kReg + "SHORTCUT app.exe \"\" \"App\r\n", {{2, "unbalanced-quote", W}}},
        FindingCase{"empty pattern", kReg + "RM \r\n", {{2, "empty-argument", W}}},
        FindingCase{"CP destination without backslash", kReg + "CP files\\app.exe sub\r\n", {{2, "cp-destination", W}}},
        FindingCase{"CP destination with backslash", kReg + "CP files\\app.exe sub\\\r\n", {}},
        FindingCase{"dot-dot out of the install folder", kReg + "RM sub\\..\\..\\x.txt\r\n", {{2, "climbs-out", W}}},
        FindingCase{"dot-dot that stays inside", kReg + "RM sub\\..\\x.txt\r\n", {}},
        FindingCase{"absolute path", kReg + "MKDIR C:\\Windows\\x\r\n", {{2, "climbs-out", W}}},
        FindingCase{
            "CP source climbs out", kReg + "CP ..\\app.exe \"\"\r\n", {{2, "climbs-out", W}, {2, "no-source", E}}},
        FindingCase{"CP source matches nothing", kReg + "CP files\\none.exe \"\"\r\n", {{2, "no-source", E}}},
        FindingCase{"CP source matches only folders", kReg + "CP file? \"\"\r\n", {{2, "source-only-folders", W}}},
        FindingCase{
            "shortcut name with a colon", kReg + "SHORTCUT app.exe \"\" \"App: new\"\r\n", {{2, "shortcut-name", E}}},
        FindingCase{
            "shortcut name with a backslash", kReg + "SHORTCUT app.exe \"\" a\\b\r\n", {{2, "shortcut-name", E}}},
        FindingCase{"shortcut name of a device", kReg + "SHORTCUT app.exe \"\" con\r\n", {{2, "shortcut-name", E}}},
        // ソ has the trail byte 0x5C, which is no backslash.
        FindingCase{"shortcut name with a so", kReg + Sjis("SHORTCUT app.exe \"\" ソフト\r\n"), {}},
        FindingCase{"path over MAX_PATH with the assumed folder",
                    kReg + "MKDIR " + std::string(196, 'a') + "\r\n",
                    {{2, "max-path", W}},
                    "260 bytes"},
        FindingCase{"path at MAX_PATH less one", kReg + "MKDIR " + std::string(195, 'a') + "\r\n", {}},
        FindingCase{"path over MAX_PATH with the real folder",
                    kReg + "MKDIR " + std::string(100, 'a') + "\r\n",
                    {{2, "max-path", E}},
                    "",
                    160},
        FindingCase{"shortcut file over MAX_PATH",
                    kReg + "SHORTCUT app.exe \"\" " + std::string(170, 'n') + "\r\n",
                    {{2, "max-path", W}}}),
    [](const ::testing::TestParamInfo<FindingCase>& info) { return Named(info.param.title); });

INSTANTIATE_TEST_SUITE_P(
    Text, Findings,
    ::testing::Values(
        FindingCase{"byte that is not code page 932", kReg + "RM \x80x\r\n", {{2, "invalid-cp932", W}}, "0x80"},
        FindingCase{"bad trail byte", kReg + "RM \x83\x20x\r\n", {{2, "invalid-cp932", W}}},
        FindingCase{"lone lead byte before the line end", kReg + "RM a\x83\r\nRM b\r\n", {{2, "lone-lead-byte", W}}},
        FindingCase{"lone lead byte at the end of the file",
                    kReg + "RM a\x83",
                    {{2, "lone-lead-byte", W}, {2, "no-line-end", W}}},
        FindingCase{"line over 1023 bytes",
                    kReg + "RM " + std::string(1500, 'a') + "\r\nRM b\r\n",
                    {{2, "line-too-long", W}},
                    "1503 bytes"},
        FindingCase{"line of 1023 bytes", kReg + ";" + std::string(1022, '-') + "\r\n", {}},
        FindingCase{"NUL in a line", kReg + std::string("RM *\0.bak\r\n", 11), {{2, "nul-byte", W}}},
        // An unread REG line ends the target above: what follows never runs.
        FindingCase{"NUL in a REG line",
                    kReg + std::string("REG Software\\Zev\\B B \"x\0y\"\r\nRM *.dll\r\n", 38),
                    {{2, "nul-byte", W}, {2, "ignored-reg", E}}},
        FindingCase{"REG line over 1023 bytes",
                    kReg + "reg Software\\Zev\\B B " + std::string(1100, 'd') + "\r\nRM *.dll\r\n",
                    {{2, "line-too-long", W}, {2, "ignored-reg", E}}},
        FindingCase{"NUL in the keyword is no REG line",
                    kReg + std::string("REG\0 Software\\Zev\\B B\r\nRM *.dll\r\n", 33),
                    {{2, "nul-byte", W}}},
        FindingCase{"0x1A before the end", kReg + "RM a\r\n\x1aRM b\r\n", {{3, "eof-byte", W}}, "6 bytes"},
        FindingCase{"0x1A as the last byte", kReg + "RM a\r\n\x1a", {}},
        FindingCase{"no line end at the end", kReg + "RM a", {{2, "no-line-end", W}}},
        FindingCase{"CR-only line ends", "REG Software\\Zev\\App App x\rRM a\rRM b\r", {{1, "cr-line-ends", E}}},
        FindingCase{"lone CR in a line", kReg + "RM a\rb\r\n", {{2, "lone-cr", W}}},
        // The UTF-8 of 写真 happens to pair up as code page 932 characters.
        FindingCase{"UTF-8 text", "REG Software\\Zev\\App App 写真\r\nRM a\r\n", {{1, "utf-8", E}}, "iconv"},
        FindingCase{"UTF-8 byte order mark",
                    "\xEF\xBB\xBFREG Software\\Zev\\App App \"\"\r\n",
                    {{1, "utf-8", E}, {1, "unknown-keyword", W}, {1, "no-target", W}}},
        FindingCase{"code page 932 text is not UTF-8", Sjis("REG Software\\Zev\\App \"フォト\" \"説明\"\r\n"), {}},
        FindingCase{"empty file", "", {{1, "no-target", W}}}),
    [](const ::testing::TestParamInfo<FindingCase>& info) { return Named(info.param.title); });

}  // namespace
