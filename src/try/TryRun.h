// zevtry's work: runs an update folder with the updater's own code against a
// scratch copy of an install, in a private prefix, and tells what it did.
#pragma once

#include <string>

struct TryOptions {
    std::string m_updateFolder;  // Linux paths
    std::string m_oldInstall;
    std::string m_expect;      // a tree the result must equal; empty for none
    std::string m_exe;         // the program's file in the install ('\' or '/'); empty: the script's or the only .exe
    std::string m_installDir;  // where the copy of the install goes, a C:\ path; empty: C:\Program Files\App
    std::string m_key;         // the key whose ExecuteProgram is set; empty: the first REG line's
    bool m_keep = false;       // leave the prefix for a look afterwards
};

// Exit statuses.
constexpr int kTrySucceeded = 0;
constexpr int kTryFailed = 1;
constexpr int kTryCannot = 2;   // usage, or nothing to try
constexpr int kTryDiffers = 3;  // the run succeeded, but the result is not --expect's tree

// Prints the log, the status and the changes on standard output (UTF-8);
// returns one of the statuses above.
int TryUpdate(const TryOptions& options);
