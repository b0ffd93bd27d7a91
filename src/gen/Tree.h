// A folder tree as read from the Linux file system: every file and folder
// below a root, by its path relative to the root ('/' between names, UTF-8).
// zevgen compares two build trees with it, zevtry an install before and
// after an update run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TreeEntry {
    bool m_isFolder = false;
    std::uint64_t m_size = 0;  // files only
    bool m_readOnly = false;   // no write permission for the owner
    unsigned m_mode = 0;       // the permission bits
};

struct Tree {
    std::string m_root;                          // as given to ReadTree
    std::map<std::string, TreeEntry> m_entries;  // relative path -> entry, sorted
    // The symbolic links met below the root, by relative path: followed, or
    // (when not followed) left out of m_entries.
    std::vector<std::string> m_links;
};

// Reads the tree below `root` (a folder; a link to one is followed). A
// symbolic link below it is followed when `followLinks` is set (a link that
// leads nowhere or back into a folder above it is then an error); otherwise
// it is only listed in m_links. False, with *error set, when the root is no
// folder, something cannot be read, or an entry is neither a plain file nor a
// folder.
bool ReadTree(const std::string& root, Tree* tree, std::string* error, bool followLinks = true);

// Whether the file at `a` of tree `at` holds other bytes than the file at `b`
// of tree `bt`: sizes first, then the contents byte by byte. A file that
// cannot be read counts as different.
bool FilesDiffer(const Tree& at, const std::string& a, const Tree& bt, const std::string& b);

// The last name of a relative path, and the folder above it ("" for the root).
std::string LastName(const std::string& path);
std::string FolderOf(const std::string& path);

// One difference between two trees, for people to read.
struct TreeChange {
    enum Kind { kAdded, kRemoved, kChanged, kRenamed };
    Kind m_kind;
    bool m_isFolder;
    std::string m_path;     // as in the second tree (as in the first for kRemoved)
    std::string m_oldPath;  // kRenamed: the spelling in the first tree
};

// What turns `before` into `after`: names match as Windows matches them
// (names::NameCaseKey); a name whose case differs is kRenamed; a file whose
// bytes differ is kChanged; a path that is a file on one side and a folder on
// the other is removed and added.
std::vector<TreeChange> CompareTrees(const Tree& before, const Tree& after);
// "+ file a/b.txt" and so on.
std::string DescribeChange(const TreeChange& change);
