// What follows an Esc: the Esc key itself only when nothing does; the
// sequences of the common keys whatever $TERM lists; anything else whole.
#include "host/posix/faces/TerminalScreen.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace zevtest {
namespace {

using zev::posix::DecodeEscape;
using zev::posix::EscapeMeaning;

TEST(EscapeDecodeTest, CompleteSequencesAreKeysOrPassedOver)
{
    struct Case {
        const wchar_t* rest;
        bool complete;  // nothing more came in time
        EscapeMeaning::Kind kind;
        int keyCode;
    };
    const Case cases[] = {
        {L"", true, EscapeMeaning::kLoneEscape, 0},
        {L"", false, EscapeMeaning::kNeedMore, 0},
        // Esc pressed twice is still Esc.
        {L"\x1b", true, EscapeMeaning::kLoneEscape, 0},
        // Home and End as tmux, xterm and the Linux console send them.
        {L"[1~", false, EscapeMeaning::kKey, KEY_HOME},
        {L"[7~", false, EscapeMeaning::kKey, KEY_HOME},
        {L"[H", false, EscapeMeaning::kKey, KEY_HOME},
        {L"OH", false, EscapeMeaning::kKey, KEY_HOME},
        {L"[4~", false, EscapeMeaning::kKey, KEY_END},
        {L"[8~", false, EscapeMeaning::kKey, KEY_END},
        {L"[F", false, EscapeMeaning::kKey, KEY_END},
        {L"OF", false, EscapeMeaning::kKey, KEY_END},
        {L"[5~", false, EscapeMeaning::kKey, KEY_PPAGE},
        {L"[6~", false, EscapeMeaning::kKey, KEY_NPAGE},
        {L"[A", false, EscapeMeaning::kKey, KEY_UP},
        {L"OB", false, EscapeMeaning::kKey, KEY_DOWN},
        {L"[Z", false, EscapeMeaning::kKey, KEY_BTAB},
        {L"OP", false, EscapeMeaning::kKey, KEY_F(1)},
        // Not keys of the dialog: Alt+key, F5 and up, modified keys, Delete,
        // mouse reports, Alt with a sequence.
        {L"x", false, EscapeMeaning::kIgnored, 0},
        {L"[15~", false, EscapeMeaning::kIgnored, 0},
        {L"[24~", false, EscapeMeaning::kIgnored, 0},
        {L"OS", false, EscapeMeaning::kIgnored, 0},
        {L"[1;5F", false, EscapeMeaning::kIgnored, 0},
        {L"[1;3H", false, EscapeMeaning::kIgnored, 0},
        {L"[3~", false, EscapeMeaning::kIgnored, 0},
        {L"[<0;10;5M", false, EscapeMeaning::kIgnored, 0},
        {L"[M !!", false, EscapeMeaning::kIgnored, 0},
        {L"\x1b[1~", false, EscapeMeaning::kIgnored, 0},
        // Cut short: Alt+[ and Alt+O.
        {L"[", true, EscapeMeaning::kIgnored, 0},
        {L"O", true, EscapeMeaning::kIgnored, 0},
        {L"[1", true, EscapeMeaning::kIgnored, 0},
    };
    for (const Case& c : cases) {
        std::wstring rest = c.rest;
        SCOPED_TRACE(std::string(rest.begin(), rest.end()) + (c.complete ? " (complete)" : ""));
        EscapeMeaning meaning = DecodeEscape(rest, c.complete);
        EXPECT_EQ(meaning.kind, c.kind);
        if (c.kind == EscapeMeaning::kKey) {
            EXPECT_EQ(meaning.keyCode, c.keyCode);
        }
    }
}

TEST(EscapeDecodeTest, EveryStartOfASequenceWaitsForMore)
{
    // Read a character at a time, a sequence is never taken for something
    // else before its end.
    for (const wchar_t* whole : {L"[1~", L"[15~", L"[1;5F", L"OH", L"[M !!", L"[<0;10;5M", L"\x1b[A"}) {
        std::wstring sequence = whole;
        for (size_t length = 0; length < sequence.size(); ++length) {
            EXPECT_EQ(DecodeEscape(sequence.substr(0, length), false).kind, EscapeMeaning::kNeedMore)
                << std::string(sequence.begin(), sequence.begin() + static_cast<long>(length));
        }
    }
}

}  // namespace
}  // namespace zevtest
