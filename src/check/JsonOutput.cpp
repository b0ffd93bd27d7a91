#include <cstdio>
#include <vector>

#include "check/Output.h"

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

// {"findings": [...], "files": [...], "errors": N, "warnings": N}, streamed:
// findings are written as they come.
class CJsonOutput : public COutput {
public:
    CJsonOutput() { printf("{\n  \"findings\": ["); }

    void Finding(const ScriptName& file, const ::Finding& f) override
    {
        printf("%s\n    {\"file\": %s, \"line\": %lld, \"column\": %d, \"severity\": \"%s\", \"code\": %s, "
               "\"message\": %s}",
               m_findings++ > 0 ? "," : "", JsonString(file.m_shown).c_str(), f.m_line, f.m_column,
               f.m_severity == Severity::kError ? "error" : "warning", JsonString(f.m_id).c_str(),
               JsonString(f.m_message).c_str());
    }

    void EndFile(const ScriptName& file, const CheckSummary& s, const std::map<std::string, int>& hidden) override
    {
        long long notShown = 0;
        for (const auto& entry : hidden)
            notShown += entry.second;
        std::string text = "{\"file\": " + JsonString(file.m_shown) + ", \"lines\": " + std::to_string(s.m_lines) +
                           ", \"targets\": " + std::to_string(s.m_targets) + ", \"operations\": {";
        const char* const kinds[] = {"RM", "MKDIR", "CP", "SHORTCUT"};
        for (int kind = OP_RM; kind <= OP_SHORTCUT; kind++)
            text += std::string(kind > OP_RM ? ", " : "") + "\"" + kinds[kind] +
                    "\": " + std::to_string(s.m_operations[kind]);
        text += "}, \"errors\": " + std::to_string(s.m_errors) + ", \"warnings\": " + std::to_string(s.m_warnings) +
                ", \"notShown\": " + std::to_string(notShown) + "}";
        m_files.push_back(text);
        m_errors += s.m_errors;
        m_warnings += s.m_warnings;
    }

    void Unreadable(const ScriptName& file, const std::string& why) override
    {
        m_files.push_back("{\"file\": " + JsonString(file.m_shown) + ", \"error\": " + JsonString(why) + "}");
    }

    void Finish() override
    {
        printf("%s],\n  \"files\": [", m_findings > 0 ? "\n  " : "");
        for (size_t i = 0; i < m_files.size(); i++)
            printf("%s\n    %s", i > 0 ? "," : "", m_files[i].c_str());
        printf("%s],\n  \"errors\": %lld,\n  \"warnings\": %lld\n}\n", m_files.empty() ? "" : "\n  ", m_errors,
               m_warnings);
    }

private:
    long long m_findings = 0;
    std::vector<std::string> m_files;
    long long m_errors = 0;
    long long m_warnings = 0;
};

}  // namespace

std::unique_ptr<COutput> MakeJsonOutput()
{
    return std::make_unique<CJsonOutput>();
}
