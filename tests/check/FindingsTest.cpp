// One small script per finding: the line and the class the checker reports,
// and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckFixture.h"
#include "check/Codes.h"

namespace {

using zevtest::Sjis;
using zevtest::WriteFile;

// Runs the script checker over tables of small scripts and compares its findings with those listed
// beside each script. A FindingCase pairs a script with its Expected rows; the Findings fixture
// writes the script, the inherited Check runs the checker, and both lists are turned into text
// rows and compared in order. A last test reads the same tables without running the checker and
// asks that every code in kFindingCodes is expected somewhere at every severity it lists. It
// relies on the parameterized test to prove those rows, so a table must be both in kTables and
// instantiated.
struct Expected {
    long long line;
    int column;  // the byte of the line, 1-based
    const char* id;
    Severity severity;
};

// The tables fill this by position and most entries stop after the findings, so the later fields
// need their defaults and a new field belongs at the end. To set sourceFile an entry must also
// write messagePart and installDirBytes, as in "caf?.dll", 0, "caf\xC3\xA9.dll".
struct FindingCase {
    // Also becomes the test's name through Named(), so within one table two titles must still
    // differ once their punctuation and spaces are underscores.
    const char* title;
    // A std::string, because some scripts hold NUL bytes. Those are built with an explicit length,
    // which has to be recounted when the text changes: "RM *\0.bak\r\n" is 11 bytes, and without
    // the 11 the string would end at the star.
    std::string script;
    // Listed in the order the checker reports them, which is not always by column: a tab after REG
    // gives 1:4 tab-after-keyword and then 1:1 no-target. An empty list says that the script must
    // check clean.
    std::vector<Expected> findings;
    const char* messagePart = "";  // a part of the first finding's message, if it matters
    // With 0 the checker falls back on its assumed folder and a path that is too long is a
    // warning; with a real length the same finding is an error.
    int installDirBytes = 0;       // a real install folder's length (--install-dir)
    // The name goes to the Linux file system as it stands, so it can hold what a Windows name
    // cannot, such as the backslashes in "..\\Other\\x.dat".
    const char* sourceFile = "";   // one more file in files/, by its Linux name (UTF-8)
};

// A failing case is named by its title, not shown as bytes.
void PrintTo(const FindingCase& c, std::ostream* os)
{
    *os << c.title;
}

// CheckTest supplies the folder, WriteScript and Check; WithParamInterface supplies the case.
class Findings : public zevtest::CheckTest, public ::testing::WithParamInterface<FindingCase> {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        // Gives CP files\app.exe a real source, so cases about something else do not draw
        // no-source as well. It also makes the folder files exist, which is what "CP file?"
        // matches in the source-only-folders case.
        WriteFile(UpdaterDir() + "/files/app.exe", "app");
    }
};

