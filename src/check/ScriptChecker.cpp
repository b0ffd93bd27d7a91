/*
 * Reads an update script twice and reports what the updater would ignore or misread. Run first
 * hands the raw bytes to ScanBytes, which finds what text mode hides. It then rereads the script
 * line by line in text mode, with the raw stream kept on the same line. An ignored line goes to
 * CheckIgnoredLine, any other to CheckLine and then to FollowPlan, which carries the current
 * target from line to line, so lines must be handled in file order. Findings pass through Report,
 * which counts them in m_summary before handing them on.
 */
#include "check/ScriptChecker.h"

#include "check/CheckText.h"
#include "check/Explain.h"
#include "host/winapi.h"
#include "plan/ScriptCommand.h"
#include "plan/ScriptLineReader.h"

CScriptChecker::CScriptChecker(const CheckOptions& options, CCheckReport& report) : m_options(options), m_report(report)
{}

bool CScriptChecker::Run()
{
    FILE* raw = HostFopen(m_options.m_scriptPath.c_str(), "rb");
    if (raw == NULL)
        return false;
    // This must come before the line loop: it sets m_crOnly, which the last-line check below
    // reads. It leaves the stream at its end, hence the rewind.
    ScanBytes(raw);

    // The second reading is the updater's own: text mode, its line reader.
    // The raw stream follows it line by line, for the lines it ignores.
    fseek(raw, 0, SEEK_SET);
    FILE* file = HostFopen(m_options.m_scriptPath.c_str(), "rt");
    if (file == NULL) {
        fclose(raw);
        return false;
    }
    ScriptLine line;
    long long number = 0;
    bool lastEnded = true;
    long long lastBytes = 0;
    while (ReadScriptLine(file, &line)) {
        number++;
        if (line.IsIgnored()) {
            CheckIgnoredLine(number, line, raw);
        } else {
            // The raw stream skips the line it need not look at.
            int c;
            // The loop also eats the LF, so both streams stand at the start of the same next line.
            // If one line were not consumed here, CheckIgnoredLine would look for its NUL in the
            // wrong line.
            while ((c = getc(raw)) != EOF && c != '\n') {
            }
            // Report compares its line with this number to decide whether to attach the text.
            // Lines count from 1, so the 0 set after the two calls matches none.
            m_currentNumber = number;
            m_currentText = line.m_text.GetBuffer();
            // CheckLine goes first, so it still sees the target as the lines above left it, and
            // its match count is needed by FollowPlan.
            int matches = CheckLine(number, line.m_text);
            FollowPlan(number, line.m_text, matches);
            m_currentNumber = 0;
        }
        lastEnded = line.m_endsWithLf;
        lastBytes = line.m_bytes;
    }
    fclose(file);
    fclose(raw);
    m_summary.m_lines = number;

    // The column is the one after the last byte: a last line of 12 bytes gives 13. A length of 1
    // << 30 or more would not suit an int column and gives 1. A file with CR alone already has its
    // own error.
    if (number > 0 && !lastEnded && !m_crOnly)
        Report(number, static_cast<int>(lastBytes < 1 << 30 ? lastBytes : 0) + 1, Severity::kWarning, "no-line-end",
               "the last line has no line end (CR LF): an editor or a copy may join it to the next");
    if (m_summary.m_targets == 0)
        Report(1, 1, Severity::kWarning, "no-target",
               "the script has no REG line: the updater lists nothing and does nothing");
    return true;
}

void CScriptChecker::CheckIgnoredLine(long long number, const ScriptLine& line, FILE* raw)
{
    // The raw line: where its first NUL is.
    long long offset = 0;
    long long nulAt = -1;
    int c;
    while ((c = getc(raw)) != EOF && c != '\n') {
        if (c == 0 && nulAt < 0)
            nulAt = offset;
        offset++;
    }
    // Offsets count from 0 and columns from 1, so a NUL at offset 4 gives column 5. Without a NUL
    // the column is that of the first byte over the limit.
    int column = nulAt >= 0 && nulAt < (1 << 30) ? static_cast<int>(nulAt) + 1 : kScriptPieceBytes + 1;
    std::string why = line.m_hasNul ? "it holds a NUL byte at column " + std::to_string(column)
                                    : "it is " + std::to_string(line.m_bytes) + " bytes, longer than " +
                                          std::to_string(kScriptPieceBytes);
    // REG is tested before the cause, because losing such a line costs the whole target and not
    // just one operation.
    if (line.IsIgnoredReg()) {
        m_target.m_ended = true;  // as the updater ends its last target
        Report(number, column, Severity::kError, "ignored-reg",
               "the updater ignores this REG line (" + why +
                   "): its program is never updated, and the lines after it up to the next REG line are not run "
                   "for it");
    } else if (line.m_hasNul) {
        Report(number, column, Severity::kError, "nul-byte",
               "the line holds a NUL byte: the updater ignores the whole line (was the file saved as UTF-16?)");
    } else {
        Report(number, column, Severity::kError, "line-too-long",
               "the line is " + std::to_string(line.m_bytes) + " bytes, longer than " +
                   std::to_string(kScriptPieceBytes) + ": the updater ignores the whole line");
    }
}

