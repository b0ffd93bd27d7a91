// What zevcheck prints, in each of its formats: fed one script at a time,
// its findings, its plan lines and its summary, or why it could not be read.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "check/Finding.h"
#include "check/ScriptChecker.h"

// A script as the output names it.
struct ScriptName {
    std::string m_shown;  // as given on the command line (UPDATE added for a folder); <stdin> for -
    std::string m_path;   // absolute, as the system writes it, in UTF-8; empty for standard input
};

class COutput {
public:
    virtual ~COutput() = default;
    virtual void Finding(const ScriptName& file, const ::Finding& finding) = 0;
    virtual void PlanLine(const ScriptName&, const ::PlanLine&) {}
    virtual void EndFile(const ScriptName& file, const CheckSummary& summary,
                         const std::map<std::string, int>& hidden) = 0;
    // A script that could not be read; `why` says so in a few words.
    virtual void Unreadable(const ScriptName& file, const std::string& why) = 0;
    virtual void Finish() {}
};

// FILE:LINE:COLUMN: error: MESSAGE [code], the line and a caret, a summary.
std::unique_ptr<COutput> MakeGccOutput(bool colour);
// One JSON document (docs/zevcheck-json.schema.json).
std::unique_ptr<COutput> MakeJsonOutput();
// One SARIF 2.1.0 log whose artifact URIs are relative to baseDir (absolute,
// as the system writes it, UTF-8).
std::unique_ptr<COutput> MakeSarifOutput(const std::string& baseDir);

// Text as a JSON string, quotes included.
std::string JsonString(const std::string& text);