// The whole list of findings must match, so a case fails on an extra finding as much as on a
// missing one. When the checker learns a new finding, scripts here that happen to draw it need the
// new row too.
TEST_P(Findings, LineAndClass)
{
    const FindingCase& c = GetParam();
    WriteScript(c.script);
    // Written before Check, because the checker matches CP sources against the files on disk. The
    // default "" means no extra file; a null pointer here would be dereferenced.
    if (*c.sourceFile)
        WriteFile(UpdaterDir() + "/files/" + c.sourceFile, "x");
    zevtest::CRecorder report = Check(c.installDirBytes);

    std::vector<std::string> got, want;
    // One finding becomes one line such as "2:4 climbs-out error", so a failed comparison prints
    // readable text and Finding needs no comparison or print function of its own.
    auto row = [](long long line, int column, const char* id, Severity severity) {
        return std::to_string(line) + ":" + std::to_string(column) + " " + id +
               (severity == Severity::kError ? " error" : " warning");
    };
    for (const Finding& f : report.m_findings) {
        got.push_back(row(f.m_line, f.m_column, f.m_id, f.m_severity));
        // Every code is in the table, with the severity it says it has.
        const FindingCode* code = FindFindingCode(f.m_id);
        // ASSERT rather than EXPECT, since the next check reads through the pointer. It leaves the
        // test at once, so an unknown code hides the comparison of the lists below.
        ASSERT_NE(code, nullptr) << f.m_id;
        // m_severities is searched as text and may name both words, so a code such as max-path can
        // be a warning in one case and an error in another.
        EXPECT_NE(std::string(code->m_severities).find(f.m_severity == Severity::kError ? "error" : "warning"),
                  std::string::npos)
            << f.m_id;
    }
    for (const Expected& e : c.findings)
        want.push_back(row(e.line, e.column, e.id, e.severity));
    // Vectors compare element by element, so order and repeats count as well as content.
    EXPECT_EQ(got, want);
    if (*c.messagePart != '\0' && !report.m_findings.empty()) {
        // Looks at the first finding alone; the text of later ones is not checked. The test for an
        // empty list above keeps index 0 valid when the checker reported nothing, which the
        // comparison has already failed.
        EXPECT_NE(report.m_findings[0].m_message.find(c.messagePart), std::string::npos)
            << report.m_findings[0].m_message;
    }
}

const std::string kReg = "REG Software\\Zev\\App App \"\"\r\n";
// Short names for the severities, to keep a table row on one line.
const Severity W = Severity::kWarning;
const Severity E = Severity::kError;

// Keywords, the separator after them and indentation. The column is that of the byte at fault: in
// "RM\t*.bak" the keyword fills columns 1 and 2 and the tab is column 3. For a bare "RM" it is
// also 3, one past the end, where the space is missing. A full-width space takes two bytes and is
// reported at its first. The clean cases mark the limits: comments may be indented, and a tab
// inside quotes is ordinary text.
const std::vector<FindingCase> kLineCases = {
    FindingCase{"clean with comments and blanks",
                "; comment\r\n\r\n   \r\n# another\r\n" + kReg +
                    "// and one more\r\n  ; indented\r\nREM a batch comment\r\nrem\r\n"
                    "CP files\\app.exe \"\"\r\n",
                {}},
    FindingCase{"unknown keyword near CP",
                kReg + "CPY files\\app.exe \"\"\r\n",
                {{2, 1, "unknown-keyword", E}},
                "did you mean CP?"},
    FindingCase{"unknown keyword near MKDIR",
                kReg + "MKDR plugins\r\nRM a\r\n",
                {{2, 1, "unknown-keyword", E}},
                "did you mean MKDIR?"},
    FindingCase{"unknown keyword COPY",
                kReg + "COPY files\\app.exe \"\"\r\n",
                {{2, 1, "unknown-keyword", E}},
                "did you mean CP?"},
    FindingCase{"unknown keyword without suggestion",
                kReg + "NOTE this adds nothing\r\n",
                {{2, 1, "unknown-keyword", E}},
                "\"NOTE\""},
    FindingCase{"no space after the keyword", kReg + "RM\r\n", {{2, 3, "no-space", E}}},
    FindingCase{"before the first REG", "RM old.txt\r\n" + kReg, {{1, 1, "before-first-reg", E}}},
    FindingCase{"tab after the keyword", kReg + "RM\t*.bak\r\n", {{2, 3, "tab-after-keyword", E}}},
    FindingCase{
        "tab after REG", "REG\tSoftware\\Zev\\App App x\r\n", {{1, 4, "tab-after-keyword", E}, {1, 1, "no-target", W}}},
    FindingCase{"leading space", kReg + " RM a\r\n", {{2, 1, "leading-space", E}}},
    FindingCase{"leading tab", kReg + "\tRM a\r\nRM b\r\n", {{2, 1, "leading-space", E}}},
    FindingCase{"full-width space after the keyword",
                kReg + Sjis("CP　files\\app.exe \"\"\r\n") + "RM a\r\n",
                {{2, 3, "fullwidth-space", E}},
                "write CP files\\app.exe \"\""},
    FindingCase{"tab between arguments", kReg + "RM a\tb\r\n", {{2, 5, "tab-in-arguments", W}}},
    FindingCase{"tab inside quotes", kReg + "SHORTCUT app.exe \"-a\t-b\" App\r\n", {}}};

