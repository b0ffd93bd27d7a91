// zevcheck: checks UPDATE scripts before they ship. Prints findings as
// compilers do ("UPDATE:12:4: warning: ..." and the line with a caret), as
// one JSON document, or as SARIF 2.1.0 for CI systems; all in UTF-8.
//
// Exit status: 0 clean (or warnings only), 1 warnings with --strict,
// 2 errors (a line the updater ignores, or a run that fails or touches the
// wrong files), 64 usage, 66 a script that cannot be read (missing, a folder
// without UPDATE, a device or pipe). With several scripts the worst counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check/CheckText.h"
#include "check/Codes.h"
#include "check/ScriptChecker.h"
#include "host/CommandLine.h"
#include "host/winapi.h"

#ifndef ZEV_VERSION
#define ZEV_VERSION "0"
#endif

namespace {

const int kExitClean = 0;
const int kExitWarnings = 1;
const int kExitErrors = 2;
const int kExitUsage = 64;
const int kExitNoInput = 66;
// Findings of one code shown at most per script; the rest are counted.
const int kShownPerClass = 100;

const char kUsage[] = "usage: zevcheck [--format=gcc|json|sarif] [--strict] [--plan] [--install-dir DIR]\n"
                      "                [--color=auto|always|never] [UPDATE | FOLDER | -]...\n"
                      "       zevcheck --explain CODE | --list-codes | --help | --version\n";

const char kHelp[] = "Checks UPDATE scripts of zevupdate: every line the updater will ignore or trip\n"
                     "on, every path that touches the wrong files.\n"
                     "\n"
                     "  UPDATE | FOLDER | -  the scripts, folders holding one, or - for standard input\n"
                     "                       (default: ./UPDATE). CP sources are looked up in each\n"
                     "                       script's folder (for -, the current folder).\n"
                     "  --format=gcc         FILE:LINE:COLUMN: error: MESSAGE [code], the line and a\n"
                     "                       caret (the default)\n"
                     "  --format=json        one JSON document: findings and a summary per file\n"
                     "  --format=sarif       SARIF 2.1.0, for CI systems that annotate lines\n"
                     "  --plan               also print the plan as the updater will read it (gcc);\n"
                     "                       --explain without a code does the same, as it always did\n"
                     "  --explain CODE       what a finding's code means, with a wrong and a right line\n"
                     "  --list-codes         the table of codes (Markdown)\n"
                     "  --install-dir DIR    check path lengths against this install folder\n"
                     "                       (default: an assumed folder of 64 bytes)\n"
                     "  --strict             exit 1 when there are warnings\n"
                     "  --color=WHEN         auto (on a terminal, unless NO_COLOR is set), always, never\n"
                     "  --help, --version\n"
                     "\n"
                     "Exit status: 0 no errors (and no warnings with --strict), 1 warnings with\n"
                     "--strict, 2 errors, 64 usage, 66 a script that cannot be read (missing, a\n"
                     "folder without UPDATE, not a plain file). With several scripts, the worst.\n";

enum class Format { kGcc, kJson, kSarif };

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

// A file name as a relative or file: URI reference: '/' between folders,
// anything but unreserved characters percent-encoded.
std::string UriOf(const std::string& name)
{
    // A Windows path with its drive: file:///C:/...
    bool drive = name.size() >= 2 && isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    std::string out = drive ? "file:///" + name.substr(0, 2) : "";
    for (unsigned char c : name.substr(drive ? 2 : 0)) {
        if (isalnum(c) || strchr("-._~/", c) != NULL) {
            out += static_cast<char>(c);
        } else if (c == '\\') {
            out += '/';
        } else {
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

const char* SeverityName(Severity severity)
{
    return severity == Severity::kError ? "error" : "warning";
}

// The output of the whole run, fed one script at a time.
class COutput {
public:
    virtual ~COutput() = default;
    virtual void Finding(const std::string& file, const ::Finding& finding) = 0;
    virtual void PlanLine(const std::string&, const ::PlanLine&) {}
    virtual void EndFile(const std::string& file, const CheckSummary& summary,
                         const std::map<std::string, int>& hidden) = 0;
    virtual void Finish() {}
};

class CGccOutput : public COutput {
public:
    explicit CGccOutput(bool colour) : m_colour(colour) {}

    void Finding(const std::string& file, const ::Finding& f) override
    {
        bool error = f.m_severity == Severity::kError;
        printf("%s%s:%lld:%d:%s %s%s:%s %s [%s]\n", Paint("\033[1m"), file.c_str(), f.m_line, f.m_column,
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

    void PlanLine(const std::string& file, const ::PlanLine& line) override
    {
        std::string matches;
        if (line.m_matches >= 0)
            matches = " (" + std::to_string(line.m_matches) + (line.m_matches == 1 ? " file)" : " files)");
        printf("%s:%lld: %s%s%s\n", file.c_str(), line.m_line, line.m_isTarget ? "" : "  ", line.m_text.c_str(),
               matches.c_str());
    }

    void EndFile(const std::string& file, const CheckSummary& s, const std::map<std::string, int>& hidden) override
    {
        for (const auto& [id, count] : hidden)
            printf("%s: %d more findings of class %s not shown\n", file.c_str(), count, id.c_str());
        printf("%s: %lld lines, %lld targets, %lld operations (RM %lld, MKDIR %lld, CP %lld, SHORTCUT %lld); "
               "%lld errors, %lld warnings\n",
               file.c_str(), s.m_lines, s.m_targets,
               s.m_operations[OP_RM] + s.m_operations[OP_MKDIR] + s.m_operations[OP_CP] + s.m_operations[OP_SHORTCUT],
               s.m_operations[OP_RM], s.m_operations[OP_MKDIR], s.m_operations[OP_CP], s.m_operations[OP_SHORTCUT],
               s.m_errors, s.m_warnings);
    }

private:
    const char* Paint(const char* escape) const { return m_colour ? escape : ""; }

    bool m_colour;
};

// {"findings": [...], "files": [...], "errors": N, "warnings": N}, streamed:
// findings are written as they come.
class CJsonOutput : public COutput {
public:
    CJsonOutput() { printf("{\n  \"findings\": ["); }

    void Finding(const std::string& file, const ::Finding& f) override
    {
        printf("%s\n    {\"file\": %s, \"line\": %lld, \"column\": %d, \"severity\": \"%s\", \"code\": %s, "
               "\"message\": %s}",
               m_findings++ > 0 ? "," : "", JsonString(file).c_str(), f.m_line, f.m_column, SeverityName(f.m_severity),
               JsonString(f.m_id).c_str(), JsonString(f.m_message).c_str());
    }

    void EndFile(const std::string& file, const CheckSummary& s, const std::map<std::string, int>& hidden) override
    {
        long long notShown = 0;
        for (const auto& entry : hidden)
            notShown += entry.second;
        std::string text = "{\"file\": " + JsonString(file) + ", \"lines\": " + std::to_string(s.m_lines) +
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

// One SARIF run: the tool with every code as a rule, then the results.
class CSarifOutput : public COutput {
public:
    CSarifOutput()
    {
        printf("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
               "  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": \"zevcheck\", \"version\": \"%s\", "
               "\"rules\": [",
               ZEV_VERSION);
        for (int i = 0; i < kFindingCodeCount; i++) {
            const FindingCode& c = kFindingCodes[i];
            bool error = strcmp(c.m_severities, "error") == 0;
            printf("%s\n      {\"id\": %s, \"shortDescription\": {\"text\": %s}, \"fullDescription\": {\"text\": "
                   "%s}, \"help\": {\"text\": %s}, \"defaultConfiguration\": {\"level\": \"%s\"}}",
                   i > 0 ? "," : "", JsonString(c.m_id).c_str(), JsonString(c.m_meaning).c_str(),
                   JsonString(c.m_why).c_str(), JsonString(ExplainCode(c)).c_str(), error ? "error" : "warning");
        }
        printf("\n    ]}},\n    \"columnKind\": \"unicodeCodePoints\",\n    \"results\": [");
    }

    void Finding(const std::string& file, const ::Finding& f) override
    {
        int index = 0;
        while (index < kFindingCodeCount && strcmp(kFindingCodes[index].m_id, f.m_id) != 0)
            index++;
        printf("%s\n      {\"ruleId\": %s, \"ruleIndex\": %d, \"level\": \"%s\", \"message\": {\"text\": %s}, "
               "\"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": %s}, \"region\": "
               "{\"startLine\": %lld, \"startColumn\": %d}}}]}",
               m_results++ > 0 ? "," : "", JsonString(f.m_id).c_str(), index, SeverityName(f.m_severity),
               JsonString(f.m_message).c_str(), JsonString(UriOf(file)).c_str(), f.m_line, f.m_charColumn);
    }

    void EndFile(const std::string&, const CheckSummary&, const std::map<std::string, int>&) override {}

    void Finish() override
    {
        printf("%s],\n    \"invocations\": [{\"executionSuccessful\": true}]\n  }]\n}\n",
               m_results > 0 ? "\n    " : "");
    }

private:
    long long m_results = 0;
};

// One script's findings into the output, at most kShownPerClass of a code.
class CFileReport : public CCheckReport {
public:
    CFileReport(COutput& output, const std::string& file, bool plan) : m_output(output), m_file(file), m_plan(plan) {}

    void OnFinding(const Finding& f) override
    {
        if (++m_perClass[f.m_id] > kShownPerClass)
            return;
        m_output.Finding(m_file, f);
    }

    void OnPlanLine(const PlanLine& line) override
    {
        if (m_plan)
            m_output.PlanLine(m_file, line);
    }

    std::map<std::string, int> Hidden() const
    {
        std::map<std::string, int> hidden;
        for (const auto& [id, count] : m_perClass)
            if (count > kShownPerClass)
                hidden[id] = count - kShownPerClass;
        return hidden;
    }

private:
    COutput& m_output;
    std::string m_file;
    bool m_plan;
    std::map<std::string, int> m_perClass;
};

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Standard input copied to a temporary file, which the checker reads twice.
std::string CopyStdin()
{
    std::string path = HostNewTempFile();
    if (path.empty())
        return "";
    FILE* copy = HostFopen(path.c_str(), "wb");
    if (copy == NULL) {
        DeleteFileA(path.c_str());
        return "";
    }
    char buffer[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
        ok = ok && fwrite(buffer, 1, n, copy) == n;
    ok = fclose(copy) == 0 && ok;
    if (!ok) {
        DeleteFileA(path.c_str());
        return "";
    }
    return path;
}

struct RunOptions {
    bool m_strict = false;
    bool m_plan = false;
    const char* m_installDir = NULL;
};

// Checks one script (a path, a folder or "-"); returns its exit status.
int CheckOne(const char* target, const RunOptions& run, COutput& output)
{
    std::string shown = target != NULL ? target : "UPDATE";
    std::string path;
    std::string updaterDir;
    std::string stdinCopy;
    if (shown == "-") {
        stdinCopy = CopyStdin();
        if (stdinCopy.empty()) {
            fprintf(stderr, "zevcheck: standard input cannot be read\n");
            return kExitNoInput;
        }
        shown = "<stdin>";
        path = stdinCopy;
        updaterDir = HostFullPath(".");
        if (!EndsWithSeparator(updaterDir))
            updaterDir += '\\';
    } else {
        // The script: the path given, UPDATE in the folder given, or ./UPDATE.
        path = HostFullPath(shown.c_str());
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            fprintf(stderr, "zevcheck: %s: no such file or folder\n", shown.c_str());
            return kExitNoInput;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            shown += EndsWithSeparator(shown) ? "UPDATE" : "/UPDATE";
            path += EndsWithSeparator(path) ? "UPDATE" : "\\UPDATE";
            attributes = GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                fprintf(stderr, "zevcheck: %s: the folder holds no UPDATE file\n", target);
                return kExitNoInput;
            }
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                fprintf(stderr, "zevcheck: %s is a folder, not a script\n", shown.c_str());
                return kExitNoInput;
            }
        }
        if (!HostIsPlainFile(path)) {
            fprintf(stderr, "zevcheck: %s is not a plain file\n", shown.c_str());
            return kExitNoInput;
        }
        updaterDir = path.substr(0, path.find_last_of('\\') + 1);
    }

    CheckOptions options;
    options.m_scriptPath = path;
    options.m_updaterDir = updaterDir;
    if (run.m_installDir != NULL) {
        std::string dir = HostArgumentText(run.m_installDir);
        if (!EndsWithSeparator(dir))
            dir += '\\';
        options.m_installDirBytes = static_cast<int>(dir.size());
        options.m_installDirGiven = true;
    }

    CFileReport report(output, shown, run.m_plan);
    CScriptChecker checker(options, report);
    bool read = checker.Run();
    if (!stdinCopy.empty())
        DeleteFileA(stdinCopy.c_str());
    if (!read) {
        fprintf(stderr, "zevcheck: %s: cannot be read\n", shown.c_str());
        return kExitNoInput;
    }
    const CheckSummary& s = checker.Summary();
    output.EndFile(shown, s, report.Hidden());
    if (s.m_errors > 0)
        return kExitErrors;
    if (run.m_strict && s.m_warnings > 0)
        return kExitWarnings;
    return kExitClean;
}

// The worse of two statuses: no input, then errors, then warnings.
int Worse(int a, int b)
{
    auto rank = [](int status) { return status == kExitNoInput ? 3 : status; };
    return rank(a) >= rank(b) ? a : b;
}

// A word that looks like a finding's code (lower case, digits, dashes).
bool LooksLikeCode(const char* text)
{
    if (*text == '\0' || strchr(text, '-') == NULL)
        return false;
    for (const char* p = text; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-'))
            return false;
    return true;
}

int Explain(const char* id)
{
    const FindingCode* code = FindFindingCode(id);
    if (code == NULL) {
        fprintf(stderr, "zevcheck: no code %s (zevcheck --list-codes lists them)\n", id);
        return kExitUsage;
    }
    printf("%s", ExplainCode(*code).c_str());
    return kExitClean;
}

}  // namespace

int main(int argc, char** argv)
{
    HostUseUtf8Console();

    RunOptions run;
    Format format = Format::kGcc;
    std::string colour = "auto";
    std::vector<const char*> targets;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            printf("%s\n%s", kUsage, kHelp);
            return kExitClean;
        } else if (strcmp(a, "--version") == 0) {
            printf("zevcheck %s\n", ZEV_VERSION);
            return kExitClean;
        } else if (strcmp(a, "--list-codes") == 0) {
            printf("%s", CodesMarkdownTable().c_str());
            return kExitClean;
        } else if (strncmp(a, "--explain=", 10) == 0) {
            return Explain(a + 10);
        } else if (strcmp(a, "--explain") == 0) {
            // With a code after it: that code's text. Without, the plan, as
            // --explain always printed it.
            if (i + 1 < argc && (FindFindingCode(argv[i + 1]) != NULL ||
                                 (LooksLikeCode(argv[i + 1]) &&
                                  GetFileAttributesA(HostFullPath(argv[i + 1]).c_str()) == INVALID_FILE_ATTRIBUTES)))
                return Explain(argv[i + 1]);
            run.m_plan = true;
        } else if (strcmp(a, "--plan") == 0) {
            run.m_plan = true;
        } else if (strcmp(a, "--strict") == 0) {
            run.m_strict = true;
        } else if (strncmp(a, "--format=", 9) == 0 || (strcmp(a, "--format") == 0 && i + 1 < argc)) {
            std::string name = a[8] == '=' ? a + 9 : argv[++i];
            if (name == "gcc") {
                format = Format::kGcc;
            } else if (name == "json") {
                format = Format::kJson;
            } else if (name == "sarif") {
                format = Format::kSarif;
            } else {
                fprintf(stderr, "zevcheck: unknown format %s (gcc, json or sarif)\n%s", name.c_str(), kUsage);
                return kExitUsage;
            }
        } else if (strncmp(a, "--color=", 8) == 0 || strncmp(a, "--colour=", 9) == 0) {
            colour = strchr(a, '=') + 1;
            if (colour != "auto" && colour != "always" && colour != "never") {
                fprintf(stderr, "zevcheck: --color takes auto, always or never\n%s", kUsage);
                return kExitUsage;
            }
        } else if (strcmp(a, "--install-dir") == 0 && i + 1 < argc) {
            run.m_installDir = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            fprintf(stderr, "zevcheck: unknown option %s\n%s", a, kUsage);
            return kExitUsage;
        } else {
            targets.push_back(a);
        }
    }
    if (run.m_plan && format != Format::kGcc) {
        fprintf(stderr, "zevcheck: --plan prints with --format=gcc only\n%s", kUsage);
        return kExitUsage;
    }
    if (targets.empty())
        targets.push_back(NULL);

    const char* noColour = getenv("NO_COLOR");
    bool paint = colour == "always" ||
                 (colour == "auto" && (noColour == NULL || *noColour == '\0') && HostStdoutIsColourTerminal());
    std::unique_ptr<COutput> output;
    if (format == Format::kJson)
        output = std::make_unique<CJsonOutput>();
    else if (format == Format::kSarif)
        output = std::make_unique<CSarifOutput>();
    else
        output = std::make_unique<CGccOutput>(paint);

    int status = kExitClean;
    for (const char* target : targets) {
        status = Worse(status, CheckOne(target, run, *output));
        fflush(stdout);
    }
    output->Finish();
    return status;
}
