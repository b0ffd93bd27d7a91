// What an update script must do to turn OLD into NEW, worked out from the
// two trees: zevgen's comparison, before any line is written.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gen/Tree.h"
#include "gen/UpdateGenerator.h"

struct Changes {
    std::vector<std::string> m_removed;      // OLD's files to delete one by one
    std::vector<std::string> m_created;      // NEW's folders that OLD lacks
    std::set<std::string> m_copied;          // NEW's files to copy
    std::vector<std::string> m_goneFolders;  // OLD's folders that NEW lacks, parents first
};

using Refuse = std::function<void(const std::string&)>;

// Sorts OLD's entries into what the script deletes, and NEW's into what it
// makes and copies (files compared byte for byte); `oldByFold` and
// `newByFold` map each tree's folded paths to their spelling. A folder gone
// in NEW is emptied by wildcards and stays; the files in it are not named
// one by one. What the updater cannot do goes to `refuse`.
void CompareForScript(const Tree& oldTree, const Tree& newTree, const std::map<std::string, std::string>& oldByFold,
                      const std::map<std::string, std::string>& newByFold, Changes* changes, const Refuse& refuse);

// The program ExecuteProgram names: --exe, else the only .exe at the top of
// NEW; empty when there is none to name.
std::string ProgramFile(const Tree& newTree, const GenOptions& options, const Refuse& refuse);