// Bytes the updater's text-mode reading hides: a 0x1A that ends the script
// early, CR-only line ends (the whole file reads as one line) and UTF-8.
void CScriptChecker::ScanBytes(FILE* file)
{
    // The state below lives outside the chunk loop, so a CR LF pair or a UTF-8 sequence split
    // between two chunks is still read as one.
    unsigned char chunk[65536];
    long long line = 1;
    long long lfs = 0;
    long long loneCrs = 0;
    bool pendingCr = false;
    bool ended = false;  // a 0x1A was seen: the updater reads no further
    long long endLine = 0;
    int endColumn = 1;
    long long afterEnd = 0;
    bool afterEndText = false;  // something but line ends and blanks after the 0x1A
    long long column = 0;       // bytes of the current line before this one
    int utf8Column = 1;
    // UTF-8: still valid, continuation bytes owed, and where text first needed it.
    bool utf8Valid = true;
    int owed = 0;
    long long utf8Line = 0;
    long long offset = 0;
    bool bom = false;

    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < n; i++, offset++) {
            unsigned char b = chunk[i];
            if (ended) {
                afterEnd++;
                afterEndText = afterEndText || (b != '\r' && b != '\n' && b != ' ' && b != '\t');
                continue;
            }
            // Each of the first three bytes must match its own mark byte, and one mismatch clears
            // the flag for good.
            if (offset < 3)
                bom = (offset == 0 || bom) && b == static_cast<unsigned char>("\xEF\xBB\xBF"[offset]);
            // A CR is judged only when the next byte is known. One that is the last byte of the
            // file is therefore not counted.
            if (pendingCr && b != '\n')
                loneCrs++;
            pendingCr = b == '\r';
            if (b == 0x1A) {
                ended = true;
                endLine = line;
                // Here column still counts the bytes before this one: after "RM x" it is 4, and
                // the 0x1A stands at column 5.
                endColumn = column < (1 << 30) ? static_cast<int>(column) + 1 : 1;
                continue;
            }
            column++;
            if (b == '\n') {
                lfs++;
                line++;
                column = 0;
            }
            if (utf8Valid) {
                // Lead bytes set how many continuation bytes must follow, and each of those must
                // have the form 10xxxxxx. Shift-JIS text soon fails: 0x82 0xA0 begins with a byte
                // that cannot lead a sequence.
                if (owed > 0) {
                    if ((b & 0xC0) != 0x80)
                        utf8Valid = false;
                    owed--;
                } else if (b >= 0x80) {
                    if (b >= 0xC2 && b <= 0xDF)
                        owed = 1;
                    else if (b >= 0xE0 && b <= 0xEF)
                        owed = 2;
                    else if (b >= 0xF0 && b <= 0xF4)
                        owed = 3;
                    else
                        utf8Valid = false;
                    // Only the first byte above ASCII is remembered, and 0 means there was none.
                    // column was already raised for this byte, so it needs no + 1.
                    if (utf8Line == 0) {
                        utf8Line = line;
                        utf8Column = column < (1 << 30) ? static_cast<int>(column) : 1;
                    }
                }
            }
        }
    }
    // A sequence cut off by the end of the text is not valid either.
    if (owed > 0)
        utf8Valid = false;

    // When only blanks and line ends follow the 0x1A, no script text is lost and nothing is
    // reported.
    if (ended && afterEndText)
        Report(endLine, endColumn, Severity::kError, "eof-byte",
               "a 0x1A byte (Ctrl-Z) ends the script here: the updater never reads the " + std::to_string(afterEnd) +
                   " bytes after it; remove the byte");
    m_crOnly = lfs == 0 && loneCrs > 0;
    if (m_crOnly)
        Report(1, 1, Severity::kError, "cr-line-ends",
               "the lines end in CR alone: the updater reads the whole file as one line (save it with CR LF "
               "line ends)");
    m_bom = bom;
    // Plain ASCII is valid UTF-8 too but reads the same in both encodings, so a byte above ASCII
    // is required. The mark alone is enough, whatever follows it.
    m_looksUtf8 = bom || (utf8Valid && utf8Line > 0);
    if (bom)
        Report(1, 1, Severity::kError, "utf-8",
               "the file begins with a UTF-8 byte order mark: the updater reads code page 932 and ignores the "
               "first line, whose keyword the mark hides; convert the file without the mark: "
               "tail -c +4 UPDATE | iconv -f UTF-8 -t CP932 > UPDATE.sjis");
    else if (m_looksUtf8)
        Report(utf8Line, utf8Column, Severity::kError, "utf-8",
               "the file is UTF-8: the updater reads code page 932 (Shift-JIS); convert it: "
               "iconv -f UTF-8 -t CP932 UPDATE > UPDATE.sjis");
}

