// The script reader: lines into the plan, the text-mode reading rules, and
// keywords and arguments as a script writer meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UpdaterFixture.h"

namespace {

using zevtest::Sjis;

// The slots stand for m_args[0] to m_args[2]; an argument the line does not give is expected as an
// empty string.
struct ExpectedOperation {
    int kind;
    std::string slot1, slot2, slot3;
};

struct ExpectedTarget {
    std::string regKey, name, description;
    std::vector<ExpectedOperation> operations;
};

class ScriptReader : public zevtest::UpdaterTest {
protected:
    // Compares the plan field by field as bytes, so code page 932 text must survive unchanged.
    // Operations are compared in script order.
    void ExpectPlan(CUpdaterDlg& dlg, const std::vector<ExpectedTarget>& expected)
    {
        CSafeList<TargetEntry>& targets = dlg.Targets();
        // The counts are asserted before indexing, because the list tolerates an index outside but
        // the expected vector does not. A failed ASSERT leaves this helper only; the calling test
        // goes on.
        ASSERT_EQ(targets.GetCount(), static_cast<int>(expected.size()));
        for (int i = 0; i < targets.GetCount(); i++) {
            TargetEntry& t = targets.ElementAt(i);
            const ExpectedTarget& e = expected[i];
            EXPECT_EQ(std::string(t.m_regKey.GetBuffer()), e.regKey) << "target " << i;
            EXPECT_EQ(std::string(t.m_name.GetBuffer()), e.name) << "target " << i;
            EXPECT_EQ(std::string(t.m_description.GetBuffer()), e.description) << "target " << i;
            ASSERT_EQ(t.m_operations.GetCount(), static_cast<int>(e.operations.size())) << "target " << i;
            for (int j = 0; j < t.m_operations.GetCount(); j++) {
                UpdateOperation& op = t.m_operations.ElementAt(j);
                const ExpectedOperation& eo = e.operations[j];
                EXPECT_EQ(op.m_kind, eo.kind) << "target " << i << " op " << j;
                EXPECT_EQ(std::string(op.m_args[0].GetBuffer()), eo.slot1) << "target " << i << " op " << j;
                EXPECT_EQ(std::string(op.m_args[1].GetBuffer()), eo.slot2) << "target " << i << " op " << j;
                EXPECT_EQ(std::string(op.m_args[2].GetBuffer()), eo.slot3) << "target " << i << " op " << j;
                EXPECT_EQ(op.m_args[3].GetLength(), 0) << "slot 4 is never filled";
            }
        }
    }
};

// The first RM stands before any REG line, so it belongs to no target and is missing from the plan
// below. The line starting with a semicolon, the empty line and the NOTE line add nothing, and the
// lower-case cp counts as CP.
const char kWorkedExample[] = "; update script for the sample tools\r\n"
                              "RM old.txt\r\n"
                              "REG Software\\Sample\\PhotoTool \"Photo Tool\" \"Image viewer,Version 2.0 to 2.1\"\r\n"
                              "RM *.bak\r\n"
                              "MKDIR plugins\r\n"
                              "CP files\\phototool.exe \"\"\r\n"
                              "cp files\\plugins\\*.dll plugins\\\r\n"
                              "\r\n"
                              "NOTE lines like this one add nothing\r\n"
                              "SHORTCUT phototool.exe \"\" \"Photo Tool\"\r\n"
                              "REG Software\\Sample\\TextPad TextPad Editor,Version_1.5\r\n"
                              "CP files\\textpad.exe \"\"\r\n";

const std::vector<ExpectedTarget> kWorkedPlan = {
    {"Software\\Sample\\PhotoTool",
     "Photo Tool",
     "Image viewer,Version 2.0 to 2.1",
     {{OP_RM, "*.bak", "", ""},
      {OP_MKDIR, "plugins", "", ""},
      {OP_CP, "files\\phototool.exe", "", ""},
      {OP_CP, "files\\plugins\\*.dll", "plugins\\", ""},
      {OP_SHORTCUT, "phototool.exe", "", "Photo Tool"}}},
    {"Software\\Sample\\TextPad", "TextPad", "Editor,Version_1.5", {{OP_CP, "files\\textpad.exe", "", ""}}},
};

TEST_F(ScriptReader, WorkedExampleGivesThePlan)
{
    WriteScript(kWorkedExample);
    auto dlg = LoadedDialog();
    // Besides the plan, loading must have set the updater's own directory, in Windows form.
    EXPECT_EQ(std::string(dlg->UpdaterDir().GetBuffer()), kUpdaterDirWindows);
    ExpectPlan(*dlg, kWorkedPlan);
}

TEST_F(ScriptReader, LfLineEndsReadAsCrLf)
{
    // The same script with its CRs removed has to give an identical plan.
    std::string lf;
    for (const char* p = kWorkedExample; *p; ++p)
        if (*p != '\r')
            lf += *p;
    WriteScript(lf);
    auto dlg = LoadedDialog();
    ExpectPlan(*dlg, kWorkedPlan);
}

TEST_F(ScriptReader, JapaneseNamesAndDescriptionsKeepTheirBytes)
{
    // ソ (0x83 0x5C) and 表 (0x95 0x5C) carry a backslash as trail byte.
    std::string script = Sjis("REG Software\\ゼブ\\写真 写真ツール \"画像ビューア,バージョン 2.0 ソフト表示\"\r\n"
                              "CP files\\ソフト.exe \"\"\r\n"
                              "SHORTCUT ソフト.exe \"/x ソ\" ソフト表\r\n");
    WriteScript(script);
    auto dlg = LoadedDialog();
    ExpectPlan(*dlg, {{Sjis("Software\\ゼブ\\写真"),
                       Sjis("写真ツール"),
                       Sjis("画像ビューア,バージョン 2.0 ソフト表示"),
                       {{OP_CP, Sjis("files\\ソフト.exe"), "", ""},
                        {OP_SHORTCUT, Sjis("ソフト.exe"), Sjis("/x ソ"), Sjis("ソフト表")}}}});
}

struct LineCase {
    const char* title;
    std::string script;
    std::vector<ExpectedTarget> plan;
};

// One body for several suites below: a case is a script and its complete plan. Titles need to be
// unique only within their suite.
class ScriptLines : public ScriptReader, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ScriptLines, ReadAsSpecified)
{
    WriteScript(GetParam().script);
    auto dlg = LoadedDialog();
    ExpectPlan(*dlg, GetParam().plan);
}

