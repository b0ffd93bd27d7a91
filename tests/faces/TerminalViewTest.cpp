// The terminal face without a terminal: texts to cells, the layout of the
// program's dialogs, and the scrolling of the log box.
#include "host/posix/faces/Headless.h"
#include "host/posix/faces/TerminalLayout.h"
#include "host/posix/faces/TerminalText.h"
#include "host/posix/faces/TerminalView.h"
#include "support/TestSupport.h"
#include "ui/ProgramResources.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <clocale>

namespace zevtest {
namespace {

using namespace zev::posix;

// Display widths come from the C library's UTF-8 tables.
class Utf8Locale : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

std::wstring Shown(const GlyphLine& line)
{
    std::wstring out;
    for (const Glyph& g : line)
        out.push_back(g.ch);
    return out;
}

using TerminalTextTest = Utf8Locale;

TEST_F(TerminalTextTest, EditLinesBreakAtCrLfAndExpandTabsToMultiplesOfEight)
{
    struct Case {
        const char* utf8;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"\tA", {L"        A"}},
        {"ab\tc", {L"ab      c"}},
        {"abcdefgh\tc", {L"abcdefgh        c"}},
        // A wide character takes two columns before the tab.
        {"○ 名前\tx", {L"○ 名前  x"}},
        {"名前を\tx", {L"名前を  x"}},
        {"a\r\nb\r\n", {L"a", L"b", L""}},
        // Only CR LF ends a line; a CR or LF on its own takes no room.
        {"a\nb\rc", {L"abc"}},
        {"", {L""}},
    };
    for (const Case& c : cases) {
        std::vector<GlyphLine> lines = EditLines(Sjis(c.utf8));
        ASSERT_EQ(lines.size(), c.lines.size()) << c.utf8;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(Shown(lines[i]), c.lines[i]) << c.utf8 << " line " << i;
    }
}

TEST_F(TerminalTextTest, JapaneseTextIsMeasuredInCells)
{
    GlyphLine line = TextLine(Sjis("アップデート実行"));
    EXPECT_EQ(line.size(), 8u);
    EXPECT_EQ(LineWidth(line), 16);
    EXPECT_EQ(LineWidth(TextLine(Sjis("ソフト表示"))), 10);  // trail bytes 0x5C stay inside their characters
    EXPECT_EQ(LineWidth(TextLine("README")), 6);
}

TEST_F(TerminalTextTest, ColumnSliceBlanksWideCharactersCutByAnEdge)
{
    GlyphLine line = TextLine(Sjis("aあいb"));  // columns: a 0, あ 1-2, い 3-4, b 5
    struct Case {
        int from, width;
        std::wstring shown;
    };
    const Case cases[] = {
        {0, 6, L"aあいb"}, {0, 8, L"aあいb  "}, {2, 4, L" いb"}, {0, 2, L"a "},
        {1, 3, L"あ "},    {6, 3, L"   "},      {2, 0, L""},     {2, 3, L" い"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnSlice(line, c.from, c.width), c.shown) << c.from << "," << c.width;
}

TEST_F(TerminalTextTest, FitAndWrap)
{
    EXPECT_EQ(FitText(TextLine("OK"), 6, true), L"  OK  ");
    EXPECT_EQ(FitText(TextLine("OK"), 5, false), L"OK   ");
    EXPECT_EQ(FitText(TextLine(Sjis("終了")), 3, false), L"終 ");
    std::vector<GlyphLine> lines = WrapText(TextLine(Sjis("設定ファイル")), 5);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Shown(lines[0]), L"設定");
    EXPECT_EQ(Shown(lines[1]), L"ファ");
    EXPECT_EQ(Shown(lines[2]), L"イル");
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class TerminalLayoutTest : public Utf8Locale {
protected:
    void SetUp() override
    {
        Utf8Locale::SetUp();
        RegisterProgramResources();
        HeadlessTest::ResetWindowModel();
    }
    void TearDown() override { HeadlessTest::ResetWindowModel(); }

    HWND Create(int templateId)
    {
        HWND dialog = CreateDialogParamA(NULL, MAKEINTRESOURCEA(templateId), NULL, PlainDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOWNORMAL);
        return dialog;
    }

    static CellRect CellsOf(const DialogCells& cells, HWND hwnd)
    {
        for (const ControlCells& c : cells.controls)
            if (c.hwnd == hwnd)
                return c.cells;
        ADD_FAILURE() << "control not laid out";
        return CellRect();
    }
};

struct CellsCase {
    int screenRows, screenColumns;
    CellRect frame, log, status, run, readme, exit;
};

TEST_F(TerminalLayoutTest, MainDialogScalesFromDialogUnitsToCells)
{
    HWND dialog = Create(IDD_UPDATER_DIALOG);
    // Full size is 3 dialog units a column and 8 a row: 75 x 31 inside the
    // frame. A smaller terminal squeezes the rows, then the columns; a larger
    // one stretches the whole dialog, the log box most.
    const CellsCase cases[] = {
        {60,
         200,
         {0, 0, 60, 200},
         {3, 7, 46, 186},
         {50, 7, 2, 186},
         {54, 25, 3, 52},
         {54, 78, 3, 44},
         {54, 125, 3, 52}},
        {24, 80, {0, 0, 24, 80}, {2, 4, 17, 73}, {19, 4, 1, 73}, {21, 10, 1, 21}, {21, 31, 1, 18}, {21, 50, 1, 20}},
        {30, 100, {0, 0, 30, 100}, {2, 4, 22, 92}, {25, 4, 1, 92}, {27, 13, 1, 26}, {27, 39, 1, 22}, {27, 62, 1, 26}},
        {16, 60, {0, 0, 16, 60}, {1, 3, 11, 54}, {13, 3, 1, 54}, {14, 8, 1, 15}, {14, 24, 1, 12}, {14, 37, 1, 15}},
    };
    for (const CellsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenColumns) + "x" + std::to_string(c.screenRows));
        DialogCells cells = LayoutDialog(*FindWindowRecord(dialog), c.screenRows, c.screenColumns);
        auto expect = [](const CellRect& actual, const CellRect& wanted, const char* what) {
            EXPECT_EQ(actual.top, wanted.top) << what;
            EXPECT_EQ(actual.left, wanted.left) << what;
            EXPECT_EQ(actual.height, wanted.height) << what;
            EXPECT_EQ(actual.width, wanted.width) << what;
        };
        expect(cells.frame, c.frame, "frame");
        expect(CellsOf(cells, GetDlgItem(dialog, IDC_LOG)), c.log, "log");
        expect(CellsOf(cells, GetDlgItem(dialog, IDC_STATUS)), c.status, "status");
        expect(CellsOf(cells, GetDlgItem(dialog, IDOK)), c.run, "run");
        expect(CellsOf(cells, GetDlgItem(dialog, IDC_README)), c.readme, "readme");
        expect(CellsOf(cells, GetDlgItem(dialog, IDCANCEL)), c.exit, "exit");
        EXPECT_LE(cells.frame.Bottom(), c.screenRows);
        EXPECT_LE(cells.frame.Right(), c.screenColumns);
    }
}