// Arguments and the paths built from them. A missing argument is reported one past the end of the
// line: "CP files\app.exe" is 16 bytes, so column 17. For climbs-out the depth is what counts:
// sub\..\..\x.txt goes one level above the install folder, sub\..\x.txt comes back to it and is
// clean. The MAX_PATH pair sits on the limit: 196 letters give the 260 bytes the message names,
// 195 stay below, so 64 bytes come from the assumed folder and what joins it to the name.
const std::vector<FindingCase> kArgumentCases = {
    FindingCase{"REG without description",
                "REG Software\\Zev\\App App\r\n",
                {{1, 25, "missing-argument", W}},
                "argument 3 (description)"},
    FindingCase{"CP without destination",
                kReg + "CP files\\app.exe\r\n",
                {{2, 17, "missing-argument", W}},
                "argument 2 (destination folder)"},
    FindingCase{"extra argument", kReg + "MKDIR sub extra\r\n", {{2, 11, "extra-argument", W}}, "\"extra\""},
    FindingCase{"trailing space is no extra argument", kReg + "MKDIR sub \r\n", {}},
    FindingCase{"unbalanced quote", kReg + "SHORTCUT app.exe \"\" \"App\r\n", {{2, 21, "unbalanced-quote", W}}},
    FindingCase{"empty pattern", kReg + "RM \r\n", {{2, 4, "empty-argument", W}}},
    FindingCase{"CP destination without backslash", kReg + "CP files\\app.exe sub\r\n", {{2, 18, "cp-destination", W}}},
    FindingCase{"CP destination with backslash", kReg + "MKDIR sub\r\nCP files\\app.exe sub\\\r\n", {}},
    FindingCase{"dot-dot out of the install folder", kReg + "RM sub\\..\\..\\x.txt\r\n", {{2, 4, "climbs-out", E}}},
    FindingCase{"dot-dot that stays inside", kReg + "RM sub\\..\\x.txt\r\n", {}},
    // ソ is 0x83 0x5C: its second byte is no separator, so "ソ.." is one name.
    FindingCase{"dot-dot after a backslash that is a second byte", kReg + Sjis("RM ソ..\\..\\x.txt\r\n"), {}},
    FindingCase{"absolute path", kReg + "MKDIR C:\\Windows\\x\r\n", {{2, 7, "not-relative", E}}},
    FindingCase{
        "CP source climbs out", kReg + "CP ..\\app.exe \"\"\r\n", {{2, 4, "climbs-out", E}, {2, 4, "no-source", E}}},
    FindingCase{"CP source matches nothing", kReg + "CP files\\none.exe \"\"\r\n", {{2, 4, "no-source", E}}},
    FindingCase{"CP source matches only folders", kReg + "CP file? \"\"\r\n", {{2, 4, "source-only-folders", W}}},
    FindingCase{"CP source matches a name without an exact form",
                kReg + "CP files\\*.dll \"\"\r\nRM old.txt\r\n",
                {{2, 4, "source-name", E}},
                "caf?.dll",
                0,
                "caf\xC3\xA9.dll"},
    FindingCase{"CP source matches a Linux name holding a backslash",
                kReg + "CP files\\*.dat \"\"\r\n",
                {{2, 4, "source-name", E}},
                "..?Other?x.dat",
                0,
                "..\\Other\\x.dat"},
    FindingCase{
        "CP source matches an exact Japanese name", kReg + "CP files\\*.txt \"\"\r\n", {}, "", 0, "\xE8\xA1\xA8.txt"},
    FindingCase{
        "shortcut name with a colon", kReg + "SHORTCUT app.exe \"\" \"App: new\"\r\n", {{2, 25, "shortcut-name", E}}},
    FindingCase{
        "shortcut name with a backslash", kReg + "SHORTCUT app.exe \"\" a\\b\r\n", {{2, 22, "shortcut-name", E}}},
    FindingCase{"shortcut name of a device", kReg + "SHORTCUT app.exe \"\" con\r\n", {{2, 21, "shortcut-name", E}}},
    // ソ has the trail byte 0x5C, which is no backslash.
    FindingCase{"shortcut name with a so", kReg + Sjis("SHORTCUT app.exe \"\" ソフト\r\n"), {}},
    FindingCase{"path over MAX_PATH with the assumed folder",
                kReg + "MKDIR " + std::string(196, 'a') + "\r\n",
                {{2, 7, "max-path", W}},
                "260 bytes"},
    FindingCase{"path at MAX_PATH less one", kReg + "MKDIR " + std::string(195, 'a') + "\r\n", {}},
    FindingCase{"path over MAX_PATH with the real folder",
                kReg + "MKDIR " + std::string(100, 'a') + "\r\n",
                {{2, 7, "max-path", E}},
                "",
                160},
    FindingCase{"shortcut file over MAX_PATH",
                kReg + "SHORTCUT app.exe \"\" " + std::string(170, 'n') + "\r\n",
                {{2, 21, "max-path", W}}}};

