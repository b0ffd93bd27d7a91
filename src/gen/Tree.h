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
    std::uint64_t m_size = 0;
    std::uint64_t m_hash = 0;  // of the content (FNV-1a), files only
    bool m_readOnly = false;   // no write permission for the owner
};

struct Tree {
    std::map<std::string, TreeEntry> m_entries;  // relative path -> entry, sorted
};

// Reads the tree below `root` (a folder). Symbolic links are followed. False,
// with *error set, when the root is no folder, something cannot be read, or
// an entry is neither a plain file nor a folder.
bool ReadTree(const std::string& root, Tree* tree, std::string* error);

// Names compared as Windows compares file names here: ASCII letters without
// regard to case.
std::string FoldCase(const std::string& path);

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

// What turns `before` into `after`: names match without regard to ASCII case;
// a name whose case differs is kRenamed; a file whose size or content differs
// is kChanged; a path that is a file on one side and a folder on the other is
// removed and added.
std::vector<TreeChange> CompareTrees(const Tree& before, const Tree& after);
// "+ file a/b.txt" and so on.
std::string DescribeChange(const TreeChange& change);
