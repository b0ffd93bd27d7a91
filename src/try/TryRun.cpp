#include "try/TryRun.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "gen/Tree.h"
#include "host/HeadlessTest.h"
#include "host/LinuxHost.h"
#include "plan/ScriptCommand.h"
#include "plan/ScriptLineReader.h"
#include "ui/ProgramResources.h"
#include "ui/UpdaterDlg.h"

namespace fs = std::filesystem;
namespace headless = zev::posix::HeadlessTest;

namespace {

// Where the copies go in the prefix, as Windows paths below C:\.
const char kUpdaterFolder[] = "Update";
const char kInstallFolder[] = "Program Files\\App";
const char kFailureMarker[] = "\xE2\x86\x92 \xE5\xA4\xB1\xE6\x95\x97";  // the run's failure marker, UTF-8

std::string Utf8(const std::string& cp932)
{
    return zev::host::Cp932ToUtf8(cp932);
}

std::string Cannot(const std::string& message)
{
    std::fprintf(stderr, "zevtry: %s\n", message.c_str());
    return message;
}

// The plan as the updater reads it, without detecting anything: the same
// line reader and plan code, over the copied script.
bool ReadPlan(const std::string& scriptWindows, CSafeList<TargetEntry>* plan)
{
    FILE* file = HostFopen(scriptWindows.c_str(), "rt");
    if (file == NULL)
        return false;
    ScriptLine line;
    while (ReadScriptLine(file, &line)) {
        if (line.IsIgnoredReg())
            EndLastTarget(*plan);
        else if (!line.IsIgnored())
            AddLineToPlan(*plan, line.m_text);
    }
    std::fclose(file);
    return true;
}

// The program's file in the install: --exe, else the first shortcut's target,
// else the only .exe at the top of the install. Code page 932, '\' between names.
bool FindProgram(const TryOptions& options, TargetEntry& target, const Tree& install, std::string* exe)
{
    if (!options.m_exe.empty()) {
        *exe = zev::host::Utf8ToCp932(options.m_exe);
        std::replace(exe->begin(), exe->end(), '/', '\\');
        return true;
    }
    for (int i = 0; i < target.m_operations.GetCount(); i++) {
        UpdateOperation& op = target.m_operations.ElementAt(i);
        if (op.m_kind == OP_SHORTCUT && op.m_args[0].GetCharCount() > 0) {
            *exe = op.m_args[0].GetBuffer();
            return true;
        }
    }
    std::vector<std::string> exes;
    for (const auto& [path, entry] : install.m_entries)
        if (!entry.m_isFolder && path.find('/') == std::string::npos && path.size() > 4 &&
            FoldCase(path.substr(path.size() - 4)) == ".exe")
            exes.push_back(path);
    if (exes.size() != 1)
        return false;
    *exe = zev::host::Utf8ToCp932(exes[0]);
    return true;
}

// Every key of HKEY_CURRENT_USER that holds values or no subkeys, by its
// full name (UTF-8).
std::set<std::string> RegistryKeys()
{
    std::set<std::string> keys;
    zev::host::ForEachCurrentUserKey([&](const std::string& name, bool hasValues, bool hasSubkeys) {
        if (!hasSubkeys || hasValues)
            keys.insert("HKEY_CURRENT_USER\\" + name);
    });
    return keys;
}

// The shortcut files in the Start-menu Programs folder.
std::set<std::string> Shortcuts()
{
    std::set<std::string> links;
    std::string folder;
    if (!zev::host::ToLinuxPath(zev::host::ProgramsDirWindows().c_str(), &folder))
        return links;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            links.insert(fs::relative(it->path(), folder).string());
    return links;
}

struct DialogOutcome {
    std::string m_overview;  // the log box before the run (code page 932)
    std::string m_shown;     // the log box after it
    std::string m_status;
    bool m_ran = false;
    bool m_failed = false;
    std::string m_log;  // the whole log text
};

// The real main dialog, on the headless face: the user presses the run
// button, waits for the end of the run and leaves with the exit button.
DialogOutcome RunDialog(const std::string& programLinuxPath)
{
    static CWinApp* app = AfxGetApp() != NULL ? AfxGetApp() : new CWinApp;
    (void)app;
    RegisterProgramResources();
    zev::host::OverrideExecutablePath(programLinuxPath);
    headless::ResetWindowModel();

    DialogOutcome outcome;
    CUpdaterDlg dlg;
    headless::SetIdleSteps({
        [&] {
            HWND d = headless::ActiveDialog();
            outcome.m_overview = headless::ControlText(d, IDC_LOG);
            outcome.m_ran = headless::Click(d, IDOK);
            if (!outcome.m_ran)
                headless::Click(d, IDCANCEL);
        },
        [&] {
            HWND d = headless::ActiveDialog();
            outcome.m_shown = headless::ControlText(d, IDC_LOG);
            outcome.m_status = headless::ControlText(d, IDC_STATUS);
            headless::Click(d, IDCANCEL);
        },
    });
    dlg.DoModal();
    outcome.m_failed = outcome.m_ran && dlg.LastRunFailed();
    outcome.m_log = dlg.Log().GetBuffer();
    headless::ResetWindowModel();
    return outcome;
}

void PrintLines(const std::string& utf8, const char* indent)
{
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::printf("%s%s\n", indent, line.c_str());
        start = end + 1;
    }
}

