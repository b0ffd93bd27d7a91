// Every code a finding may carry, with the texts that explain it: the one
// table that zevcheck --explain, --list-codes and the script reference in
// docs/update-script.md are made from.
#pragma once

#include <string>
#include <string_view>

struct FindingCode {
    const char* m_id;
    // "error", "warning", or "warning or error" where the severity depends on
    // the case (the message then says which).
    const char* m_severities;
    const char* m_meaning;  // what the code says about a line, one sentence
    const char* m_why;      // what the updater does with such a line
    const char* m_wrong;    // a script line (or lines) that draws it
    const char* m_right;    // the same, written so that it does not
};

extern const FindingCode kFindingCodes[];
extern const int kFindingCodeCount;

// The entry of a code, or NULL.
const FindingCode* FindFindingCode(std::string_view id);

// The text --explain CODE prints.
std::string ExplainCode(const FindingCode& code);

// The table of codes as Markdown (one row per code), as the script reference
// holds it between its markers.
std::string CodesMarkdownTable();
