// Works out the UPDATE script that turns an installed tree like OLD into NEW
// for one program, or every reason why the updater cannot do it. Texts here
// are UTF-8; EncodeScript gives the script's bytes.
#pragma once

#include <string>
#include <vector>

#include "gen/Tree.h"

struct ShortcutSpec {
    std::string m_target;     // relative to the install folder, '\' between names
    std::string m_arguments;  // may be empty
    std::string m_name;       // the link is this name + ".LNK"
};

struct GenOptions {
    std::string m_key;  // under HKEY_CURRENT_USER
    std::string m_name;
    std::string m_description;  // pieces separated by commas
    std::vector<ShortcutSpec> m_shortcuts;
    // The install folder's length in bytes, its trailing backslash included,
    // for the paths' MAX_PATH limit.
    int m_installDirBytes = 64;
    // The update folder's subfolder that holds the files to copy.
    std::string m_filesFolder = "files";
    // The program ExecuteProgram names, at the top of NEW; empty: the only
    // .exe there, if there is exactly one.
    std::string m_exe;
};

// The first line of every script zevgen writes: how zevgen knows its own
// earlier output.
extern const char kWrittenByZevgen[];

struct GenPlan {
    std::vector<std::string> m_lines;   // the script, one line each, without line ends
    std::vector<std::string> m_copies;  // NEW's files to lay out below the files folder
    // The folders of OLD that NEW lacks: their files are deleted, and the
    // folders stay behind, empty (the script has no RMDIR). Topmost first.
    std::vector<std::string> m_leftBehind;
    std::vector<std::string> m_warnings;  // one for each topmost folder left behind
    std::string m_exe;                    // the program named in the script; empty for none
};

// Fills *plan, or lists in *refusals every path or option the updater cannot
// express (and returns false).
bool PlanUpdate(const Tree& oldTree, const Tree& newTree, const GenOptions& options, GenPlan* plan,
                std::vector<std::string>* refusals);

// The lines as the script's bytes: code page 932, each line ending in CR LF.
// False (with *error) for a text that code page 932 cannot hold as written.
bool EncodeScript(const std::vector<std::string>& lines, std::string* bytes, std::string* error);

// Why a file or folder name cannot be written into a script or kept on
// Windows; empty when it can.
std::string NameProblem(const std::string& name);