// The step the run failed at: the log's text before its failure marker.
std::string FailedStep(const std::string& logUtf8)
{
    std::string log = logUtf8;
    size_t marker = log.rfind(kFailureMarker);
    if (marker != std::string::npos)
        log.erase(marker);
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    size_t lineStart = log.rfind('\n');
    return lineStart == std::string::npos ? log : log.substr(lineStart + 1);
}

int CompareWithExpected(const Tree& result, const std::string& expectRoot)
{
    Tree expected;
    std::string error;
    if (!ReadTree(expectRoot, &expected, &error)) {
        Cannot("--expect: " + error);
        return kTryCannot;
    }
    std::vector<TreeChange> changes = CompareTrees(result, expected);
    if (changes.empty()) {
        std::printf("expect: the result equals %s\n", expectRoot.c_str());
        return kTrySucceeded;
    }
    std::printf("expect: the result differs from %s in %zu places:\n", expectRoot.c_str(), changes.size());
    for (const TreeChange& change : changes) {
        const char* what = change.m_isFolder ? "folder" : "file";
        switch (change.m_kind) {
        case TreeChange::kAdded:
            std::printf("  missing %s %s\n", what, change.m_path.c_str());
            break;
        case TreeChange::kRemoved:
            std::printf("  unexpected %s %s\n", what, change.m_path.c_str());
            break;
        case TreeChange::kChanged:
            std::printf("  other content: file %s\n", change.m_path.c_str());
            break;
        case TreeChange::kRenamed:
            std::printf("  %s %s is named %s there\n", what, change.m_oldPath.c_str(), LastName(change.m_path).c_str());
            break;
        }
    }
    return kTryDiffers;
}

struct PrefixFolder {
    std::string m_dir;
    bool m_keep = false;
    ~PrefixFolder()
    {
        std::error_code ec;
        if (!m_dir.empty() && !m_keep)
            fs::remove_all(m_dir, ec);
    }
};

}  // namespace