TEST_F(TerminalLayoutTest, ControlsStayInsideTheFrameAndApartOnAnySize)
{
    HWND dialog = Create(IDD_UPDATER_DIALOG);
    for (int rows = 8; rows <= 70; rows += 3) {
        for (int columns = 30; columns <= 220; columns += 7) {
            DialogCells cells = LayoutDialog(*FindWindowRecord(dialog), rows, columns);
            ASSERT_EQ(cells.controls.size(), 5u);
            for (size_t i = 0; i < cells.controls.size(); ++i) {
                const CellRect& a = cells.controls[i].cells;
                EXPECT_GE(a.top, cells.client.top);
                EXPECT_LE(a.Bottom(), cells.client.Bottom()) << columns << "x" << rows;
                EXPECT_GE(a.left, cells.client.left);
                EXPECT_LE(a.Right(), cells.client.Right()) << columns << "x" << rows;
                EXPECT_GE(a.height, 1);
                EXPECT_GE(a.width, 1);
            }
            // The status line and the buttons have rows of their own below the
            // log box once there are rows enough for all three.
            if (rows >= 12) {
                CellRect log = CellsOf(cells, GetDlgItem(dialog, IDC_LOG));
                CellRect status = CellsOf(cells, GetDlgItem(dialog, IDC_STATUS));
                CellRect run = CellsOf(cells, GetDlgItem(dialog, IDOK));
                EXPECT_LE(log.Bottom(), status.top) << columns << "x" << rows;
                EXPECT_LT(status.top, run.top) << columns << "x" << rows;
            }
        }
    }
}

