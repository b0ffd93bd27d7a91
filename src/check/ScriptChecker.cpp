#include "check/ScriptChecker.h"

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
    ScanBytes(raw);
    fclose(raw);

    // The second reading is the updater's own: text mode, its line reader.
    FILE* file = HostFopen(m_options.m_scriptPath.c_str(), "rt");
    if (file == NULL)
        return false;
    ScriptLine line;
    long long number = 0;
    bool lastEnded = true;
    while (ReadScriptLine(file, &line)) {
        number++;
        if (line.m_hasNul)
            Report(number, Severity::kWarning, "nul-byte",
                   "the line holds a NUL byte: the updater ignores the whole line");
        if (line.m_tooLong)
            Report(number, Severity::kWarning, "line-too-long",
                   "the line is " + std::to_string(line.m_bytes) + " bytes, longer than " +
                       std::to_string(kScriptPieceBytes) + ": the updater ignores the whole line");
        if (line.IsIgnoredReg()) {
            Report(number, Severity::kError, "ignored-reg",
                   "the updater cannot read this REG line: its program is never listed or updated, and the "
                   "operation lines after it, up to the next REG line, never run");
            m_target.m_ended = true;  // as the updater ends its last target
        }
        if (!line.IsIgnored()) {
            int matches = CheckLine(number, line.m_text);
            FollowPlan(number, line.m_text, matches);
        }
        lastEnded = line.m_endsWithLf;
    }
    fclose(file);
    m_summary.m_lines = number;

    if (number > 0 && !lastEnded && !m_crOnly)
        Report(number, Severity::kWarning, "no-line-end",
               "the last line has no line end (CR LF): an editor or a copy may join it to the next");
    if (m_summary.m_targets == 0)
        Report(1, Severity::kWarning, "no-target",
               "the script has no REG line: the updater lists nothing and does nothing");
    return true;
}

// Bytes the updater's text-mode reading hides: a 0x1A that ends the script
// early, CR-only line ends (the whole file reads as one line) and UTF-8.
void CScriptChecker::ScanBytes(FILE* file)
{
    unsigned char chunk[65536];
    long long line = 1;
    long long lfs = 0;
    long long loneCrs = 0;
    bool pendingCr = false;
    bool ended = false;  // a 0x1A was seen: the updater reads no further
    long long endLine = 0;
    long long afterEnd = 0;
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
                continue;
            }
            if (offset < 3)
                bom = (offset == 0 || bom) && b == "\xEF\xBB\xBF"[offset];
            if (pendingCr && b != '\n')
                loneCrs++;
            pendingCr = b == '\r';
            if (b == 0x1A) {
                ended = true;
                endLine = line;
                continue;
            }
            if (b == '\n') {
                lfs++;
                line++;
            }
            if (utf8Valid) {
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
                    if (utf8Line == 0)
                        utf8Line = line;
                }
            }
        }
    }
    if (owed > 0)
        utf8Valid = false;

    if (ended && afterEnd > 0)
        Report(endLine, Severity::kWarning, "eof-byte",
               "a 0x1A byte ends the script here: the updater never reads the " + std::to_string(afterEnd) +
                   " bytes after it");
    m_crOnly = lfs == 0 && loneCrs > 0;
    if (m_crOnly)
        Report(1, Severity::kError, "cr-line-ends",
               "the lines end in CR alone: the updater reads the whole file as one line (save it with CR LF "
               "line ends)");
    m_looksUtf8 = bom || (utf8Valid && utf8Line > 0);
    if (m_looksUtf8)
        Report(bom ? 1 : utf8Line, Severity::kError, "utf-8",
               std::string(bom ? "the file begins with a UTF-8 byte order mark" : "the file looks like UTF-8") +
                   ": the updater reads code page 932; convert it with iconv -f UTF-8 -t CP932");
}

void CScriptChecker::FollowPlan(long long number, const CDbcsString& text, int matches)
{
    // A plan of one target, the current one without its operations: what the
    // line adds to it is what it adds to the updater's plan.
    CSafeList<TargetEntry> plan;
    if (m_haveTarget) {
        plan.AddTail(new TargetEntry);
        TargetEntry& current = plan.ElementAt(0);
        current.m_regKey = m_target.m_regKey;
        current.m_name = m_target.m_name;
        current.m_description = m_target.m_description;
        current.m_ended = m_target.m_ended;
    }

    TargetEntry* added = AddLineToPlan(plan, text);
    if (added != NULL) {
        m_target.m_regKey = added->m_regKey;
        m_target.m_name = added->m_name;
        m_target.m_description = added->m_description;
        m_target.m_ended = false;
        m_haveTarget = true;
        m_summary.m_targets++;
        m_report.OnPlanLine({number, true, ExplainTarget(*added), -1});
        return;
    }
    if (!m_haveTarget || plan.ElementAt(0).m_operations.GetCount() == 0)
        return;
    const UpdateOperation& op = plan.ElementAt(0).m_operations.ElementAt(0);
    if (op.m_kind >= 0 && op.m_kind < 4)
        m_summary.m_operations[op.m_kind]++;
    m_report.OnPlanLine({number, false, ExplainOperation(op), op.m_kind == OP_CP ? matches : -1});
}

void CScriptChecker::Report(long long line, Severity severity, const char* id, const std::string& message)
{
    if (severity == Severity::kError)
        m_summary.m_errors++;
    else
        m_summary.m_warnings++;
    m_report.OnFinding({line, severity, id, message});
}