int TryUpdate(const TryOptions& options)
{
    Tree oldTree;
    std::string error;
    if (!ReadTree(options.m_oldInstall, &oldTree, &error)) {
        Cannot(error);
        return kTryCannot;
    }
    if (!fs::is_regular_file(fs::path(options.m_updateFolder) / "UPDATE")) {
        Cannot(options.m_updateFolder + " holds no UPDATE");
        return kTryCannot;
    }

    PrefixFolder prefix;
    char dir[] = "/tmp/zevtry.XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        Cannot("cannot make a temporary folder");
        return kTryCannot;
    }
    prefix.m_dir = dir;
    prefix.m_keep = options.m_keep;
    setenv("ZEVUPDATE_PREFIX", dir, 1);

    // Scratch copies: the run reads and writes only these.
    const std::string driveC = prefix.m_dir + "/drive_c";
    const std::string updaterLinux = driveC + "/" + kUpdaterFolder;
    const std::string installLinux = driveC + "/Program Files/App";
    std::error_code ec;
    fs::create_directories(driveC + "/Program Files", ec);
    const auto copyOptions = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    if (!ec)
        fs::copy(options.m_updateFolder, updaterLinux, copyOptions, ec);
    if (!ec)
        fs::copy(options.m_oldInstall, installLinux, copyOptions, ec);
    if (ec) {
        Cannot("cannot copy into " + prefix.m_dir + ": " + ec.message());
        return kTryCannot;
    }

    CSafeList<TargetEntry> plan;
    const std::string updaterWindows = std::string("C:\\") + kUpdaterFolder + "\\";
    if (!ReadPlan(updaterWindows + "UPDATE", &plan) || plan.GetCount() == 0) {
        Cannot("the script names no program (no REG line is read)");
        return kTryCannot;
    }
    TargetEntry& target = plan.ElementAt(0);
    std::string exe;
    if (!FindProgram(options, target, oldTree, &exe)) {
        Cannot("which file is the program? Give --exe NAME (no shortcut, and not exactly one .exe in " +
               options.m_oldInstall + ")");
        return kTryCannot;
    }
    const std::string key = target.m_regKey.GetBuffer();
    const std::string executeProgram = std::string("C:\\") + kInstallFolder + "\\" + exe;

    std::set<std::string> keysBefore = RegistryKeys();
    std::set<std::string> linksBefore = Shortcuts();
    HKEY hKey = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) !=
            ERROR_SUCCESS ||
        RegSetValueExA(hKey, "ExecuteProgram", 0, REG_SZ, reinterpret_cast<const BYTE*>(executeProgram.c_str()),
                       static_cast<DWORD>(executeProgram.size() + 1)) != ERROR_SUCCESS) {
        if (hKey != NULL)
            RegCloseKey(hKey);
        Cannot("cannot write the registry key " + Utf8(key));
        return kTryCannot;
    }
    RegCloseKey(hKey);
    const std::string setUpKey = "HKEY_CURRENT_USER\\" + Utf8(key);
    std::printf("installed: %s ExecuteProgram = %s\n", setUpKey.c_str(), Utf8(executeProgram).c_str());

    DialogOutcome outcome = RunDialog(updaterLinux + "/zevupdate.exe");

    std::printf("log:\n");
    if (!outcome.m_ran) {
        PrintLines(Utf8(outcome.m_overview), "  ");
        std::printf("status: %s\nresult: not run (the program counts as not installed)\n",
                    Utf8(outcome.m_status).c_str());
        return kTryFailed;
    }
    PrintLines(Utf8(outcome.m_shown), "  ");
    if (outcome.m_log.size() > outcome.m_shown.size() &&
        outcome.m_log.compare(0, outcome.m_shown.size(), outcome.m_shown) == 0) {
        std::printf("  (in the log, not shown before the run ended:)\n");
        PrintLines(Utf8(outcome.m_log.substr(outcome.m_shown.size())), "  ");
    }
    std::printf("status: %s\n", Utf8(outcome.m_status).c_str());
    if (outcome.m_failed)
        std::printf("result: failed at: %s\n", FailedStep(Utf8(outcome.m_log)).c_str());
    else
        std::printf("result: succeeded\n");

    Tree after;
    if (!ReadTree(installLinux, &after, &error)) {
        Cannot(error);
        return kTryCannot;
    }
    std::printf("changes:\n");
    for (const TreeChange& change : CompareTrees(oldTree, after))
        std::printf("  %s\n", DescribeChange(change).c_str());
    for (const std::string& link : Shortcuts())
        if (!linksBefore.count(link))
            std::printf("  + shortcut %s\n", link.c_str());
    for (const std::string& registryKey : RegistryKeys())
        if (!keysBefore.count(registryKey))
            std::printf("  + registry key %s%s\n", registryKey.c_str(),
                        zev::host::RegNamesEqual(registryKey, setUpKey) ? " (set up by zevtry)" : "");
    if (options.m_keep)
        std::printf("prefix kept: %s\n", prefix.m_dir.c_str());

    if (outcome.m_failed)
        return kTryFailed;
    if (!options.m_expect.empty())
        return CompareWithExpected(after, options.m_expect);
    return kTrySucceeded;
}
