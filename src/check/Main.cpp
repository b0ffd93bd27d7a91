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
#include "check/Output.h"
#include "check/ScriptChecker.h"
#include "host/CommandLine.h"
#include "host/winapi.h"

#ifndef ZEV_VERSION
// Stands in when the build sets no version. It must stay a string literal, since --version passes
// it to a %s.
#define ZEV_VERSION "0"
#endif

namespace {

// Worse ranks 0, 1 and 2 by their own values, so clean, warnings and errors must keep this
// ascending order.
const int kExitClean = 0;
const int kExitWarnings = 1;
const int kExitErrors = 2;
const int kExitUsage = 64;
const int kExitNoInput = 66;
// Findings of one code shown at most per script; the rest are counted.
const int kShownPerClass = 100;

const char kUsage[] = "usage: zevcheck [--format=gcc|json|sarif] [--strict] [--plan] [--install-dir DIR]\n"
                      "                [--base-dir DIR] [--color=auto|always|never] [UPDATE | FOLDER | -]...\n"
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
                     "  --base-dir DIR       SARIF names scripts relative to this folder (default:\n"
                     "                       the current one), its SRCROOT\n"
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

// One script's findings into the output, at most kShownPerClass of a code.
class CFileReport : public CCheckReport {
public:
    // The output is held by reference and must outlive the report. The name is copied, so the
    // caller must have settled m_shown and m_path before building this.
    CFileReport(COutput& output, const ScriptName& file, bool plan) : m_output(output), m_file(file), m_plan(plan) {}

    void OnFinding(const Finding& f) override
    {
        // A new code starts at 0 in the map and is counted before the test, so its 100th finding
        // is shown and its 101st is counted but dropped. The map's keys are strings, so ids match
        // by their text.
        if (++m_perClass[f.m_id] > kShownPerClass)
            return;
        m_output.Finding(m_file, f);
    }

    void OnPlanLine(const PlanLine& line) override { m_output.PlanLine(m_file, line); }
    bool WantsPlanLines() const override { return m_plan; }

    std::map<std::string, int> Hidden() const
    {
        // With 130 findings of one code the result holds 30 for it; codes at or below the limit
        // get no entry. The counts are complete once the checker's run is over.
        std::map<std::string, int> hidden;
        for (const auto& [id, count] : m_perClass)
            if (count > kShownPerClass)
                hidden[id] = count - kShownPerClass;
        return hidden;
    }

private:
    COutput& m_output;
    ScriptName m_file;
    bool m_plan;
    std::map<std::string, int> m_perClass;
};

bool EndsWithSeparator(const std::string& path)
{
    // The empty test comes first because back() on an empty string is undefined.
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Standard input copied to a temporary file, which the checker reads twice.
std::string CopyStdin()
{
    // An empty result means failure to the caller. Empty input is no failure: it gives the path of
    // an empty file.
    std::string path = HostNewTempFile();
    if (path.empty())
        return "";
    // Binary mode keeps the C library from changing line ends as it writes, so columns and line
    // ends stay those that were read.
    FILE* copy = HostFopen(path.c_str(), "wb");
    if (copy == NULL) {
        DeleteFileA(path.c_str());
        return "";
    }
    char buffer[65536];
    size_t n;
    bool ok = true;
    // After a failed write ok stays false and fwrite is skipped, but the loop goes on reading
    // until fread returns 0, so the program feeding the pipe can finish writing.
    while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
        ok = ok && fwrite(buffer, 1, n, copy) == n;
    // fclose stands first so that it runs even after a failed write. Its result counts too,
    // because buffered bytes may reach the disk only here.
    ok = fclose(copy) == 0 && ok;
    if (!ok) {
        DeleteFileA(path.c_str());
        return "";
    }
    // From here the caller owns the file and has to delete it.
    return path;
}

struct RunOptions {
    bool m_strict = false;
    bool m_plan = false;
    // Points into argv, which lasts for the whole run; NULL means that no install folder was
    // given.
    const char* m_installDir = NULL;
};

// The script a command-line target names: the path given, UPDATE in the
// folder given, or ./UPDATE; empty with *why set when there is none to read.
std::string ScriptPath(const char* target, ScriptName* name, std::string* why)
{
    // The path comes from m_shown, not from target, so the caller must fill m_shown first.
    std::string path = HostFullPath(name->m_shown.c_str());
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *why = "no such file or folder";
        return "";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        name->m_shown += EndsWithSeparator(name->m_shown) ? "UPDATE" : "/UPDATE";
        // The two names grow separately: for a folder src, m_shown becomes src/UPDATE while the
        // full path ends in \src\UPDATE. The backslash matters here, because CheckOne cuts the
        // script's folder off at the last one.
        path += EndsWithSeparator(path) ? "UPDATE" : "\\UPDATE";
        attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            *why = "the folder holds no UPDATE file";
            name->m_shown = target;
            return "";
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            *why = "is a folder, not a script";
            // m_shown keeps its added UPDATE here, so the message names the inner folder and not
            // the one given.
            return "";
        }
    }
    if (!HostIsPlainFile(path)) {
        *why = "is not a plain file";
        return "";
    }
    return path;
}

