/*
 * Checks a result tree against a folder that holds the expected one. The differences are taken as
 * the changes that would turn the result into the expected tree, then split in two: surplus
 * folders without files are listed but tolerated, and the remaining differences decide the status.
 * An expected folder that cannot be read ends the check before anything is compared.
 */
#include "try/ExpectCheck.h"

#include <cstdio>
#include <set>
#include <vector>

#include "try/TryRun.h"

namespace {

// Whether nothing but folders lies below `folder` in the tree.
bool HoldsOnlyFolders(const Tree& tree, const std::string& folder)
{
    const std::string below = folder + "/";
    // Relies on the entries being ordered by path, so that all paths below the folder stand
    // together. The slash in the prefix keeps "ab/x" from counting as below "a". An empty folder
    // passes too.
    for (auto it = tree.m_entries.lower_bound(below); it != tree.m_entries.end(); ++it) {
        if (it->first.compare(0, below.size(), below) != 0)
            break;
        if (!it->second.m_isFolder)
            return false;
    }
    return true;
}

void PrintDifference(const TreeChange& change)
{
    const char* what = change.m_isFolder ? "folder" : "file";
    // The change leads from the result to the expected tree, so an added entry is one the result
    // lacks, and a removed one is surplus.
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

}  // namespace

int CompareWithExpected(const Tree& result, const std::string& expectRoot)
{
    Tree expected;
    std::string error;
    if (!ReadTree(expectRoot, &expected, &error)) {
        std::fprintf(stderr, "zevtry: --expect: %s\n", error.c_str());
        return kTryCannot;
    }
    std::vector<TreeChange> differences;
    std::vector<std::string> leftBehind;
    for (const TreeChange& change : CompareTrees(result, expected)) {
        // A surplus folder with a file at any depth, such as "a" holding "a/b/x", stays a real
        // difference.
        if (change.m_kind == TreeChange::kRemoved && change.m_isFolder && HoldsOnlyFolders(result, change.m_path))
            leftBehind.push_back(change.m_path);
        else
            differences.push_back(change);
    }
    if (!leftBehind.empty()) {
        std::printf("expect: %zu empty %s left behind that %s lacks (the script cannot remove folders):\n",
                    leftBehind.size(), leftBehind.size() == 1 ? "folder" : "folders", expectRoot.c_str());
        for (const std::string& folder : leftBehind)
            std::printf("  %s\n", folder.c_str());
    }
    if (differences.empty()) {
        std::printf("expect: the result equals %s%s\n", expectRoot.c_str(),
                    leftBehind.empty() ? "" : ", but for the empty folders above");
        return kTrySucceeded;
    }
    std::printf("expect: the result differs from %s in %zu %s:\n", expectRoot.c_str(), differences.size(),
                differences.size() == 1 ? "place" : "places");
    for (const TreeChange& change : differences)
        PrintDifference(change);
    return kTryDiffers;
}