TEST_F(TerminalLayoutTest, ErrorDialogFitsAnEightyColumnTerminal)
{
    HWND dialog = Create(IDD_ERROR);
    DialogCells cells = LayoutDialog(*FindWindowRecord(dialog), 24, 80);
    EXPECT_EQ(cells.frame.width, 64);  // 187 dialog units: 62 columns inside
    EXPECT_EQ(cells.frame.height, 8);  // 49 dialog units: 6 rows inside
    EXPECT_EQ(cells.frame.left, 8);
    EXPECT_EQ(cells.frame.top, 8);
    HWND message = NULL;
    for (HWND child : FindWindowRecord(dialog)->children)
        if (FindWindowRecord(child)->className == "Static")
            message = child;
    CellRect text = CellsOf(cells, message);
    CellRect ok = CellsOf(cells, GetDlgItem(dialog, IDOK));
    EXPECT_LT(text.top, ok.top);
    EXPECT_GE(text.width, LineWidth(TextLine(Sjis("設定ファイルが見つかりません。"))));
}

TEST_F(TerminalLayoutTest, OnlyADialogWithAScrollingEditBoxGrowsWithTheTerminal)
{
    HWND error = Create(IDD_ERROR);
    DialogCells cells = LayoutDialog(*FindWindowRecord(error), 60, 200);
    EXPECT_EQ(cells.frame.width, 64);
    EXPECT_EQ(cells.frame.height, 8);
    EXPECT_EQ(cells.frame.left, 68);  // centred
    EXPECT_EQ(cells.frame.top, 26);
}

TEST_F(TerminalLayoutTest, FromItsMinimumSizeOnADialogFitsAndBelowItTheViewShowsNothing)
{
    for (int templateId : {IDD_UPDATER_DIALOG, IDD_ERROR}) {
        SCOPED_TRACE(templateId);
        HeadlessTest::ResetWindowModel();
        HWND dialog = Create(templateId);
        const Window& record = *FindWindowRecord(dialog);
        int minRows = 0, minColumns = 0;
        MinimumScreen(record, &minRows, &minColumns);
        // 80 x 24 is usable; 30 x 8 is not, where the status line and the
        // buttons shared a row.
        EXPECT_LE(minRows, 24);
        EXPECT_LE(minColumns, 80);
        if (templateId == IDD_UPDATER_DIALOG) {
            EXPECT_GT(minRows, 8);
        }

        // Every size from the minimum on: controls apart in the template are
        // apart on the screen, and buttons show their captions' start.
        for (int rows = minRows; rows <= 70; ++rows) {
            for (int columns = minColumns; columns <= 220; columns += 3) {
                DialogCells cells = LayoutDialog(record, rows, columns);
                ASSERT_TRUE(cells.rowsFit && cells.columnsFit) << columns << "x" << rows;
                for (size_t i = 0; i < cells.controls.size(); ++i)
                    for (size_t j = i + 1; j < cells.controls.size(); ++j) {
                        const CellRect& a = cells.controls[i].cells;
                        const CellRect& b = cells.controls[j].cells;
                        bool apart =
                            a.Bottom() <= b.top || b.Bottom() <= a.top || a.Right() <= b.left || b.Right() <= a.left;
                        ASSERT_TRUE(apart) << columns << "x" << rows << ": controls " << i << " and " << j;
                    }
            }
        }
        EXPECT_FALSE(LayoutDialog(record, minRows - 1, 200).rowsFit);
        EXPECT_FALSE(LayoutDialog(record, 60, minColumns - 1).columnsFit);

        struct Case {
            int rows, columns;
            bool tooSmall;
        };
        const Case cases[] = {
            {minRows, minColumns, false},
            {minRows - 1, 200, true},
            {60, minColumns - 1, true},
            {24, 80, false},
        };
        for (const Case& c : cases) {
            TerminalView view;
            view.Layout(c.rows, c.columns);
            EXPECT_EQ(view.TooSmall(), c.tooSmall) << c.columns << "x" << c.rows;
            EXPECT_EQ(view.Dialogs().empty(), c.tooSmall);
            EXPECT_EQ(view.WindowAt(c.rows / 2, c.columns / 2) == NULL, c.tooSmall);
            if (c.tooSmall) {
                EXPECT_EQ(view.NeededRows(), minRows);
                EXPECT_EQ(view.NeededColumns(), minColumns);
            }
        }
    }
}

