/*
 * Reads folder trees into sorted maps and compares them. ReadTree clears the Tree and lets a
 * TreeReader walk down from the root, filling entries and links as it goes; the first failure ends
 * the walk and leaves a partial tree, so the result counts only after true. CompareTrees pairs two
 * such trees by folded path, but FilesDiffer goes back to the disk for contents, so both roots
 * must still be reachable under the paths given to ReadTree.
 */
#include "gen/Tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#include "names/WindowsNames.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// The state of one walk. The tree and the error string belong to ReadTree's caller. A failed
// ReadFolder can leave its id in m_chain, so a reader is not reused after an error.
struct TreeReader {
    std::string m_root;
    bool m_followLinks;
    Tree* m_tree;
    std::string* m_error;
    // Device and inode together identify a folder whatever path or link led to it.
    std::set<FolderId> m_chain;  // the folders from the root down to the one being read

    bool Fail(const std::string& path, const std::string& why)
    {
        *m_error = path + ": " + why;
        return false;
    }

    // The names in a folder, sorted so that every run reads the same order.
    bool Names(const std::string& folder, std::set<std::string>* names)
    {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            return Fail(folder, std::strerror(errno));
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        while (struct dirent* item = readdir(dir)) {
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
                names->insert(item->d_name);
            errno = 0;
        }
        // Saved before closedir, which may overwrite errno.
        int readError = errno;
        closedir(dir);
        return readError == 0 || Fail(folder, std::strerror(readError));
    }

    bool ReadFolder(const std::string& relative, const struct stat& folderStat)
    {
        const FolderId id{folderStat.st_dev, folderStat.st_ino};
        const std::string folder = relative.empty() ? m_root : m_root + "/" + relative;
        std::set<std::string> names;
        // The whole listing is read and closed before going deeper, so nested folders do not each
        // keep a directory open.
        if (!Names(folder, &names))
            return false;
        m_chain.insert(id);
        for (const std::string& name : names) {
            const std::string path = relative.empty() ? name : relative + "/" + name;
            const std::string full = m_root + "/" + path;
            struct stat st;
            // lstat describes the link itself; stat would already have followed it and S_ISLNK
            // could not be true.
            if (lstat(full.c_str(), &st) != 0)
                return Fail(full, std::strerror(errno));
            if (S_ISLNK(st.st_mode)) {
                m_tree->m_links.push_back(path);
                if (!m_followLinks)
                    continue;
                // Overwrites `st` with the target's data, so the code below records the link as
                // the file or folder it leads to.
                if (stat(full.c_str(), &st) != 0)
                    return Fail(full, std::string("a symbolic link that leads nowhere (") + std::strerror(errno) + ")");
                // Only folders still being read count. With root /r, a link /r/a/up to /r is
                // refused, while a link to a finished sibling folder is read again under its own
                // path.
                if (S_ISDIR(st.st_mode) && m_chain.count({st.st_dev, st.st_ino}))
                    return Fail(full, "a symbolic link back to a folder above it: the tree would never end");
            }
            TreeEntry entry;
            entry.m_readOnly = (st.st_mode & S_IWUSR) == 0;
            // Drops the file type and keeps the permission, set-id and sticky bits: 0100644
            // becomes 0644.
            entry.m_mode = st.st_mode & 07777;
            if (S_ISDIR(st.st_mode)) {
                entry.m_isFolder = true;
                m_tree->m_entries[path] = entry;
                if (!ReadFolder(path, st))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                entry.m_size = static_cast<std::uint64_t>(st.st_size);
                m_tree->m_entries[path] = entry;
            } else {
                return Fail(full, "neither a plain file nor a folder");
            }
        }
        // Leaving the chain lets a later link elsewhere in the tree lead to this folder without
        // being taken for a loop.
        m_chain.erase(id);
        return true;
    }
};

}  // namespace

bool ReadTree(const std::string& root, Tree* tree, std::string* error, bool followLinks)
{
    tree->m_root = root;
    tree->m_entries.clear();
    tree->m_links.clear();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = root + ": not a folder";
        return false;
    }
    TreeReader reader{root, followLinks, tree, error, {}};
    // The empty path stands for the root, whose identity goes into m_chain first, so links back to
    // it are caught.
    return reader.ReadFolder("", st);
}

bool FilesDiffer(const Tree& at, const std::string& a, const Tree& bt, const std::string& b)
{
    auto ea = at.m_entries.find(a);
    auto eb = bt.m_entries.find(b);
    // The sizes are those ReadTree recorded, so files of unequal size are told apart without being
    // opened.
    if (ea == at.m_entries.end() || eb == bt.m_entries.end() || ea->second.m_size != eb->second.m_size)
        return true;
    std::ifstream inA(at.m_root + "/" + a, std::ios::binary);
    std::ifstream inB(bt.m_root + "/" + b, std::ios::binary);
    if (!inA || !inB)
        return true;
    const std::streamsize chunk = 65536;
    std::vector<char> bufferA(chunk), bufferB(chunk);
    std::uint64_t total = 0;
    for (;;) {
        inA.read(bufferA.data(), chunk);
        inB.read(bufferB.data(), chunk);
        std::streamsize n = inA.gcount();
        // The counts are compared first, so memcmp looks only at bytes that both reads delivered.
        if (n != inB.gcount() || std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(n)) != 0)
            return true;
        total += static_cast<std::uint64_t>(n);
        // A short read marks the end: 70000 bytes come as 65536 and 4464. A file of exactly 65536
        // needs a second read, which yields 0 bytes and ends the loop.
        if (n < chunk)
            break;
    }
    // A file that grew or shrank since it was listed is not the file compared.
    return inA.bad() || inB.bad() || total != ea->second.m_size;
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
    // Points into before.m_entries, which stays unchanged here, so the pointers hold.
    std::map<std::string, const std::pair<const std::string, TreeEntry>*> beforeByFold;
    for (const auto& item : before.m_entries)
        beforeByFold[zev::names::NameCaseKey(item.first)] = &item;

    std::vector<TreeChange> changes;
    std::map<std::string, bool> matched;  // folded paths of `before` that `after` holds as the same kind
    for (const auto& [path, entry] : after.m_entries) {
        auto it = beforeByFold.find(zev::names::NameCaseKey(path));
        // A path that changed kind is not put in `matched`, so the last loop reports its old form
        // as removed.
        if (it == beforeByFold.end() || it->second->second.m_isFolder != entry.m_isFolder) {
            changes.push_back({TreeChange::kAdded, entry.m_isFolder, path, ""});
            continue;
        }
        matched[it->first] = true;
        const std::string& oldPath = it->second->first;
        // Only last names are compared: when Data becomes data, the folder is reported once and
        // Data/x.txt is not reported as renamed. A file may be both renamed and changed.
        if (LastName(oldPath) != LastName(path))
            changes.push_back({TreeChange::kRenamed, entry.m_isFolder, path, oldPath});
        if (!entry.m_isFolder && FilesDiffer(before, oldPath, after, path))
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
    // Reached for kRenamed, with the old path in full and only the new last name: "~ file a/X.txt
    // named x.txt".
    return std::string("~ ") + what + change.m_oldPath + " named " + LastName(change.m_path);
}