void CScriptChecker::FollowPlan(long long number, const CDbcsString& text, int matches)
{
    // A plan of one target, the current one without its operations: what the
    // line adds to it is what it adds to the updater's plan. An operation
    // line reads only whether the target has ended, so its texts stay out.
    CSafeList<TargetEntry> plan;
    if (m_haveTarget) {
        plan.AddTail(new TargetEntry);
        plan.ElementAt(0).m_ended = m_target.m_ended;
    }

    TargetEntry* added = AddLineToPlan(plan, text);
    // A returned entry means the line began a new target. Its folders start empty, since those
    // made for the previous target do not count for this one.
    if (added != NULL) {
        m_target.m_regKey = added->m_regKey;
        m_target.m_name = added->m_name;
        m_target.m_description = added->m_description;
        m_target.m_ended = false;
        m_haveTarget = true;
        m_madeFolders.clear();
        m_summary.m_targets++;
        if (m_report.WantsPlanLines())
            m_report.OnPlanLine({number, true, ExplainTarget(*added), -1});
        return;
    }
    // Without a target the plan is empty, so that test must precede ElementAt(0). With one, no
    // operation means the line added nothing to count or explain.
    if (!m_haveTarget || plan.ElementAt(0).m_operations.GetCount() == 0)
        return;
    const UpdateOperation& op = plan.ElementAt(0).m_operations.ElementAt(0);
    // The kind indexes an array of four, so a value outside it is left uncounted.
    if (op.m_kind >= 0 && op.m_kind < 4)
        m_summary.m_operations[op.m_kind]++;
    if (m_report.WantsPlanLines())
        m_report.OnPlanLine({number, false, ExplainOperation(op), op.m_kind == OP_CP ? matches : -1});
}

void CScriptChecker::Report(long long line, int column, Severity severity, const char* id, const std::string& message)
{
    if (severity == Severity::kError)
        m_summary.m_errors++;
    else
        m_summary.m_warnings++;
    Finding finding;
    finding.m_line = line;
    finding.m_column = column < 1 ? 1 : column;
    finding.m_severity = severity;
    finding.m_id = id;
    finding.m_message = message;
    finding.m_charColumn = finding.m_column;
    if (line == m_currentNumber) {
        int chars = 0;
        size_t at = 0;
        // Turns the byte column into a character column by stepping over whole characters. With a
        // two-byte character before "A", byte column 3 stops at byte 2 after one character and
        // gives 2. A column on a second byte gives that character's own column, as the last term
        // is then -1.
        while (at < m_currentText.size() && at + 1 < static_cast<size_t>(finding.m_column)) {
            at += DbcsCharSize(m_currentText.c_str() + at);
            chars++;
        }
        finding.m_charColumn = chars + 1 + (finding.m_column - 1 - static_cast<int>(at));
        finding.m_source = ShowText(m_currentText);
        // A column may lie past the end of the text. substr stops at the end, and each byte beyond
        // it adds one cell.
        size_t before = static_cast<size_t>(finding.m_column - 1);
        finding.m_sourceCells = ShownCells(std::string_view(m_currentText).substr(0, before)) +
                                static_cast<int>(before > m_currentText.size() ? before - m_currentText.size() : 0);
    }
    m_report.OnFinding(finding);
}