// Opens a target with an empty description, so that the operations a case adds after it have
// somewhere to go.
const std::string kReg = "REG Software\\T T \"\"\n";

// The keyword ends at the first space. "RM" alone therefore adds nothing, while "RM " adds an
// operation with an empty argument; a leading space leaves the keyword empty, and a tab becomes
// part of it. Further spaces before the arguments are skipped.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ScriptLines,
    ::testing::Values(
        LineCase{"empty file", "", {}}, LineCase{"only operations", "RM a\nCP b c\n", {}},
        LineCase{"keyword case",
                 "reg K1 one\nReg K2 two\nrEg K3 three\n",
                 {{"K1", "one", "", {}}, {"K2", "two", "", {}}, {"K3", "three", "", {}}}},
        LineCase{"tab is not a separator", "REG\tK1 one\n", {}},
        LineCase{"keyword alone", kReg + "RM\n", {{"Software\\T", "T", "", {}}}},
        LineCase{"keyword and one space", kReg + "RM \n", {{"Software\\T", "T", "", {{OP_RM, "", "", ""}}}}},
        LineCase{"leading space", kReg + " RM a\n", {{"Software\\T", "T", "", {}}}},
        LineCase{
            "two spaces after the keyword", kReg + "CP  a b\n", {{"Software\\T", "T", "", {{OP_CP, "a", "b", ""}}}}},
        LineCase{"extra arguments dropped",
                 kReg + "SHORTCUT a b c d e\nMKDIR x y\n",
                 {{"Software\\T", "T", "", {{OP_SHORTCUT, "a", "b", "c"}, {OP_MKDIR, "x", "", ""}}}}},
        LineCase{"short lines read missing arguments as empty",
                 "REG K\nCP a\nSHORTCUT t\n",
                 {{"K", "", "", {{OP_CP, "a", "", ""}, {OP_SHORTCUT, "t", "", ""}}}}},
        LineCase{"same key twice makes two targets",
                 "REG K a\nREG K b\nRM x\n",
                 {{"K", "a", "", {}}, {"K", "b", "", {{OP_RM, "x", "", ""}}}}},
        LineCase{"operations go to the last target",
                 "REG K1 a\nRM x\nREG K2 b\nRM y\n",
                 {{"K1", "a", "", {{OP_RM, "x", "", ""}}}, {"K2", "b", "", {{OP_RM, "y", "", ""}}}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // "tab is not a separator" becomes tab_is_not_a_separator, since GoogleTest takes no
        // spaces in case names.
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Only a CR directly before an LF belongs to the line end. 0x1A ends the input even in mid-line,
// but the text before it still counts: "RM a", 0x1A, " b" removes a. A NUL drops its own line and
// reading goes on with the next. Scripts holding a NUL are built with a length, as a plain literal
// would stop there.
INSTANTIATE_TEST_SUITE_P(
    TextMode, ScriptLines,
    ::testing::Values(
        LineCase{
            "lone CR stays in the text", kReg + "RM a\rb\n", {{"Software\\T", "T", "", {{OP_RM, "a\rb", "", ""}}}}},
        LineCase{
            "CR as the last byte stays", kReg + "RM last\r", {{"Software\\T", "T", "", {{OP_RM, "last\r", "", ""}}}}},
        LineCase{"last line needs no LF", kReg + "RM last", {{"Software\\T", "T", "", {{OP_RM, "last", "", ""}}}}},
        LineCase{"0x1A ends the script", kReg + "RM a\n\x1aRM b\n", {{"Software\\T", "T", "", {{OP_RM, "a", "", ""}}}}},
        LineCase{"0x1A inside a line", kReg + "RM a\x1a b\nRM c\n", {{"Software\\T", "T", "", {{OP_RM, "a", "", ""}}}}},
        LineCase{"a line holding a NUL is ignored",
                 kReg + std::string("RM a\0 b c\nRM d\n", 15),
                 {{"Software\\T", "T", "", {{OP_RM, "d", "", ""}}}}},
        LineCase{"a NUL ignores a REG line too", std::string("REG K\0 x\nRM a\n", 13), {}},
        LineCase{"a NUL at the very start",
                 kReg + std::string("\0RM a\nRM b\n", 12),
                 {{"Software\\T", "T", "", {{OP_RM, "b", "", ""}}}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A REG line the reader ignores (a NUL, or longer than 1023 bytes) makes no
// target but ends the one above it: the operations after it, meant for the
// target it names, belong to no target until the next REG line that is read.
// A line is a REG line by its keyword, the bytes before its first space.
const std::string kAboveIt = "REG KA A \"\"\nCP a.txt \"\"\n";
// One operation of each kind, so that a kind attached to the wrong target shows up.
const std::string kOperationsAfterIt = "RM *.dll\nCP b.txt \"\"\nMKDIR sub\nSHORTCUT b.exe \"\" B\n";
// Shows that operations are accepted again once a REG line has been read.
const std::string kRegReadAfterIt = "REG KC C \"\"\nRM c.tmp\n";
// The plan for KA when the ignored line ended it: its own copy and nothing from the lines that
// follow. Otherwise the RM *.dll meant for KB would be run for KA.
const ExpectedTarget kTargetAbove = {"KA", "A", "", {{OP_CP, "a.txt", "", ""}}};
const ExpectedTarget kTargetReadAfter = {"KC", "C", "", {{OP_RM, "c.tmp", "", ""}}};
// kTargetAbove when the line is no REG line: the operations are A's.
const ExpectedTarget kTargetAboveWithAll = {"KA",
                                            "A",
                                            "",
                                            {{OP_CP, "a.txt", "", ""},
                                             {OP_RM, "*.dll", "", ""},
                                             {OP_CP, "b.txt", "", ""},
                                             {OP_MKDIR, "sub", "", ""},
                                             {OP_SHORTCUT, "b.exe", "", "B"}}};

// The script of the case: a target, the unsafe line, operations after it,
// and a REG line that is read.
std::string AroundUnsafe(const std::string& line)
{
    // The line end is added here, so the cases pass their line without one.
    return kAboveIt + line + "\n" + kOperationsAfterIt + kRegReadAfterIt;
}

// Longer than a piece by itself, whatever stands before it on the line.
const std::string kLongDescription(1100, 'd');

// "reg KB B " is 9 bytes, so 1015 more make 1024, one too many. With 2100 bytes and a NUL the line
// is 2110 long, so the NUL sits in the third piece, and the line must still count as one ignored
// REG line. In the last case a semicolon and 1022 dashes fill the first piece, so REG opens the
// second; the keyword must come from the start of the line, not from the start of a piece.
INSTANTIATE_TEST_SUITE_P(
    IgnoredReg, ScriptLines,
    ::testing::Values(
        LineCase{"NUL in the description",
                 AroundUnsafe(std::string("REG KB B \"x\0y\"", 14)),
                 {kTargetAbove, kTargetReadAfter}},
        LineCase{"NUL right after the space", AroundUnsafe(std::string("REG \0", 5)), {kTargetAbove, kTargetReadAfter}},
        LineCase{"description of 1100 bytes",
                 AroundUnsafe("REG KB B " + kLongDescription),
                 {kTargetAbove, kTargetReadAfter}},
        LineCase{"1024 bytes in lower case",
                 AroundUnsafe("reg KB B " + std::string(1024 - 9, 'd')),
                 {kTargetAbove, kTargetReadAfter}},
        LineCase{"three pieces with a NUL in the last",
                 AroundUnsafe("Reg KB B " + std::string(2100, 'd') + std::string("\0", 1)),
                 {kTargetAbove, kTargetReadAfter}},
        LineCase{"two ignored REG lines",
                 kAboveIt + std::string("REG KB B \0\n", 11) + kOperationsAfterIt + "REG KB2 " + kLongDescription +
                     "\n" + kOperationsAfterIt + kRegReadAfterIt,
                 {kTargetAbove, kTargetReadAfter}},
        LineCase{"ignored REG line at the end keeps the target above",
                 kAboveIt + std::string("REG KB B \0", 10),
                 {kTargetAbove}},
        LineCase{"ignored REG line before any target",
                 std::string("REG KB B \0\n", 11) + kOperationsAfterIt + kRegReadAfterIt,
                 {kTargetReadAfter}},
        // Not REG lines: their keywords differ, so they end nothing.
        LineCase{"NUL inside the keyword",
                 AroundUnsafe(std::string("RE\0G KB B", 9)),
                 {kTargetAboveWithAll, kTargetReadAfter}},
        LineCase{"NUL before the first space",
                 AroundUnsafe(std::string("REG\0 KB B", 9)),
                 {kTargetAboveWithAll, kTargetReadAfter}},
        LineCase{"long line of REG and a tab",
                 AroundUnsafe("REG\tKB B " + kLongDescription),
                 {kTargetAboveWithAll, kTargetReadAfter}},
        LineCase{
            "long line of REGX", AroundUnsafe("REGX KB " + kLongDescription), {kTargetAboveWithAll, kTargetReadAfter}},
        LineCase{"long line with REG in its second piece",
                 AroundUnsafe(";" + std::string(1022, '-') + "REG KB B"),
                 {kTargetAboveWithAll, kTargetReadAfter}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // The same naming rule as in the suites above: what is no letter or digit becomes an
        // underscore.
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Lines are read in pieces of at most 1023 bytes. A longer line is never run,
// neither its first piece nor the rest: cut, it would be a different command.
struct LongCase {
    const char* title;
    std::string line;  // without its line end
    // Kept apart from the line because it does not count towards the 1023 bytes.
    const char* end;   // the line end after it
    bool runs;         // read as one RM line (else ignored)
};

class LongLines : public ScriptReader, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongLines, RunWholeOrNotAtAll)
{
    const LongCase& c = GetParam();
    // The closing RM z must run in every case. It shows that the reader skips to the end of a long
    // line and picks up again at the next one.
    WriteScript(kReg + c.line + c.end + "RM z\n");
    auto dlg = LoadedDialog();
    std::vector<ExpectedOperation> ops;
    // Cutting off the 3 bytes of "RM " leaves the argument, which must arrive at full length.
    if (c.runs)
        ops.push_back({OP_RM, c.line.substr(3), "", ""});
    ops.push_back({OP_RM, "z", "", ""});
    ExpectPlan(*dlg, {{"Software\\T", "T", "", ops}});
}

// The byte count includes "RM ", so RmLine(1023) carries a 1020-byte argument. It must be at least
// 3: a negative difference would turn into a huge string length.
std::string RmLine(int bytes, char fill = 'a')
{
    return "RM " + std::string(bytes - 3, fill);
}
// A line that holds more commands after its first piece.
std::string WithTail(int firstPiece, const std::string& tail)
{
    // With a first piece of 1023 bytes the tail starts exactly where the second piece does, so a
    // reader that took pieces for lines would run it as a command.
    return RmLine(firstPiece) + tail;
}

// The limit lies between 1023 and 1024 bytes, with the line end not counted, so CR LF after 1023
// bytes still fits. The three-piece line is 1023 + 1023 + 4 bytes and would yield three RM
// commands if its pieces were read separately. In the last case the byte over the limit is a lead
// byte with no trail byte after it.
INSTANTIATE_TEST_SUITE_P(
    Pieces, LongLines,
    ::testing::Values(LongCase{"1022 bytes", RmLine(1022), "\n", true},
                      LongCase{"exactly 1023 bytes fits", RmLine(1023), "\n", true},
                      LongCase{"exactly 1023 bytes before CR LF", RmLine(1023), "\r\n", true},
                      LongCase{"1024 bytes", RmLine(1024), "\n", false},
                      LongCase{"tail command after 1023 bytes", WithTail(1023, "RM bbbb"), "\n", false},
                      LongCase{"three pieces", WithTail(1023, RmLine(1023, 'b') + "RM c"), "\r\n", false},
                      LongCase{"1024 bytes ending in a lone lead byte", RmLine(1023) + "\x83", "\n", false}),
    [](const ::testing::TestParamInfo<LongCase>& info) {
        std::string name;
        for (const char* p = info.param.title; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(ScriptReader, LineOf1023BytesAtTheEndWithoutLineEndRuns)
{
    // A full piece with no line end after it looks like the start of a longer line until the end
    // of the file shows it is complete.
    std::string line = RmLine(1023);
    WriteScript(kReg + line);
    auto dlg = LoadedDialog();
    ExpectPlan(*dlg, {{"Software\\T", "T", "", {{OP_RM, line.substr(3), "", ""}}}});
}

// A long line cut inside a double-byte character: nothing of it runs, and
// the trail byte that would start the next piece is not read as a line.
TEST_F(ScriptReader, PieceBoundaryInsideADoubleByteCharacterIsSafe)
{
    // "RM " and 1019 letters make 1022 bytes. The lead byte 0x83 of ソ is then byte 1023, the last
    // of the first piece, and its trail byte 0x5C opens the second.
    std::string arg(1023 - 3 - 1, 'a');
    std::string so = Sjis("ソ");
    WriteScript(kReg + "RM " + arg + so + "\nRM z\n");
    auto dlg = LoadedDialog();
    // Just the RM z after the long line is left; neither the shortened name nor the stray
    // backslash makes an operation.
    ExpectPlan(*dlg, {{"Software\\T", "T", "", {{OP_RM, "z", "", ""}}}});
}

}  // namespace