// The mistakes that change which files are touched, or that nothing reports
// when the update runs.
const std::vector<FindingCase> kDamageCases = {
    FindingCase{"slash in an RM pattern",
                kReg + "RM backup/*.bak\r\nRM a\r\n",
                {{2, 10, "slash-separator", E}},
                "write backup\\*.bak"},
    FindingCase{"slash in a CP source", kReg + "CP files/app.exe \"\"\r\n", {{2, 9, "slash-separator", E}}},
    FindingCase{"slash ending a CP destination",
                kReg + "MKDIR lang\r\nCP files\\app.exe lang/\r\n",
                {{3, 22, "slash-separator", E}},
                "write lang\\"},
    FindingCase{"slash in MKDIR", kReg + "MKDIR help/ja\r\n", {{2, 11, "slash-separator", E}}},
    FindingCase{
        "slash in a SHORTCUT program", kReg + "SHORTCUT bin/app.exe \"\" App\r\n", {{2, 13, "slash-separator", E}}},
    FindingCase{"REG key with its root written out",
                "REG HKEY_CURRENT_USER\\Software\\Zev\\App App \"\"\r\nCP files\\app.exe \"\"\r\n",
                {{1, 5, "reg-root", E}},
                "write REG Software\\Zev\\App"},
    FindingCase{"REG key with HKCU", "REG HKCU\\Software\\Zev\\App App \"\"\r\n", {{1, 5, "reg-root", E}}},
    FindingCase{"REG key under HKLM",
                "reg hklm\\Software\\Zev\\App App \"\"\r\n",
                {{1, 5, "reg-root", E}},
                "only HKEY_CURRENT_USER"},
    FindingCase{"REG key that only begins like a root", "REG HKCUApps\\Zev App \"\"\r\n", {}},
    FindingCase{"RM star", kReg + "RM *\r\n", {{2, 4, "delete-all", W}}, "install folder"},
    FindingCase{"RM star dot star", kReg + "RM *.*\r\n", {{2, 4, "delete-all", W}}},
    FindingCase{"RM star in a folder", kReg + "RM cache\\*\r\n", {{2, 4, "delete-all", W}}, "cache\\"},
    FindingCase{"MKDIR whose parent nothing makes",
                kReg + "MKDIR help\\ja\r\nRM a\r\n",
                {{2, 7, "no-parent", W}},
                "MKDIR help above"},
    FindingCase{"MKDIR whose parent is made above", kReg + "MKDIR Help\r\nMKDIR help\\ja\\\r\n", {}},
    FindingCase{"CP into a folder nothing makes",
                kReg + "CP files\\app.exe plugins\\\r\n",
                {{2, 18, "no-parent", W}},
                "MKDIR plugins"},
    FindingCase{"CP into a folder the previous target made",
                kReg + "MKDIR plugins\r\nREG Software\\Zev\\B B \"\"\r\nCP files\\app.exe plugins\\\r\n",
                {{4, 18, "no-parent", W}}},
    FindingCase{"shortcut without the empty arguments",
                kReg + "SHORTCUT app.exe \"App\"\r\nRM a\r\n",
                {{2, 23, "shortcut-no-name", E}},
                "forgot \"\"?"},
    FindingCase{
        "shortcut with an empty name", kReg + "SHORTCUT app.exe \"\" \"\"\r\n", {{2, 21, "shortcut-no-name", E}}},
    FindingCase{"ignored REG line with a NUL",
                kReg + std::string("REG Software\\Zev\\B\0 B x\r\nRM a\r\n", 31),
                {{2, 19, "ignored-reg", E}},
                "NUL byte at column 19"},
    FindingCase{"ignored REG line too long",
                kReg + "reg Software\\" + std::string(1100, 'k') + " B x\r\nRM a\r\n",
                {{2, 1024, "ignored-reg", E}},
                "1117 bytes"},
    FindingCase{"CP star copies the updater", kReg + "CP * \"\"\r\n", {{2, 4, "cp-updater", W}}, "matches UPDATE"},
    FindingCase{"CP star of a folder", kReg + "CP files\\* \"\"\r\n", {}}};

