// Reads the UPDATE script one physical line at a time, in the pieces of the
// C runtime's fgets, from a stream opened in text mode (CR LF already read
// as LF, 0x1A already the end).
#pragma once

#include <cstdio>

#include "text/DbcsString.h"

// The longest line text the reader takes whole: its fgets buffer less the
// terminator. Longer lines are ignored, not cut into several commands.
constexpr int kScriptPieceBytes = 1023;

struct ScriptLine {
    CDbcsString m_text;         // the line without its LF; empty when ignored
    long long m_bytes = 0;      // the line's length in bytes, LF excluded
    bool m_hasNul = false;      // a NUL byte somewhere in the line
    bool m_tooLong = false;     // more than kScriptPieceBytes bytes
    bool m_endsWithLf = false;  // false only for a last line without line end
    bool m_regKeyword = false;  // its keyword is REG, ignored or not

    // A line that holds a NUL or does not fit the buffer is never run: read
    // in pieces it would become a different command.
    bool IsIgnored() const { return m_hasNul || m_tooLong; }
    // An ignored line that is still known to be a REG line: nothing of it is
    // read, but it ends the target above it (see EndLastTarget).
    bool IsIgnoredReg() const { return IsIgnored() && m_regKeyword; }
};

// Reads the next physical line into *line; false at the end of the stream.
// Memory stays bounded whatever the line's length: only a line that fits
// keeps its text.
bool ReadScriptLine(FILE* file, ScriptLine* line);
