#include "gen/ScriptChanges.h"

#include "names/WindowsNames.h"

namespace {

// A file or folder of OLD whose name the script writes must be one it can hold.
void CheckOldName(const std::string& path, const char* what, const Refuse& refuse)
{
    std::string problem = NameProblem(LastName(path));
    if (!problem.empty())
        refuse("OLD/" + path + ": the " + what + ", but its name " + problem);
}

}  // namespace

void CompareForScript(const Tree& oldTree, const Tree& newTree, const std::map<std::string, std::string>& oldByFold,
                      const std::map<std::string, std::string>& newByFold, Changes* changes, const Refuse& refuse)
{
    std::set<std::string> goneFolds;
    for (const auto& [path, entry] : oldTree.m_entries) {
        auto match = newByFold.find(zev::names::NameCaseKey(path));
        if (match == newByFold.end()) {
            if (entry.m_isFolder) {
                CheckOldName(path, "folder is gone in NEW", refuse);
                changes->m_goneFolders.push_back(path);
                goneFolds.insert(zev::names::NameCaseKey(path));
            } else {
                // In a folder gone too, the file goes with its folder's pattern.
                CheckOldName(path, "file is gone in NEW", refuse);
                if (!goneFolds.count(zev::names::NameCaseKey(FolderOf(path))))
                    changes->m_removed.push_back(path);
            }
            continue;
        }
        const TreeEntry& now = newTree.m_entries.at(match->second);
        if (now.m_isFolder != entry.m_isFolder) {
            refuse("OLD/" + path + " is a " + (entry.m_isFolder ? "folder" : "file") + " and NEW/" + match->second +
                   " a " + (now.m_isFolder ? "folder" : "file") + ": the updater cannot replace one by the other");
        } else if (entry.m_isFolder) {
            if (LastName(path) != LastName(match->second))
                refuse("OLD/" + path + " is named " + LastName(match->second) +
                       " in NEW: the updater cannot rename a folder");
        } else if (LastName(path) != LastName(match->second)) {
            // Windows keeps the name a file has when it is copied over: the
            // old one goes first, so the copy takes NEW's spelling.
            CheckOldName(path, "file is renamed in NEW", refuse);
            changes->m_removed.push_back(path);
            changes->m_copied.insert(match->second);
        } else if (FilesDiffer(oldTree, path, newTree, match->second)) {
            changes->m_copied.insert(match->second);
        }
    }
    for (const auto& [path, entry] : newTree.m_entries) {
        if (oldByFold.count(zev::names::NameCaseKey(path)))
            continue;
        if (entry.m_isFolder)
            changes->m_created.push_back(path);
        else
            changes->m_copied.insert(path);
    }
}

// The program ExecuteProgram names: --exe, else the only .exe at the top of
// NEW; empty when there is none to name.
std::string ProgramFile(const Tree& newTree, const GenOptions& options, const Refuse& refuse)
{
    if (!options.m_exe.empty()) {
        auto it = newTree.m_entries.find(options.m_exe);
        if (options.m_exe.find_first_of("/\\") != std::string::npos)
            refuse("--exe " + options.m_exe + ": the updater takes the program's folder as the install folder, " +
                   "so OLD and NEW must be that folder and the program at their top");
        else if (it == newTree.m_entries.end() || it->second.m_isFolder)
            refuse("--exe " + options.m_exe + ": NEW has no such file at its top");
        return options.m_exe;
    }
    std::string only;
    for (const auto& [path, entry] : newTree.m_entries) {
        if (entry.m_isFolder || path.find('/') != std::string::npos || path.size() <= 4 ||
            !zev::names::SameNameIgnoringCase(path.substr(path.size() - 4), ".exe"))
            continue;
        if (!only.empty())
            return "";
        only = path;
    }
    return only;
}