// Says that a script cannot be read, on standard error and in the output.
int Unreadable(const ScriptName& name, const std::string& why, COutput& output)
{
    // "X: no such file" reads as a sentence; "X is a folder" needs no colon.
    bool sentence = why.rfind("is ", 0) == 0;
    // rfind with position 0 tests for a prefix only. "is not a plain file" is joined with a space,
    // while "no such file or folder" and "cannot be read" follow a colon.
    fprintf(stderr, "zevcheck: %s%s%s\n", name.m_shown.c_str(), sentence ? " " : ": ", why.c_str());
    output.Unreadable(name, why);
    return kExitNoInput;
}

// Checks one script (a path, a folder or "-"); returns its exit status.
int CheckOne(const char* target, const RunOptions& run, COutput& output)
{
    ScriptName name;
    name.m_shown = target != NULL ? target : "UPDATE";
    std::string path;
    std::string updaterDir;
    std::string stdinCopy;
    if (name.m_shown == "-") {
        // m_path stays empty for standard input, and the SARIF output relies on that to use the
        // shown name instead of a file path.
        name.m_shown = "<stdin>";
        stdinCopy = CopyStdin();
        if (stdinCopy.empty())
            return Unreadable(name, "standard input cannot be read", output);
        path = stdinCopy;
        // The script is read from the temporary copy, but its folder is given as the current one;
        // otherwise CP sources would be looked up among the temporary files.
        updaterDir = HostFullPath(".");
        if (!EndsWithSeparator(updaterDir))
            updaterDir += '\\';
    } else {
        std::string why;
        path = ScriptPath(target, &name, &why);
        // This has to follow ScriptPath, which may have added UPDATE to m_shown, and precede the
        // test below, so that an unreadable script is also reported with its path.
        name.m_path = HostSystemPathUtf8(name.m_shown.c_str());
        if (path.empty())
            return Unreadable(name, why, output);
        // The final backslash is kept: C:\a\UPDATE gives C:\a\.
        updaterDir = path.substr(0, path.find_last_of('\\') + 1);
    }

    CheckOptions options;
    options.m_scriptPath = path;
    options.m_updaterDir = updaterDir;
    if (run.m_installDir != NULL) {
        std::string dir = HostArgumentText(run.m_installDir);
        if (!EndsWithSeparator(dir))
            dir += '\\';
        // The size includes the closing separator: C:\App counts as 7 bytes, not 6.
        options.m_installDirBytes = static_cast<int>(dir.size());
        options.m_installDirGiven = true;
    }

    CFileReport report(output, name, run.m_plan);
    CScriptChecker checker(options, report);
    // Findings and plan lines reach the output through the report while this runs; the summary and
    // the hidden counts are read afterwards.
    bool read = checker.Run();
    // The copy is deleted before the result is looked at, so it goes away on the failing path as
    // well.
    if (!stdinCopy.empty())
        DeleteFileA(stdinCopy.c_str());
    if (!read)
        return Unreadable(name, "cannot be read", output);
    const CheckSummary& s = checker.Summary();
    // The file is closed in the output before the status is chosen, so each return below leaves a
    // complete entry.
    output.EndFile(name, s, report.Hidden());
    if (s.m_errors > 0)
        return kExitErrors;
    if (run.m_strict && s.m_warnings > 0)
        return kExitWarnings;
    return kExitClean;
}

// The worse of two statuses: no input, then errors, then warnings.
int Worse(int a, int b)
{
    // No input ranks 3, above errors at 2: for 2 and 66 the ranks are 2 and 3, and 66 is returned.
    auto rank = [](int status) { return status == kExitNoInput ? 3 : status; };
    return rank(a) >= rank(b) ? a : b;
}