// Bytes, line ends and encoding, before any meaning. The length cases sit on the limit: ';' and
// 1022 dashes make 1023 bytes and are clean, while "RM " and 1500 letters make 1503 and are
// reported at column 1024, the first byte too many. A missing line end is reported one past the
// last byte, so "RM a" gives column 5. The byte order mark draws two findings, because the three
// bytes in front of REG also keep the line from starting a target.
const std::vector<FindingCase> kTextCases = {
    FindingCase{"byte that is not code page 932", kReg + "RM \x80x\r\n", {{2, 4, "invalid-cp932", W}}, "0x80"},
    FindingCase{"bad trail byte", kReg + "RM \x83\x20x\r\n", {{2, 4, "invalid-cp932", W}}},
    FindingCase{"lone lead byte before the line end", kReg + "RM a\x83\r\nRM b\r\n", {{2, 5, "lone-lead-byte", W}}},
    FindingCase{"lone lead byte at the end of the file",
                kReg + "RM a\x83",
                {{2, 5, "lone-lead-byte", W}, {2, 6, "no-line-end", W}}},
    FindingCase{"line over 1023 bytes",
                kReg + "RM " + std::string(1500, 'a') + "\r\nRM b\r\n",
                {{2, 1024, "line-too-long", E}},
                "1503 bytes"},
    FindingCase{"line of 1023 bytes", kReg + ";" + std::string(1022, '-') + "\r\n", {}},
    FindingCase{"NUL in a line", kReg + std::string("RM *\0.bak\r\n", 11), {{2, 5, "nul-byte", E}}},
    FindingCase{"0x1A before the end", kReg + "RM a\r\n\x1aRM b\r\n", {{3, 1, "eof-byte", E}}, "6 bytes"},
    FindingCase{"0x1A with only line ends after it", kReg + "RM a\r\n\x1a\r\n \r\n", {}},
    // An unread REG line ends the target above: what follows never runs.
    FindingCase{"NUL in a REG line",
                kReg + std::string("REG Software\\Zev\\B B \"x\0y\"\r\nRM *.dll\r\n", 38),
                {{2, 24, "ignored-reg", E}}},
    FindingCase{"REG line over 1023 bytes",
                kReg + "reg Software\\Zev\\B B " + std::string(1100, 'd') + "\r\nRM *.dll\r\n",
                {{2, 1024, "ignored-reg", E}}},
    FindingCase{"NUL in the keyword is no REG line",
                kReg + std::string("REG\0 Software\\Zev\\B B\r\nRM *.dll\r\n", 33),
                {{2, 4, "nul-byte", E}}},
    FindingCase{"0x1A as the last byte", kReg + "RM a\r\n\x1a", {}},
    FindingCase{"no line end at the end", kReg + "RM a", {{2, 5, "no-line-end", W}}},
    FindingCase{"CR-only line ends", "REG Software\\Zev\\App App x\rRM a\rRM b\r", {{1, 1, "cr-line-ends", E}}},
    FindingCase{"lone CR in a line", kReg + "RM a\rb\r\n", {{2, 5, "lone-cr", W}}},
    // The UTF-8 of 写真 happens to pair up as code page 932 characters.
    FindingCase{"UTF-8 text",
                "REG Software\\Zev\\App App 写真\r\nRM a\r\n",
                {{1, 26, "utf-8", E}},
                "iconv -f UTF-8 -t CP932 UPDATE"},
    FindingCase{"UTF-8 byte order mark",
                "\xEF\xBB\xBFREG Software\\Zev\\App App \"\"\r\n",
                {{1, 1, "utf-8", E}, {1, 1, "no-target", W}},
                "tail -c +4 UPDATE | iconv"},
    FindingCase{"code page 932 text is not UTF-8", Sjis("REG Software\\Zev\\App \"フォト\" \"説明\"\r\n"), {}},
    FindingCase{"empty file", "", {{1, 1, "no-target", W}}}};