class TerminalViewTest : public TerminalLayoutTest {
protected:
    void SetUp() override
    {
        TerminalLayoutTest::SetUp();
        dialog_ = Create(IDD_UPDATER_DIALOG);
        log_ = GetDlgItem(dialog_, IDC_LOG);
    }

    // 30 numbered lines, the tenth one wide.
    static std::string LongLog()
    {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "line " + std::to_string(i) + (i == 9 ? std::string(100, 'x') : "") + "\r\n";
        return text;
    }

    const EditView& View() { return *view_.ViewOf(log_); }

    HWND dialog_ = NULL, log_ = NULL;
    TerminalView view_;
};

TEST_F(TerminalViewTest, KeysScrollTheLogWithinItsText)
{
    SetWindowTextA(log_, LongLog().c_str());
    view_.Layout(24, 80);  // 15 text rows of 71 columns
    ASSERT_NE(view_.ViewOf(log_), nullptr);
    EXPECT_EQ(View().lines.size(), 31u);
    EXPECT_EQ(View().top, 0);

    struct Step {
        EditScroll how;
        int top, left;
        bool moved;
    };
    const Step steps[] = {
        {EditScroll::LineUp, 0, 0, false},    {EditScroll::LineDown, 1, 0, true},  {EditScroll::PageDown, 16, 0, true},
        {EditScroll::PageDown, 16, 0, false}, {EditScroll::PageUp, 1, 0, true},    {EditScroll::Bottom, 16, 0, true},
        {EditScroll::Top, 0, 0, true},        {EditScroll::WheelDown, 3, 0, true}, {EditScroll::Right, 3, 4, true},
        {EditScroll::Left, 3, 0, true},       {EditScroll::Left, 3, 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(view_.Scroll(log_, s.how), s.moved) << static_cast<int>(s.how);
        EXPECT_EQ(View().top, s.top) << static_cast<int>(s.how);
        EXPECT_EQ(View().left, s.left) << static_cast<int>(s.how);
        // What the user sees is what the program asks for.
        EXPECT_EQ(SendMessageA(log_, EM_GETFIRSTVISIBLELINE, 0, 0), s.top);
    }
    // Sideways only as far as the widest line: "line 9" and 100 x's.
    for (int i = 0; i < 40; ++i)
        view_.Scroll(log_, EditScroll::Right);
    EXPECT_EQ(View().left, 106 - 71);
}

// During a run the log grows between layouts: a key that scrolls acts on the
// text as it is by then, and the next layout keeps where the key put the view.
TEST_F(TerminalViewTest, ScrollAfterUnseenAppendsIsKept)
{
    SetWindowTextA(log_, LongLog().c_str());
    view_.Layout(24, 80);
    for (EditScroll how : {EditScroll::Top, EditScroll::PageUp}) {
        SendMessageA(log_, EM_SETSEL, 1000000, 1000000);
        SendMessageA(log_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("one more\r\nand another\r\n"));
        ASSERT_TRUE(view_.Scroll(log_, how));
        int top = View().top;
        view_.Layout(24, 80);
        EXPECT_EQ(View().top, top) << static_cast<int>(how);
        EXPECT_EQ(View().top, how == EditScroll::Top ? 0 : static_cast<int>(View().lines.size()) - 15 - 15);
    }
}

TEST_F(TerminalViewTest, NewTextShowsFromTheTopAsTheEditControlDoes)
{
    SetWindowTextA(log_, LongLog().c_str());
    view_.Layout(24, 80);
    view_.Scroll(log_, EditScroll::Bottom);
    view_.Scroll(log_, EditScroll::Right);
    ASSERT_EQ(View().top, 16);

    // The same text set again still goes back to the top.
    SetWindowTextA(log_, LongLog().c_str());
    view_.Layout(24, 80);
    EXPECT_EQ(View().top, 0);

    view_.Scroll(log_, EditScroll::PageDown);
    SetWindowTextA(log_, (LongLog() + "one more\r\n").c_str());
    view_.Layout(24, 80);
    EXPECT_EQ(View().top, 0);
    EXPECT_EQ(View().left, 0);
    EXPECT_EQ(View().lines.size(), 32u);

    // The program's own scrolling is followed.
    SendMessageA(log_, EM_LINESCROLL, 0, 5);
    view_.Layout(24, 80);
    EXPECT_EQ(View().top, 5);
}

TEST_F(TerminalViewTest, ASmallerTerminalKeepsTheViewInsideTheText)
{
    SetWindowTextA(log_, LongLog().c_str());
    view_.Layout(30, 100);  // 20 text rows
    view_.Scroll(log_, EditScroll::Bottom);
    EXPECT_EQ(View().top, 31 - 20);
    view_.Layout(16, 60);  // 9 text rows: the same first line
    EXPECT_EQ(View().top, 31 - 20);
    view_.Scroll(log_, EditScroll::Bottom);
    EXPECT_EQ(View().top, 31 - 9);
    view_.Layout(30, 100);  // back up to the last full page
    EXPECT_EQ(View().top, 31 - 20);
    view_.Layout(60, 200);  // 44 text rows: all of it
    EXPECT_EQ(View().top, 0);
}

TEST_F(TerminalViewTest, HitTestingFindsTheControlUnderACell)
{
    view_.Layout(24, 80);
    EXPECT_EQ(view_.WindowAt(21, 15), GetDlgItem(dialog_, IDOK));
    EXPECT_EQ(view_.WindowAt(21, 35), GetDlgItem(dialog_, IDC_README));
    EXPECT_EQ(view_.WindowAt(21, 55), GetDlgItem(dialog_, IDCANCEL));
    EXPECT_EQ(view_.WindowAt(5, 10), log_);
    EXPECT_EQ(view_.EditAt(5, 10), log_);
    EXPECT_EQ(view_.EditAt(21, 15), nullptr);
    EXPECT_EQ(view_.WindowAt(0, 30), dialog_);   // the frame
    EXPECT_EQ(view_.WindowAt(0, 0), dialog_);    // the frame's corner: it fills the screen
    EXPECT_EQ(view_.WindowAt(24, 10), nullptr);  // below it
}

std::vector<std::wstring> ShownLines(const EditView& view)
{
    std::vector<std::wstring> shown;
    for (const GlyphLine& line : view.lines)
        shown.push_back(Shown(line));
    return shown;
}

// Text appended at the end (EM_REPLACESEL) is taken in on its own; the lines
// must be those of the whole text laid out afresh, however the appends cut
// it, and the view shows the newest line.
TEST_F(TerminalViewTest, AppendedTextGivesTheLinesOfTheWholeText)
{
    const std::string whole = Sjis("開始\r\n\r\n<< アプリ >>\r\nC:\\a\tb を コピー\r\n") + LongLog() + Sjis("→ 失敗");
    TerminalView fresh;
    SetWindowTextA(log_, whole.c_str());
    fresh.Layout(24, 80);
    const std::vector<std::wstring> expected = ShownLines(*fresh.ViewOf(log_));
    const int widest = fresh.ViewOf(log_)->widestLine;
    ASSERT_EQ(expected.size(), 35u);

    struct Case {
        const char* name;
        std::vector<size_t> cuts;  // byte offsets where one append ends and the next begins
    };
    const Case cases[] = {
        {"whole lines", {6, 8}},
        {"CR and LF in two appends", {5, 7, 30}},
        {"between the bytes of a character", {1, 3, 11}},
        {"one byte at a time", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> cuts = c.cuts;
        if (cuts.empty())
            for (size_t i = 1; i < whole.size(); ++i)
                cuts.push_back(i);
        cuts.push_back(whole.size());
        SetWindowTextA(log_, "");
        view_.Layout(24, 80);
        size_t done = 0;
        for (size_t cut : cuts) {
            std::string piece = whole.substr(done, cut - done);
            SendMessageA(log_, EM_SETSEL, 1000000, 1000000);
            SendMessageA(log_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
            done = cut;
            if (c.cuts.empty() && cut % 7 != 0 && cut != whole.size())
                continue;  // laid out only now and then, as during a busy run
            view_.Layout(24, 80);
        }
        EXPECT_EQ(ShownLines(View()), expected);
        EXPECT_EQ(View().widestLine, widest);
        EXPECT_EQ(View().top, 35 - 15) << "the newest line is at the bottom of the 15 rows";
        EXPECT_EQ(SendMessageA(log_, EM_GETFIRSTVISIBLELINE, 0, 0), 35 - 15);
    }
}

}  // namespace
}  // namespace zevtest
