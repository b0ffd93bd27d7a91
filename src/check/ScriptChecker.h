// Checks an UPDATE script for the person who writes it: every line the
// updater will ignore or trip on. Lines are read and taken apart by the
// updater's own reader (ReadScriptLine, SplitScriptLine, SplitArguments,
// AddLineToPlan), so the checker cannot read a line differently.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/Finding.h"
#include "plan/ScriptCommand.h"
#include "plan/ScriptLineReader.h"
#include "plan/TargetEntry.h"

// Path lengths assumed when the author names no real folder: an install
// folder such as "C:\Program Files (x86)\Vendor Name\Product Name 2\" and the
// Start-menu Programs folder of a user with a 20-character name.
constexpr int kAssumedInstallDirBytes = 64;
constexpr int kAssumedProgramsDirBytes = 90;
// The longest path Windows takes: MAX_PATH (260) less the terminator.
constexpr int kLongestPath = 259;

struct CheckOptions {
    std::string m_scriptPath;  // the UPDATE file, as a Windows path (code page 932)
    std::string m_updaterDir;  // its folder, with the trailing backslash: CP sources
    int m_installDirBytes = kAssumedInstallDirBytes;
    bool m_installDirGiven = false;  // the length is a real folder's, not assumed
};

struct CheckSummary {
    long long m_lines = 0;
    long long m_targets = 0;
    long long m_operations[4] = {0, 0, 0, 0};  // by OP_ kind
    long long m_errors = 0;
    long long m_warnings = 0;
};

class CScriptChecker {
public:
    CScriptChecker(const CheckOptions& options, CCheckReport& report);

    // Checks the script. False when it cannot be opened (nothing reported).
    bool Run();
    const CheckSummary& Summary() const { return m_summary; }

private:
    // One argument as the line holds it: its text and its byte column.
    struct Argument {
        CDbcsString m_text;
        int m_column = 0;
    };
    // A line's arguments as the reader splits them, and where they stand.
    struct LineArguments {
        std::unique_ptr<CDbcsString[]> m_pieces;
        int m_slots = 0;
        std::vector<int> m_starts;  // where each piece begins in the argument text, in bytes
        int m_column = 0;           // the column of the argument text
        int m_end = 0;              // the column after the line
        // Argument k (1-based) as the reader gets it, and its column (the
        // line's end when no piece stands for it).
        Argument Get(int k) const;
        const CDbcsString& Piece(int k) const { return m_pieces[k - 1]; }
    };

    // The file as bytes: what the updater's text-mode reading hides.
    void ScanBytes(FILE* file);
    // A line the updater ignores as a whole (a NUL byte, too long); raw is
    // the same line read as bytes, for where its NUL is and what it begins with.
    void CheckIgnoredLine(long long number, const ScriptLine& line, FILE* raw);
    // One line as the updater reads it; for a CP line, the files its source
    // pattern matches (else -1).
    int CheckLine(long long number, const CDbcsString& text);
    int CheckArguments(long long number, const ScriptKeyword& keyword, const CDbcsString& argumentText,
                       int argumentColumn);
    void CheckQuotesAndTabs(long long number, std::string_view bytes, int argumentColumn);
    bool CheckArgumentCount(long long number, const ScriptKeyword& entry, const LineArguments& args);
    void CheckRegArguments(long long number, const LineArguments& args);
    void CheckRmArguments(long long number, const ScriptKeyword& entry, const LineArguments& args);
    void CheckMkdirArguments(long long number, const ScriptKeyword& entry, const LineArguments& args);
    int CheckCpArguments(long long number, const ScriptKeyword& entry, const LineArguments& args);
    void CheckShortcutArguments(long long number, const ScriptKeyword& entry, const LineArguments& args, bool nameless);
    // The key of a REG line: its root, its form, whether a line above has it.
    void CheckRegKey(long long number, const Argument& key);
    bool CheckRegRoot(long long number, const Argument& key);
    void CheckRegKeyShape(long long number, const Argument& key);
    void CheckRegKeyTwice(long long number, const Argument& key);
    // True when a full-width space makes the line's arguments other than
    // meant, so that their other findings would mislead.
    bool CheckFullWidthSpaces(long long number, const ScriptKeyword& entry, std::string_view bytes, int argumentColumn,
                              const std::vector<int>& starts, const CDbcsString* pieces);
    void CheckNoWildcard(long long number, const char* keyword, const Argument& folder);
    void CheckPath(long long number, const char* what, const Argument& path, bool inUpdaterDir, int kind);
    void CheckLength(long long number, int column, const char* what, long long bytes);
    void CheckShortcutName(long long number, const Argument& name);
    void CheckFolderMade(long long number, const char* what, const Argument& path, bool lastIsFolder);
    int CheckSource(long long number, const Argument& pattern, int* longestName);
    void FollowPlan(long long number, const CDbcsString& text, int matches);
    void Report(long long line, int column, Severity severity, const char* id, const std::string& message);

    CheckOptions m_options;
    CCheckReport& m_report;
    CheckSummary m_summary;
    // The target the next operation goes to, without its operations: the
    // plan is followed line by line so memory stays bounded.
    bool m_crOnly = false;  // no LF, but CRs between lines
    bool m_looksUtf8 = false;
    bool m_bom = false;
    bool m_haveTarget = false;
    TargetEntry m_target;
    // The folders the current target's MKDIR lines make (upper case, no
    // trailing backslash): what a later MKDIR or CP may count on.
    std::set<std::string> m_madeFolders;
    // The keys of the REG lines read so far (upper case, no empty parts) and
    // the line of each.
    std::map<std::string, long long> m_regKeys;
    // The line being checked, for the findings that show it.
    long long m_currentNumber = 0;
    std::string m_currentText;
};
