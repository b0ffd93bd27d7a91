#include "gen/UpdateGenerator.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "gen/CharacterNames.h"
#include "gen/ScriptChanges.h"
#include "host/LinuxHost.h"
#include "names/WindowsNames.h"

namespace {

// MAX_PATH less the terminator: the longest path Windows takes.
const int kLongestPath = 259;

std::string ToWindows(const std::string& path)
{
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// Whether the UTF-8 text has one code page 932 form that reads back the same.
bool FitsCp932(const std::string& utf8, std::string* cp932)
{
    std::string bytes;
    if (!zev::host::Utf8ToCp932(utf8, &bytes))
        return false;
    std::string back;
    if (!zev::host::Cp932ToUtf8(bytes, &back) || back != utf8)
        return false;
    if (cp932 != nullptr)
        *cp932 = bytes;
    return true;
}

bool HasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// An argument as the script's reader takes it back: quoted when it is empty
// or holds a space, or a full-width space (U+3000, UTF-8 here), which the
// reader keeps in the name but zevcheck takes outside quotes for a mistyped
// separator.
std::string Quote(const std::string& argument)
{
    if (argument.empty() || argument.find(' ') != std::string::npos ||
        argument.find("\xE3\x80\x80") != std::string::npos)
        return "\"" + argument + "\"";
    return argument;
}

// Why an option's text cannot be one script argument; empty when it can.
std::string TextProblem(const std::string& text)
{
    if (text.find('"') != std::string::npos)
        return "holds a double quote, which no script argument can hold";
    if (HasControl(text))
        return "holds a control character";
    return Cp932Problem(text);
}

bool IsDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (zev::names::SameNameIgnoringCase(stem, device))
            return true;
    const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9';
    for (const char* device : {"COM", "LPT"})
        if (numbered && zev::names::SameNameIgnoringCase(stem.substr(0, 3), device))
            return true;
    return false;
}

int Cp932Bytes(const std::string& utf8)
{
    std::string bytes;
    zev::host::Utf8ToCp932(utf8, &bytes);
    return static_cast<int>(bytes.size());
}

}  // namespace

std::string NameProblem(const std::string& name)
{
    if (name.find('"') != std::string::npos)
        return "holds a double quote, which no script argument can hold";
    if (name.find_first_of("<>:|?*\\") != std::string::npos)
        return "holds one of < > : | ? * \\, which Windows refuses in file names";
    if (HasControl(name))
        return "holds a control character";
    if (name.front() == ' ' || name.back() == ' ')
        return "begins or ends with a space, which Windows drops or the script cannot keep";
    if (name.back() == '.')
        return "ends with a dot, which Windows drops";
    if (IsDeviceName(name))
        return "is a device name on Windows";
    return Cp932Problem(name);
}

const char kWrittenByZevgen[] = "; written by zevgen";

namespace {

// The folders the script's MKDIR lines make: every new folder, and every
// folder a CP copies into or a MKDIR makes its last level in, even where OLD
// has it: an install that lost it gets it back, and a MKDIR of a folder that
// is there passes ("already exists"). Parents sort before their children.
std::set<std::string> FoldersToMake(const Changes& changes)
{
    std::set<std::string> folders;
    auto withParents = [&](std::string folder) {
        while (!folder.empty() && folders.insert(folder).second)
            folder = FolderOf(folder);
    };
    for (const std::string& folder : changes.m_created)
        withParents(folder);
    for (const std::string& path : changes.m_copied)
        withParents(FolderOf(path));
    return folders;
}

// The RM patterns that empty a folder gone in NEW of OLD's files: one
// wildcard for each extension there (*.dll), and the names of files without
// one. Not "*": that would take the user's own files of every kind, and the
// checker warns of it.
std::vector<std::string> EmptyingPatterns(const Tree& oldTree, const std::string& folder)
{
    std::map<std::string, std::string> byExtension;  // folded extension -> pattern
    std::vector<std::string> names;
    const std::string below = folder + "/";
    auto it = oldTree.m_entries.lower_bound(below);
    while (it != oldTree.m_entries.end()) {
        const std::string& path = it->first;
        if (path.compare(0, below.size(), below) != 0)
            break;
        // A subfolder's entries sort together, before "SUBFOLDER0" ('0'
        // follows '/'): stepped over at once, so that nested folders gone
        // cost their own entries only.
        size_t slash = path.find('/', below.size());
        if (slash != std::string::npos) {
            it = oldTree.m_entries.lower_bound(path.substr(0, slash) + '0');
            continue;
        }
        const bool isFolder = it->second.m_isFolder;
        ++it;
        if (isFolder)
            continue;
        const std::string name = LastName(path);
        size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot + 1 == name.size())
            names.push_back(name);
        else
            byExtension.emplace(zev::names::NameCaseKey(name.substr(dot + 1)), "*." + name.substr(dot + 1));
    }
    std::vector<std::string> patterns;
    for (const auto& [folded, pattern] : byExtension)
        patterns.push_back(pattern);
    patterns.insert(patterns.end(), names.begin(), names.end());
    return patterns;
}