// A word that looks like a finding's code (lower case, digits, dashes).
bool LooksLikeCode(const char* text)
{
    // The dash is required so that a plain word such as UPDATE is not mistaken for a code; reg-key
    // passes.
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
    // The text goes through %s so that a percent sign in it is printed and not read as a format.
    printf("%s", ExplainCode(*code).c_str());
    return kExitClean;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the options are read, because --help, --version and the code texts are printed
    // from inside that loop.
    HostUseUtf8Console();

    RunOptions run;
    Format format = Format::kGcc;
    std::string colour = "auto";
    std::vector<const char*> targets;
    const char* baseDir = NULL;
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
            // In this form the text after the 10 characters of the option is taken as a code
            // whatever it looks like; an unknown one ends in the usage status.
            return Explain(a + 10);
        } else if (strcmp(a, "--explain") == 0) {
            // With a code after it: that code's text. Without, the plan, as
            // --explain always printed it.
            if (i + 1 < argc && (FindFindingCode(argv[i + 1]) != NULL ||
                                 (LooksLikeCode(argv[i + 1]) &&
                                  GetFileAttributesA(HostFullPath(argv[i + 1]).c_str()) == INVALID_FILE_ATTRIBUTES)))
                return Explain(argv[i + 1]);
            // The next word is not consumed, so the loop reads it as a target or option. A
            // mistyped code such as reg-kye, with no file of that name, has already gone to
            // Explain, which reports an unknown code instead of a missing script.
            run.m_plan = true;
        } else if (strcmp(a, "--plan") == 0) {
            run.m_plan = true;
        } else if (strcmp(a, "--strict") == 0) {
            run.m_strict = true;
        } else if (strncmp(a, "--format=", 9) == 0 || (strcmp(a, "--format") == 0 && i + 1 < argc)) {
            // "--format" has 8 characters, so a[8] is either '=' or the terminator. In the second
            // case the value is the next word, which the condition has checked to exist.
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
            // Both spellings contain '=' by the time this runs, so strchr finds it and one line
            // serves the two prefix lengths.
            colour = strchr(a, '=') + 1;
            if (colour != "auto" && colour != "always" && colour != "never") {
                fprintf(stderr, "zevcheck: --color takes auto, always or never\n%s", kUsage);
                return kExitUsage;
            }
        } else if (strcmp(a, "--install-dir") == 0 && i + 1 < argc) {
            run.m_installDir = argv[++i];
        } else if (strcmp(a, "--base-dir") == 0 && i + 1 < argc) {
            baseDir = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            fprintf(stderr, "zevcheck: unknown option %s\n%s", a, kUsage);
            return kExitUsage;
        } else {
            // A lone "-" passes the option test above and arrives here as the target for standard
            // input.
            targets.push_back(a);
        }
    }
    // Tested after the loop so that the order of the options does not matter. COutput's own
    // PlanLine does nothing and the SARIF output keeps it, so the plan would vanish silently
    // there.
    if (run.m_plan && format != Format::kGcc) {
        fprintf(stderr, "zevcheck: --plan prints with --format=gcc only\n%s", kUsage);
        return kExitUsage;
    }
    // NULL stands for the default script, which CheckOne names UPDATE.
    if (targets.empty())
        targets.push_back(NULL);

    // An empty NO_COLOR counts as unset, and --color=always overrides the variable.
    const char* noColour = getenv("NO_COLOR");
    bool paint = colour == "always" ||
                 (colour == "auto" && (noColour == NULL || *noColour == '\0') && HostStdoutIsColourTerminal());
    // Created after the last usage error, because the SARIF output prints its opening on
    // construction. One object serves all targets, so its commas, result count and fingerprint
    // counters run on from script to script.
    std::unique_ptr<COutput> output;
    if (format == Format::kJson)
        output = MakeJsonOutput();
    else if (format == Format::kSarif)
        output = MakeSarifOutput(HostSystemPathUtf8(baseDir != NULL ? baseDir : "."));
    else
        output = MakeGccOutput(paint);

    int status = kExitClean;
    for (const char* target : targets) {
        // A script that fails does not stop the loop; the others are still checked and the worst
        // status is kept.
        status = Worse(status, CheckOne(target, run, *output));
        // Pushes out this script's findings before the next one may write to standard error, which
        // keeps the two streams in order on a terminal.
        fflush(stdout);
    }
    // Has to follow the last script: the SARIF output closes its results here and writes the notes
    // on unreadable scripts, without which the JSON would be cut short.
    output->Finish();
    return status;
}