// A key, a space or a keyword that looks right and is not. Each stands
// where a real script has it: after a target and its operations, with
// operations after it, so that what it does to the lines around it shows.
const std::string kOps = "CP files\\app.exe \"\"\r\nRM old.txt\r\n";

const std::vector<FindingCase> kLookAlikeCases = {
    FindingCase{"REG key that climbs with dot-dot",
                kReg + kOps + "REG Software\\Zev\\..\\..\\Other B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}},
                "holds \"..\""},
    FindingCase{"REG key with slashes",
                kReg + kOps + "REG Software/Vendor/App B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}},
                "write REG Software\\Vendor\\App"},
    FindingCase{"REG key with a trailing backslash",
                kReg + kOps + "REG Software\\Zev\\B\\ B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}},
                "ends in a backslash"},
    FindingCase{"REG key with a leading backslash",
                kReg + kOps + "REG \\Software\\Zev\\B B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}},
                "begins with a backslash"},
    FindingCase{"REG key with an empty part",
                kReg + kOps + "REG Software\\Zev\\\\B B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}},
                "write REG Software\\Zev\\B ..."},
    FindingCase{"REG key with its root is said once",
                kReg + kOps + "REG HKCU\\Software\\Zev\\B\\ B \"\"\r\n" + kOps,
                {{4, 5, "reg-root", E}}},
    // ソ ends in the byte 0x5C, which is no backslash.
    FindingCase{"REG key ending in so", kReg + kOps + Sjis("REG Software\\Zev\\ソ B \"\"\r\n") + kOps, {}},
    FindingCase{"same key on two REG lines",
                kReg + kOps + "REG software\\zev\\APP B \"\"\r\nRM *.exe\r\n",
                {{4, 5, "duplicate-key", W}},
                "REG line 1 too"},
    FindingCase{"same key written with a trailing backslash",
                kReg + kOps + "REG Software\\Zev\\App\\ B \"\"\r\n" + kOps,
                {{4, 5, "reg-key", E}, {4, 5, "duplicate-key", W}}},
    FindingCase{
        "keys that differ only in a longer name", kReg + kOps + "REG Software\\Zev\\App2 B \"\"\r\n" + kOps, {}},
    // The registry folds every letter code page 932 holds, as file names do.
    FindingCase{"same key in full-width letters of either case",
                Sjis("REG Software\\ＡＢＣ A \"\"\r\n") + kOps + Sjis("REG Software\\ａｂｃ B \"\"\r\n") + kOps,
                {{4, 5, "duplicate-key", W}}},
    FindingCase{"same key in Greek and Cyrillic of either case",
                Sjis("REG Software\\ΩЯ A \"\"\r\n") + kOps + Sjis("REG Software\\ωя B \"\"\r\n") + kOps,
                {{4, 5, "duplicate-key", W}}},
    // ツ is 0x83 0x63 and イ 0x83 0x43: upper-casing bytes would make them one key.
    FindingCase{"keys of two katakana",
                Sjis("REG Software\\ツ A \"\"\r\n") + kOps + Sjis("REG Software\\イ B \"\"\r\n") + kOps,
                {}},
    FindingCase{"REG line with an empty name",
                kReg + kOps + "REG Software\\Zev\\B \"\" \"\"\r\n" + kOps,
                {{4, 20, "empty-argument", W}},
                "argument 2 (name)"},
    FindingCase{"full-width space between RM arguments",
                kReg + Sjis("RM old.txt　old.bak\r\n") + kOps,
                {{2, 11, "fullwidth-space", E}},
                "write RM old.txt old.bak"},
    FindingCase{"full-width space before a CP destination",
                kReg + Sjis("CP files\\app.exe　\"\"\r\n") + kOps,
                {{2, 17, "fullwidth-space", E}},
                "write CP files\\app.exe \"\""},
    FindingCase{"full-width space after a REG key",
                kReg + kOps + Sjis("REG Software\\Zev\\B　B \"\"\r\n") + kOps,
                {{4, 19, "fullwidth-space", E}},
                "in the registry key"},
    FindingCase{"full-width space ending a REG line",
                kReg + kOps + Sjis("REG Software\\Zev\\B　\r\n") + kOps,
                {{4, 19, "fullwidth-space", E}},
                "the registry key \"Software\\Zev\\B　\""},
    FindingCase{"REG line with a full-width space still starts its target",
                Sjis("REG Software\\Zev\\App　App \"\"\r\n") + kOps,
                {{1, 21, "fullwidth-space", E}}},
    FindingCase{"full-width space in a SHORTCUT and its fix",
                kReg + Sjis("SHORTCUT app.exe　\"アプリ\"\r\n") + kOps,
                {{2, 17, "fullwidth-space", E}},
                "write SHORTCUT app.exe \"アプリ\""},
    FindingCase{"full-width space in a shortcut name",
                kReg + Sjis("SHORTCUT app.exe \"\" アプリ　新\r\n") + kOps,
                {{2, 27, "fullwidth-space", W}},
                "put the shortcut name in double quotes"},
    FindingCase{"full-width space in a quoted shortcut name",
                kReg + Sjis("SHORTCUT app.exe \"\" \"アプリ　新\"\r\n") + kOps,
                {}},
    FindingCase{"full-width space in a quoted pattern", kReg + Sjis("RM \"old　file.txt\"\r\n") + kOps, {}},
    FindingCase{"line beginning with a full-width space",
                kReg + Sjis("　RM old.txt\r\n") + kOps,
                {{2, 1, "fullwidth-space", E}},
                "write RM old.txt"},
    FindingCase{"keyword in full-width capitals",
                kReg + Sjis("ＣＰ files\\app.exe \"\"\r\n") + kOps,
                {{2, 1, "unknown-keyword", E}},
                "(write it in half-width letters: CP)"},
    FindingCase{"keyword in full-width small letters",
                kReg + Sjis("ｒｍ old.txt\r\n") + kOps,
                {{2, 1, "unknown-keyword", E}},
                "(write it in half-width letters: RM)"},
    FindingCase{"full-width keyword and space",
                kReg + Sjis("ＣＰ　files\\app.exe \"\"\r\n") + kOps,
                {{2, 1, "unknown-keyword", E}},
                "write CP in half-width letters, and an ASCII space after it"},
    FindingCase{"wildcard in a CP destination",
                kReg + "CP files\\app.exe plug*\\\r\n" + kOps,
                {{2, 18, "wildcard-in-folder", E}},
                "the destination \"plug*\\\" holds '*'"},
    FindingCase{"wildcard in a MKDIR folder", kReg + "MKDIR plug?\r\n" + kOps, {{2, 7, "wildcard-in-folder", E}}},
    FindingCase{"shortcut name ending in a dot",
                kReg + "SHORTCUT app.exe \"\" \"App.\"\r\n" + kOps,
                {{2, 21, "shortcut-name", W}}}};