// RM lines: OLD's files gone one by one, then the folders gone in NEW
// emptied by pattern. The folders stay behind, each said once with its
// topmost gone folder.
void WriteRemovals(const Tree& oldTree, const Changes& changes, GenPlan* plan)
{
    std::vector<std::string> removed = changes.m_removed;
    std::sort(removed.begin(), removed.end());
    for (const std::string& path : removed)
        plan->m_lines.push_back("RM " + Quote(ToWindows(path)));
    // A folder gone in NEW: its files go, and the folder stays behind.
    const std::set<std::string> gone(changes.m_goneFolders.begin(), changes.m_goneFolders.end());
    for (const std::string& folder : changes.m_goneFolders) {
        plan->m_leftBehind.push_back(folder);
        const std::string parent = FolderOf(folder);
        if (parent.empty() || !gone.count(parent))
            plan->m_warnings.push_back("OLD/" + folder + ": the folder is gone in NEW: its files are deleted and " +
                                       "the folder stays behind, empty (the script cannot remove folders)");
    }
    for (const std::string& folder : changes.m_goneFolders)
        for (const std::string& pattern : EmptyingPatterns(oldTree, folder))
            plan->m_lines.push_back("RM " + Quote(ToWindows(folder) + "\\" + pattern));
}

// CP lines, folder by folder: a wildcard for a folder whose files are all
// copied, else one line per file.
void WriteCopies(const Tree& newTree, const GenOptions& options, const Changes& changes, GenPlan* plan)
{
    std::map<std::string, std::vector<std::string>> copiedByFolder;
    std::map<std::string, int> filesByFolder;
    for (const std::string& path : changes.m_copied)
        copiedByFolder[FolderOf(path)].push_back(path);
    for (const auto& [path, entry] : newTree.m_entries)
        if (!entry.m_isFolder)
            filesByFolder[FolderOf(path)]++;
    const std::string source = options.m_filesFolder + "\\";
    for (const auto& [folder, paths] : copiedByFolder) {
        const std::string destination = folder.empty() ? "" : ToWindows(folder) + "\\";
        if (paths.size() >= 2 && static_cast<int>(paths.size()) == filesByFolder[folder]) {
            plan->m_lines.push_back("CP " + Quote(source + destination + "*") + " " + Quote(destination));
            continue;
        }
        for (const std::string& path : paths)
            plan->m_lines.push_back("CP " + Quote(source + ToWindows(path)) + " " + Quote(destination));
    }
}

void WriteScript(const Tree& oldTree, const Tree& newTree, const GenOptions& options, const Changes& changes,
                 const std::string& exe, GenPlan* plan)
{
    plan->m_lines.clear();
    plan->m_copies.assign(changes.m_copied.begin(), changes.m_copied.end());
    plan->m_exe = exe;
    plan->m_lines.push_back(std::string(kWrittenByZevgen) + " from OLD and NEW; zevgen --replace writes it again");
    if (!exe.empty())
        plan->m_lines.push_back(std::string("; ExecuteProgram names \"") + exe + "\" in the install folder");
    plan->m_lines.push_back("REG " + Quote(options.m_key) + " " + Quote(options.m_name) + " " +
                            Quote(options.m_description));
    WriteRemovals(oldTree, changes, plan);
    for (const std::string& path : FoldersToMake(changes))
        plan->m_lines.push_back("MKDIR " + Quote(ToWindows(path)));
    WriteCopies(newTree, options, changes, plan);
    for (const ShortcutSpec& link : options.m_shortcuts)
        plan->m_lines.push_back("SHORTCUT " + Quote(link.m_target) + " " + Quote(link.m_arguments) + " " +
                                Quote(link.m_name));
}

}  // namespace

