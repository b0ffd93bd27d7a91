#include <cstdio>

#include "check/Output.h"

namespace {

const char* SeverityName(Severity severity)
{
    return severity == Severity::kError ? "error" : "warning";
}

class CGccOutput : public COutput {
public:
    explicit CGccOutput(bool colour) : m_colour(colour) {}

    void Finding(const ScriptName& file, const ::Finding& f) override
    {
        bool error = f.m_severity == Severity::kError;
        printf("%s%s:%lld:%d:%s %s%s:%s %s [%s]\n", Paint("\033[1m"), file.m_shown.c_str(), f.m_line, f.m_column,
               Paint("\033[0m"), Paint(error ? "\033[1;31m" : "\033[1;35m"), SeverityName(f.m_severity),
               Paint("\033[0m"), f.m_message.c_str(), f.m_id);
        if (f.m_source.empty())
            return;
        std::string number = std::to_string(f.m_line);
        std::string gutter(number.size() < 5 ? 5 - number.size() : 0, ' ');
        printf("%s%s | %s\n", gutter.c_str(), number.c_str(), f.m_source.c_str());
        printf("%s | %s%s^%s\n", std::string(gutter.size() + number.size(), ' ').c_str(),
               std::string(f.m_sourceCells, ' ').c_str(), Paint("\033[1;32m"), Paint("\033[0m"));
    }

    void PlanLine(const ScriptName& file, const ::PlanLine& line) override
    {
        std::string matches;
        if (line.m_matches >= 0)
            matches = " (" + std::to_string(line.m_matches) + (line.m_matches == 1 ? " file)" : " files)");
        printf("%s:%lld: %s%s%s\n", file.m_shown.c_str(), line.m_line, line.m_isTarget ? "" : "  ", line.m_text.c_str(),
               matches.c_str());
    }

    void EndFile(const ScriptName& file, const CheckSummary& s, const std::map<std::string, int>& hidden) override
    {
        const char* name = file.m_shown.c_str();
        for (const auto& [id, count] : hidden)
            printf("%s: %d more findings of class %s not shown\n", name, count, id.c_str());
        printf("%s: %lld lines, %lld targets, %lld operations (RM %lld, MKDIR %lld, CP %lld, SHORTCUT %lld); "
               "%lld errors, %lld warnings\n",
               name, s.m_lines, s.m_targets,
               s.m_operations[OP_RM] + s.m_operations[OP_MKDIR] + s.m_operations[OP_CP] + s.m_operations[OP_SHORTCUT],
               s.m_operations[OP_RM], s.m_operations[OP_MKDIR], s.m_operations[OP_CP], s.m_operations[OP_SHORTCUT],
               s.m_errors, s.m_warnings);
    }

    // Said on standard error, where it always was.
    void Unreadable(const ScriptName&, const std::string&) override {}

private:
    const char* Paint(const char* escape) const { return m_colour ? escape : ""; }

    bool m_colour;
};

}  // namespace

std::unique_ptr<COutput> MakeGccOutput(bool colour)
{
    return std::make_unique<CGccOutput>(colour);
}