// Turns a title into a name GoogleTest accepts, which may hold letters, digits and underscores:
// "RM star in a folder" becomes RM_star_in_a_folder. Different titles can end up as the same name,
// and GoogleTest refuses duplicates within one instantiation.
std::string Named(const char* title)
{
    std::string name;
    // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte
    // can be.
    for (const char* p = title; *p; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Read by the last test alone. A table left out here does not count towards the codes drawn, and
// one listed here without an INSTANTIATE line below would count although its scripts are never
// run.
const std::vector<const std::vector<FindingCase>*> kTables = {&kLineCases, &kArgumentCases, &kDamageCases, &kTextCases,
                                                              &kLookAlikeCases};

// Puts the title in the test's name in place of an index, so one case can be picked with a filter
// and keeps its name when rows are added above it.
auto CaseName = [](const ::testing::TestParamInfo<FindingCase>& info) { return Named(info.param.title); };
// The first argument becomes the front of the full name, as in
// Lines/Findings.LineAndClass/leading_tab, so equal titles in two tables do not clash.
INSTANTIATE_TEST_SUITE_P(Lines, Findings, ::testing::ValuesIn(kLineCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Arguments, Findings, ::testing::ValuesIn(kArgumentCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Damage, Findings, ::testing::ValuesIn(kDamageCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Text, Findings, ::testing::ValuesIn(kTextCases), CaseName);
INSTANTIATE_TEST_SUITE_P(LookAlikes, Findings, ::testing::ValuesIn(kLookAlikeCases), CaseName);

// A code nobody has seen drawn is a code nobody knows works: every code, at
// every severity it says it has, is drawn by some script above.
TEST(FindingsTable, DrawsEveryCodeAtEverySeverity)
{
    // Holds keys such as "max-path warning". Several scripts may expect the same one; the set
    // keeps it once, so the count below is either 0 or 1.
    std::set<std::string> drawn;
    for (const std::vector<FindingCase>* table : kTables)
        for (const FindingCase& c : *table)
            for (const Expected& e : c.findings)
                drawn.insert(std::string(e.id) + (e.severity == Severity::kError ? " error" : " warning"));
    // Goes from the code table to the scripts, so a code added to kFindingCodes fails here until a
    // case expects it. The other direction, a finding whose code is not in the table, is caught in
    // LineAndClass.
    for (int i = 0; i < kFindingCodeCount; i++) {
        const FindingCode& code = kFindingCodes[i];
        for (const char* severity : {"error", "warning"}) {
            // Skips a severity the code does not claim. A code that lists both words needs a
            // script for each, as fullwidth-space has: an error between RM arguments, a warning
            // inside an unquoted shortcut name.
            if (std::string(code.m_severities).find(severity) == std::string::npos)
                continue;
            // Built exactly like the keys inserted above, id, space and severity word; a change to
            // one form without the other would report every code as not drawn.
            EXPECT_EQ(drawn.count(std::string(code.m_id) + " " + severity), 1u)
                << "no script in the findings table draws " << code.m_id << " as " << severity;
        }
    }
}

}  // namespace
