// zevcheck: checks an UPDATE script before it ships. Prints findings as
// compilers do ("UPDATE:12: warning: ..."), in UTF-8.
//
// Exit status: 0 clean (or warnings only), 1 warnings with --strict,
// 2 errors (a run that would certainly fail), 64 usage, 66 no script to read
// (missing, a folder without UPDATE, a device or pipe).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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
// Findings of one class shown at most; the rest are counted.
const int kShownPerClass = 100;

const char kUsage[] = "usage: zevcheck [--strict] [--explain] [--install-dir DIR] [UPDATE | FOLDER]\n";

const char kHelp[] = "Checks an UPDATE script of zevupdate: every line the updater will ignore or\n"
                     "trip on, in the form compilers use (FILE:LINE: warning: MESSAGE [class]).\n"
                     "\n"
                     "  UPDATE | FOLDER      the script, or a folder holding one (default: ./UPDATE).\n"
                     "                       CP sources are looked up in the script's folder.\n"
                     "  --explain            also print the plan as the updater will read it\n"
                     "  --install-dir DIR    check path lengths against this install folder\n"
                     "                       (default: an assumed folder of 64 bytes)\n"
                     "  --strict             exit 1 when there are warnings\n"
                     "  --help, --version\n"
                     "\n"
                     "Exit status: 0 no errors (and no warnings with --strict), 1 warnings with\n"
                     "--strict, 2 errors (a run that would certainly fail), 64 usage,\n"
                     "66 no script to read (missing, a folder without UPDATE, not a plain file).\n";

class CPrinter : public CCheckReport {
public:
    explicit CPrinter(const std::string& name) : m_name(name) {}

    void OnFinding(const Finding& f) override
    {
        if (++m_perClass[f.m_id] > kShownPerClass)
            return;
        printf("%s:%lld: %s: %s [%s]\n", m_name.c_str(), f.m_line,
               f.m_severity == Severity::kError ? "error" : "warning", f.m_message.c_str(), f.m_id);
    }

    void OnPlanLine(const PlanLine& line) override
    {
        if (!m_explain)
            return;
        std::string matches;
        if (line.m_matches >= 0)
            matches = " (" + std::to_string(line.m_matches) + (line.m_matches == 1 ? " file)" : " files)");
        printf("%s:%lld: %s%s%s\n", m_name.c_str(), line.m_line, line.m_isTarget ? "" : "  ", line.m_text.c_str(),
               matches.c_str());
    }

    void PrintHidden() const
    {
        for (const auto& [id, count] : m_perClass)
            if (count > kShownPerClass)
                printf("%s: %d more findings of class %s not shown\n", m_name.c_str(), count - kShownPerClass,
                       id.c_str());
    }

    bool m_explain = false;

private:
    std::string m_name;
    std::map<std::string, int> m_perClass;
};

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

int main(int argc, char** argv)
{
    HostUseUtf8Console();

    bool strict = false;
    bool explain = false;
    const char* installDir = NULL;
    const char* target = NULL;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            printf("%s\n%s", kUsage, kHelp);
            return kExitClean;
        } else if (strcmp(a, "--version") == 0) {
            printf("zevcheck %s\n", ZEV_VERSION);
            return kExitClean;
        } else if (strcmp(a, "--strict") == 0) {
            strict = true;
        } else if (strcmp(a, "--explain") == 0) {
            explain = true;
        } else if (strcmp(a, "--install-dir") == 0 && i + 1 < argc) {
            installDir = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            fprintf(stderr, "zevcheck: unknown option %s\n%s", a, kUsage);
            return kExitUsage;
        } else if (target == NULL) {
            target = a;
        } else {
            fprintf(stderr, "zevcheck: one script at a time\n%s", kUsage);
            return kExitUsage;
        }
    }

    // The script: the path given, UPDATE in the folder given, or ./UPDATE.
    std::string shown = target != NULL ? target : "UPDATE";
    std::string path = HostFullPath(shown.c_str());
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

    CheckOptions options;
    options.m_scriptPath = path;
    options.m_updaterDir = path.substr(0, path.find_last_of('\\') + 1);
    if (installDir != NULL) {
        std::string dir = HostArgumentText(installDir);
        if (!EndsWithSeparator(dir))
            dir += '\\';
        options.m_installDirBytes = static_cast<int>(dir.size());
        options.m_installDirGiven = true;
    }

    CPrinter printer(shown);
    printer.m_explain = explain;
    CScriptChecker checker(options, printer);
    if (!checker.Run()) {
        fprintf(stderr, "zevcheck: %s: cannot be read\n", shown.c_str());
        return kExitNoInput;
    }
    printer.PrintHidden();

    const CheckSummary& s = checker.Summary();
    printf("%s: %lld lines, %lld targets, %lld operations (RM %lld, MKDIR %lld, CP %lld, SHORTCUT %lld); "
           "%lld errors, %lld warnings\n",
           shown.c_str(), s.m_lines, s.m_targets,
           s.m_operations[OP_RM] + s.m_operations[OP_MKDIR] + s.m_operations[OP_CP] + s.m_operations[OP_SHORTCUT],
           s.m_operations[OP_RM], s.m_operations[OP_MKDIR], s.m_operations[OP_CP], s.m_operations[OP_SHORTCUT],
           s.m_errors, s.m_warnings);
    if (s.m_errors > 0)
        return kExitErrors;
    if (strict && s.m_warnings > 0)
        return kExitWarnings;
    return kExitClean;
}