namespace {

// The options' texts, each one script argument, and the key, the name and
// the shortcuts each what the updater needs.
void CheckOptions(const GenOptions& options, const Refuse& refuse)
{
    const std::pair<const char*, const std::string*> texts[] = {
        {"--key", &options.m_key}, {"--name", &options.m_name}, {"--description", &options.m_description}};
    for (const auto& [option, text] : texts) {
        std::string problem = TextProblem(*text);
        if (!problem.empty())
            refuse(std::string(option) + " \"" + *text + "\" " + problem);
    }
    if (options.m_key.empty() || options.m_key.front() == '\\' || options.m_key.back() == '\\' ||
        options.m_key.find("\\\\") != std::string::npos)
        refuse("--key \"" + options.m_key + "\" names no registry key (KEY\\SUBKEY without leading or trailing \\)");
    if (options.m_name.empty())
        refuse("--name is empty: the dialog would list a program without a name");
    for (const ShortcutSpec& link : options.m_shortcuts) {
        for (const std::string* text : {&link.m_target, &link.m_arguments, &link.m_name}) {
            std::string problem = TextProblem(*text);
            if (!problem.empty())
                refuse("--shortcut \"" + *text + "\" " + problem);
        }
        if (link.m_target.empty())
            refuse("--shortcut: the target is empty");
        std::string problem = link.m_name.empty() ? "is empty" : NameProblem(link.m_name);
        if (!problem.empty())
            refuse("--shortcut: the link name \"" + link.m_name + "\" " + problem);
    }
}

// The tree's paths by their names as Windows compares them; two paths that
// are one there are refused.
std::map<std::string, std::string> ByFoldedPath(const Tree& tree, const char* label, const Refuse& refuse)
{
    std::map<std::string, std::string> byFold;
    for (const auto& item : tree.m_entries) {
        auto [it, added] = byFold.emplace(zev::names::NameCaseKey(item.first), item.first);
        if (!added)
            refuse(std::string(label) + "/" + item.first + " and " + label + "/" + it->second +
                   " differ only in case: on Windows they are one file");
    }
    return byFold;
}

// Every name the script writes or the install keeps must be one Windows
// takes and the script can quote; every path must fit MAX_PATH there.
void CheckNewPaths(const Tree& newTree, const GenOptions& options, const Refuse& refuse)
{
    for (const auto& [path, entry] : newTree.m_entries) {
        std::string problem = NameProblem(LastName(path));
        if (!problem.empty())
            refuse("NEW/" + path + ": the name " + problem);
        int bytes = options.m_installDirBytes + Cp932Bytes(path);
        if (problem.empty() && bytes > kLongestPath)
            refuse("NEW/" + path + ": " + std::to_string(bytes) + " bytes in the install folder (" +
                   std::to_string(options.m_installDirBytes) + " of them the folder's own), over MAX_PATH (" +
                   std::to_string(kLongestPath) + " and the terminator)");
    }
}

bool ChangesNothing(const Changes& changes, const GenOptions& options)
{
    return changes.m_removed.empty() && changes.m_created.empty() && changes.m_copied.empty() &&
           changes.m_goneFolders.empty() && options.m_shortcuts.empty();
}

}  // namespace

bool PlanUpdate(const Tree& oldTree, const Tree& newTree, const GenOptions& options, GenPlan* plan,
                std::vector<std::string>* refusals)
{
    refusals->clear();
    auto refuse = [&](const std::string& message) { refusals->push_back(message); };

    CheckOptions(options, refuse);
    const std::map<std::string, std::string> oldByFold = ByFoldedPath(oldTree, "OLD", refuse);
    const std::map<std::string, std::string> newByFold = ByFoldedPath(newTree, "NEW", refuse);
    CheckNewPaths(newTree, options, refuse);

    Changes changes;
    CompareForScript(oldTree, newTree, oldByFold, newByFold, &changes, refuse);
    std::string exe = ProgramFile(newTree, options, refuse);
    if (ChangesNothing(changes, options))
        refuse("OLD and NEW hold the same files and folders, byte for byte: the update would change nothing");
    if (!refusals->empty())
        return false;
    WriteScript(oldTree, newTree, options, changes, exe, plan);
    return true;
}

bool EncodeScript(const std::vector<std::string>& lines, std::string* bytes, std::string* error)
{
    bytes->clear();
    for (const std::string& line : lines) {
        std::string cp932;
        if (!FitsCp932(line, &cp932)) {
            *error = "the line \"" + line + "\" " + Cp932Problem(line);
            return false;
        }
        *bytes += cp932 + "\r\n";
    }
    return true;
}
