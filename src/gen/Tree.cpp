#include "gen/Tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool HashFile(const std::string& path, TreeEntry* entry)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t size = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        size += static_cast<std::uint64_t>(n);
        if (in.eof())
            break;
    }
    if (in.bad())
        return false;
    entry->m_hash = hash;
    entry->m_size = size;
    return true;
}

bool ReadFolder(const std::string& root, const std::string& relative, Tree* tree, std::string* error)
{
    std::error_code ec;
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        *error = folder + ": " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = relative.empty() ? name : relative + "/" + name;
        const std::string full = root + "/" + path;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) {
            *error = full + ": " + std::strerror(errno);
            return false;
        }
        TreeEntry entry;
        entry.m_readOnly = (st.st_mode & S_IWUSR) == 0;
        if (S_ISDIR(st.st_mode)) {
            entry.m_isFolder = true;
            tree->m_entries[path] = entry;
            if (!ReadFolder(root, path, tree, error))
                return false;
        } else if (S_ISREG(st.st_mode)) {
            if (!HashFile(full, &entry)) {
                *error = full + ": cannot be read";
                return false;
            }
            tree->m_entries[path] = entry;
        } else {
            *error = full + ": neither a plain file nor a folder";
            return false;
        }
    }
    if (ec) {
        *error = folder + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool ReadTree(const std::string& root, Tree* tree, std::string* error)
{
    tree->m_entries.clear();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = root + ": not a folder";
        return false;
    }
    return ReadFolder(root, "", tree, error);
}

std::string FoldCase(const std::string& path)
{
    std::string folded = path;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string LastName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<TreeChange> CompareTrees(const Tree& before, const Tree& after)
{
    std::map<std::string, const std::pair<const std::string, TreeEntry>*> beforeByFold;
    for (const auto& item : before.m_entries)
        beforeByFold[FoldCase(item.first)] = &item;

    std::vector<TreeChange> changes;
    std::map<std::string, bool> matched;  // folded paths of `before` that `after` holds as the same kind
    for (const auto& [path, entry] : after.m_entries) {
        auto it = beforeByFold.find(FoldCase(path));
        if (it == beforeByFold.end() || it->second->second.m_isFolder != entry.m_isFolder) {
            changes.push_back({TreeChange::kAdded, entry.m_isFolder, path, ""});
            continue;
        }
        matched[it->first] = true;
        const std::string& oldPath = it->second->first;
        const TreeEntry& old = it->second->second;
        if (LastName(oldPath) != LastName(path))
            changes.push_back({TreeChange::kRenamed, entry.m_isFolder, path, oldPath});
        if (!entry.m_isFolder && (old.m_size != entry.m_size || old.m_hash != entry.m_hash))
            changes.push_back({TreeChange::kChanged, false, path, ""});
    }
    for (const auto& [folded, item] : beforeByFold)
        if (!matched.count(folded))
            changes.push_back({TreeChange::kRemoved, item->second.m_isFolder, item->first, ""});
    return changes;
}

std::string DescribeChange(const TreeChange& change)
{
    const char* what = change.m_isFolder ? "folder " : "file ";
    switch (change.m_kind) {
    case TreeChange::kAdded:
        return std::string("+ ") + what + change.m_path;
    case TreeChange::kRemoved:
        return std::string("- ") + what + change.m_path;
    case TreeChange::kChanged:
        return std::string("~ ") + what + change.m_path;
    case TreeChange::kRenamed:
        break;
    }
    return std::string("~ ") + what + change.m_oldPath + " named " + LastName(change.m_path);
}
