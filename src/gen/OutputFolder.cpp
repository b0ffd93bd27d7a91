/*
 * Decides whether a folder may receive an update and swaps a finished one in by renaming.
 * OutputProblem first compares resolved paths, so that links and ".." are followed before an
 * overlap is judged, then looks at what the folder holds, with IsZevgenOutput recognising earlier
 * output. PutInPlace repeats none of these checks and replaces what stands at the target, so
 * OutputProblem has to be asked first.
 */
#include "gen/OutputFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gen/UpdateGenerator.h"

namespace fs = std::filesystem;

namespace {

// The path as the file system resolves it: links and ".." of the part that
// exists resolved, the rest appended as written.
fs::path Resolved(const std::string& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec).lexically_normal();
    fs::path existing = absolute, rest;
    // Climbs to the deepest part that exists, since canonical fails on a missing path. The root is
    // its own parent, which ends the loop there.
    while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.parent_path()) {
        rest = existing.filename() / rest;
        existing = existing.parent_path();
    }
    fs::path real = fs::canonical(existing, ec);
    if (ec)
        real = existing;
    // Joining an empty `rest` adds a trailing '/', so an existing /a/b comes back as /a/b/.
    return (real / rest).lexically_normal();
}

// Whether `inner` is `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;  // the empty last part of a path that ends with '/'
        // Whole names are compared, not characters: /a/bc is not within /a/b.
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

bool IsZevgenOutput(const std::string& folder)
{
    std::ifstream in(folder + "/UPDATE", std::ios::binary);
    std::string first;
    std::getline(in, first);
    // A missing UPDATE leaves `first` empty, which cannot match a non-empty marker. Text after the
    // marker on the line is ignored.
    return first.compare(0, std::strlen(kWrittenByZevgen), kWrittenByZevgen) == 0;
}

std::string OutputProblem(const std::string& out, const std::vector<std::string>& trees, bool replace)
{
    const fs::path outPath = Resolved(out);
    const char* labels[] = {"OLD", "NEW"};
    for (size_t i = 0; i < trees.size() && i < 2; i++) {
        const fs::path tree = Resolved(trees[i]);
        if (Within(outPath, tree))
            return out + " lies in " + labels[i] + " (" + trees[i] + "): zevgen would write into the tree it reads";
        if (Within(tree, outPath))
            return labels[i] + std::string(" (") + trees[i] + ") lies in " + out + ": give an update folder of its own";
    }
    std::error_code ec;
    if (!fs::exists(out, ec) || (fs::is_directory(out, ec) && fs::is_empty(out, ec)))
        return "";
    if (!fs::is_directory(out, ec))
        return out + " exists and is not a folder";
    // Tested before `replace`, so --replace does not open a folder with foreign files.
    if (!IsZevgenOutput(out))
        return out + " holds files that zevgen did not write: give a new or empty folder";
    if (!replace)
        return out + " holds zevgen's earlier output: give --replace to write it again";
    return "";
}

bool PutInPlace(const std::string& staging, const std::string& out, std::string* error)
{
    std::error_code ec;
    std::string earlier;
    if (fs::exists(out, ec)) {
        // The earlier output steps aside first, and goes only once the new
        // one is in place.
        std::string pattern = staging + ".old-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // rename may replace an empty folder, so the one mkdtemp makes reserves a free name beside
        // `staging`. Both renames need source and target on one file system.
        if (mkdtemp(name.data()) == nullptr || std::rename(out.c_str(), name.data()) != 0) {
            *error = "cannot move " + out + " aside: " + std::strerror(errno);
            if (name[0] != '\0')
                fs::remove(name.data(), ec);
            return false;
        }
        earlier = name.data();
    }
    if (std::rename(staging.c_str(), out.c_str()) != 0) {
        *error = "cannot move the update folder into " + out + ": " + std::strerror(errno);
        // Puts the earlier output back; the message is built first because this call may change
        // errno.
        if (!earlier.empty())
            std::rename(earlier.c_str(), out.c_str());
        return false;
    }
    if (!earlier.empty())
        fs::remove_all(earlier, ec);
    return true;
}
