// The folder listings and the missing-name memo, with the one mutex that
// guards them both.
#include "FolderListings.h"

#include <dirent.h>
#include <time.h>

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "PathParse.h"

namespace zev::posix {

namespace {

// A folder's names, and the status of the folder they were read at.
struct FolderListing {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {0, 0}, ctime = {0, 0};
    std::unordered_map<std::string, std::string> byLower;  // the smallest spelling of each
    // A name this process added since the status above was taken, at `added`:
    // the next status taken (the next lookup in the folder, usually the copy's
    // own next file) is the folder after it, with no extra look.
    bool addedSince = false;
    struct timespec added = {0, 0};
};

struct MissingName {
    bool valid = false;
    std::string key;  // prefix and Windows path
    std::string linuxPath;
    PathStatus status;
    struct timespec when = {0, 0};
};

constexpr size_t kMaxListings = 64;
constexpr long kMissingNameNanoseconds = 100 * 1000 * 1000;
// How long the status after a name this process added may be taken as the
// folder's next one. Another process's change within that time would go
// unseen by the listing; it only ever serves names not found as written.
constexpr long kAddedNameNanoseconds = 10 * 1000 * 1000;

// The one owner of the listings and of the memo.
struct Listings {
    std::mutex mutex;
    std::unordered_map<std::string, FolderListing> byFolder;
    MissingName missing;
    size_t reads = 0;  // folders read whole, for the tests
};

Listings& TheListings()
{
    static Listings listings;
    return listings;
}

bool SameState(const FolderListing& listing, const struct stat& st)
{
    return listing.dev == st.st_dev && listing.ino == st.st_ino && listing.mtime.tv_sec == st.st_mtim.tv_sec &&
           listing.mtime.tv_nsec == st.st_mtim.tv_nsec && listing.ctime.tv_sec == st.st_ctim.tv_sec &&
           listing.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

void SetState(FolderListing* listing, const struct stat& st)
{
    listing->dev = st.st_dev;
    listing->ino = st.st_ino;
    listing->mtime = st.st_mtim;
    listing->ctime = st.st_ctim;
}

struct timespec Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

bool IsRecent(const struct timespec& when, long nanoseconds)
{
    struct timespec now = Now();
    long elapsed = (now.tv_sec - when.tv_sec) * 1000000000L + (now.tv_nsec - when.tv_nsec);
    return elapsed >= 0 && elapsed < nanoseconds;
}

// Whether the listing still describes the folder whose status is `st`.
bool IsCurrent(FolderListing* listing, const struct stat& st)
{
    if (listing->addedSince) {
        listing->addedSince = false;
        if (listing->dev == st.st_dev && listing->ino == st.st_ino && IsRecent(listing->added, kAddedNameNanoseconds)) {
            SetState(listing, st);
            return true;
        }
        return false;
    }
    return SameState(*listing, st);
}

std::string AsciiLower(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(FoldAsciiCase(static_cast<unsigned char>(c)));
    return lower;
}

void AddName(FolderListing* listing, std::string_view name)
{
    auto [it, added] = listing->byLower.try_emplace(AsciiLower(name), name);
    if (!added && name < it->second)
        it->second = std::string(name);
}

}  // namespace

bool FindCaseVariant(const std::string& dir, const std::string& name, std::string* found, const struct stat* dirStatus)
{
    struct stat st;
    if (dirStatus)
        st = *dirStatus;
    else if (stat(dir.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return false;
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    auto it = listings.byFolder.find(dir);
    if (it == listings.byFolder.end() || !IsCurrent(&it->second, st)) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            return false;
        ++listings.reads;
        if (listings.byFolder.size() >= kMaxListings)
            listings.byFolder.clear();
        FolderListing listing;
        SetState(&listing, st);
        while (const dirent* e = readdir(d)) {
            std::string_view entry = e->d_name;
            if (entry != "." && entry != "..")
                AddName(&listing, entry);
        }
        closedir(d);
        it = listings.byFolder.insert_or_assign(dir, std::move(listing)).first;
    }
    auto named = it->second.byLower.find(AsciiLower(name));
    if (named == it->second.byLower.end())
        return false;
    *found = named->second;
    return true;
}

void RememberMissingName(const std::string& key, const std::string& linuxPath, const PathStatus& status)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    MissingName& missing = listings.missing;
    missing.valid = !key.empty();
    if (missing.valid) {
        missing.key = key;
        missing.linuxPath = linuxPath;
        missing.status = status;
        missing.when = Now();
    }
}

bool TakeMissingName(const std::string& key, std::string* linuxPath, PathStatus* status)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    MissingName& missing = listings.missing;
    if (!missing.valid || missing.key != key)
        return false;
    missing.valid = false;
    if (!IsRecent(missing.when, kMissingNameNanoseconds))
        return false;
    *linuxPath = missing.linuxPath;
    *status = missing.status;
    return true;
}

void NoteEntryAdded(const std::string& folder, const std::string& name, const struct stat& folderBefore)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    listings.missing.valid = false;
    auto it = listings.byFolder.find(folder);
    if (it == listings.byFolder.end())
        return;
    // `folderBefore` may be the first status taken since the last name this
    // process added (a copy over an existing file, whose lookup needed no
    // listing, right after a new one).
    if (!IsCurrent(&it->second, folderBefore)) {
        listings.byFolder.erase(it);  // changed by someone else meanwhile: read it again when needed
        return;
    }
    AddName(&it->second, name);
    it->second.addedSince = true;
    it->second.added = Now();
}

void ForgetFolderListings()
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    listings.byFolder.clear();
    listings.missing.valid = false;
}

size_t FolderReadsForTest()
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    return listings.reads;
}

}  // namespace zev::posix
