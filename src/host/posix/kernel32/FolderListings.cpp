// The folder listings and the missing-name memo, with the one mutex that
// guards them, the watches and their queue.
#include "FolderListings.h"

#include <dirent.h>
#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "FolderWatch.h"
#include "names/WindowsNames.h"

namespace zev::posix {

namespace {

struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const
    {
        return std::hash<ino_t>()(id.ino) ^ (std::hash<dev_t>()(id.dev) << 1);
    }
};

FolderId IdOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

// The names of one case key: nearly always one; a Linux folder may hold
// several, kept in the order of their bytes.
struct Spellings {
    std::string first;
    std::vector<std::string> others;  // after `first`

    std::vector<std::string> All() const
    {
        std::vector<std::string> all{first};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }
};

// A folder's names by their case key.
struct FolderListing {
    int watch = -1;        // -1: none, and the listing is not kept
    uint64_t version = 0;  // changes with every change applied
    std::unordered_map<std::string, Spellings> byKey;
};

struct MissingName {
    bool valid = false;
    std::string key;  // prefix and Windows path
    std::string linuxPath;
    PathStatus status;
    FolderId folder;
    uint64_t version = 0;  // the folder's listing when the name was found missing
};

// Folders listed at once; past this the listings start again.
constexpr size_t kMaxListings = 64;

// The one owner of the listings, the watches and the memo.
struct Listings {
    std::mutex mutex;
    std::unordered_map<FolderId, FolderListing, FolderIdHash> byFolder;
    std::unordered_map<int, FolderId> byWatch;
    FolderListing unwatched;  // the last folder read that has no watch, good for one call
    MissingName missing;
    uint64_t versions = 0;
    size_t reads = 0;  // folders read whole, for the tests
};

Listings& TheListings();

// A child of fork must not read the parent's queue: it starts with nothing.
void LockBeforeFork()
{
    TheListings().mutex.lock();
}

void UnlockInParent()
{
    TheListings().mutex.unlock();
}

void StartAgainInChild()
{
    Listings& listings = TheListings();
    listings.byFolder.clear();
    listings.byWatch.clear();
    listings.unwatched = FolderListing();
    listings.missing.valid = false;
    ForgetWatchesAfterFork();
    listings.mutex.unlock();
}

Listings& TheListings()
{
    static Listings* listings = [] {
        auto* made = new Listings;  // used by fork handlers until the process ends
        pthread_atfork(LockBeforeFork, UnlockInParent, StartAgainInChild);
        return made;
    }();
    return *listings;
}

void AddName(FolderListing* listing, std::string_view name)
{
    auto [it, added] = listing->byKey.try_emplace(zev::names::NameCaseKey(name));
    Spellings& spellings = it->second;
    if (added) {
        spellings.first = name;
        return;
    }
    if (spellings.first == name)
        return;
    std::vector<std::string>& others = spellings.others;
    if (name < spellings.first) {
        others.insert(others.begin(), std::move(spellings.first));
        spellings.first = name;
        return;
    }
    auto at = std::lower_bound(others.begin(), others.end(), name);
    if (at == others.end() || *at != name)
        others.emplace(at, name);
}

void RemoveName(FolderListing* listing, std::string_view name)
{
    auto bucket = listing->byKey.find(zev::names::NameCaseKey(name));
    if (bucket == listing->byKey.end())
        return;
    Spellings& spellings = bucket->second;
    std::vector<std::string>& others = spellings.others;
    if (spellings.first != name) {
        others.erase(std::remove(others.begin(), others.end(), name), others.end());
    } else if (others.empty()) {
        listing->byKey.erase(bucket);
    } else {
        spellings.first = std::move(others.front());
        others.erase(others.begin());
    }
}

void DropListing(Listings* listings, std::unordered_map<FolderId, FolderListing, FolderIdHash>::iterator it)
{
    if (it->second.watch >= 0) {
        EndWatch(it->second.watch);
        listings->byWatch.erase(it->second.watch);
    }
    listings->byFolder.erase(it);
}

void DropAll(Listings* listings)
{
    while (!listings->byFolder.empty())
        DropListing(listings, listings->byFolder.begin());
    listings->missing.valid = false;
}

void ApplyEvent(const FolderEvent& event, void* context)
{
    auto* listings = static_cast<Listings*>(context);
    if (event.kind == FolderEvent::kEventsLost) {
        DropAll(listings);
        return;
    }
    auto watched = listings->byWatch.find(event.watch);
    if (watched == listings->byWatch.end())
        return;  // a watch ended since the event was queued
    auto it = listings->byFolder.find(watched->second);
    if (it == listings->byFolder.end()) {
        listings->byWatch.erase(watched);
        return;
    }
    if (event.kind == FolderEvent::kFolderGone) {
        DropListing(listings, it);
        return;
    }
    FolderListing& listing = it->second;
    listing.version = ++listings->versions;
    if (event.kind == FolderEvent::kNameAdded)
        AddName(&listing, event.name);
    else
        RemoveName(&listing, event.name);
}

// Reads the folder `dir`, which is `id`, whole, watching it first so that no
// change made meanwhile is missed. Null, with errno set, when it cannot be
// read, or is no longer the folder `id`. Kept when watched.
FolderListing* ReadListing(Listings* listings, const std::string& dir, FolderId id)
{
    if (listings->byFolder.size() >= kMaxListings)
        DropAll(listings);
    FolderListing listing;
    listing.watch = WatchFolder(dir);
    DIR* d = opendir(dir.c_str());
    struct stat opened;
    if (!d || fstat(dirfd(d), &opened) != 0 || IdOf(opened) != id) {
        if (d) {
            closedir(d);
            errno = ENOENT;  // the path names another folder now
        }
        // The path may lead to a folder watched for a listing of its own,
        // whose watch this is: that one stays.
        if (!listings->byWatch.count(listing.watch))
            EndWatch(listing.watch);
        return nullptr;
    }
    ++listings->reads;
    listing.version = ++listings->versions;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            AddName(&listing, name);
    }
    closedir(d);
    if (listing.watch < 0) {
        listings->unwatched = std::move(listing);
        return &listings->unwatched;
    }
    listings->byWatch[listing.watch] = id;
    return &listings->byFolder.insert_or_assign(id, std::move(listing)).first->second;
}

// The listing of `dir` (status `st`) as the folder is now.
FolderListing* CurrentListing(Listings* listings, const std::string& dir, const struct stat& st)
{
    DrainFolderEvents(ApplyEvent, listings);
    const FolderId id = IdOf(st);
    auto it = listings->byFolder.find(id);
    if (it != listings->byFolder.end())
        return &it->second;
    return ReadListing(listings, dir, id);
}

const Spellings* NamesOfKey(const FolderListing& listing, std::string_view name)
{
    auto bucket = listing.byKey.find(zev::names::NameCaseKey(name));
    return bucket == listing.byKey.end() ? nullptr : &bucket->second;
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
    const FolderListing* listing = CurrentListing(&listings, dir, st);
    const Spellings* names = listing ? NamesOfKey(*listing, name) : nullptr;
    if (!names)
        return false;
    *found = names->first;
    return true;
}

bool ListFolderNames(const std::string& dir, const struct stat& dirStatus,
                     const std::function<bool(const std::string& name)>& wanted, std::vector<std::string>* names)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    const FolderListing* listing = CurrentListing(&listings, dir, dirStatus);
    if (!listing)
        return false;
    names->clear();
    for (const auto& [key, spellings] : listing->byKey) {
        if (wanted(spellings.first))
            names->push_back(spellings.first);
        for (const std::string& other : spellings.others)
            if (wanted(other))
                names->push_back(other);
    }
    return true;
}

bool ListNamesLike(const std::string& dir, const struct stat& dirStatus, const std::string& name,
                   std::vector<std::string>* names)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    const FolderListing* listing = CurrentListing(&listings, dir, dirStatus);
    if (!listing)
        return false;
    const Spellings* like = NamesOfKey(*listing, name);
    *names = like ? like->All() : std::vector<std::string>();
    return true;
}

void RememberMissingName(const std::string& key, const std::string& linuxPath, const PathStatus& status)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    MissingName& missing = listings.missing;
    missing.valid = false;
    if (key.empty() || status.kind != PathStatus::kMissing || !status.folderKnown)
        return;
    auto it = listings.byFolder.find(IdOf(status.folder));
    if (it == listings.byFolder.end())
        return;  // only a watched folder shows a case twin made before the copy's link
    missing.valid = true;
    missing.key = key;
    missing.linuxPath = linuxPath;
    missing.status = status;
    missing.folder = it->first;
    missing.version = it->second.version;
}

bool TakeMissingName(const std::string& key, std::string* linuxPath, PathStatus* status)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    MissingName& missing = listings.missing;
    if (!missing.valid || missing.key != key)
        return false;
    missing.valid = false;
    auto it = listings.byFolder.find(missing.folder);
    if (it == listings.byFolder.end() || it->second.version != missing.version)
        return false;
    *linuxPath = missing.linuxPath;
    *status = missing.status;
    return true;
}

bool FindCaseTwin(const std::string& folder, const struct stat& folderStatus, const std::string& name,
                  std::string* twin)
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    const FolderListing* listing = CurrentListing(&listings, folder, folderStatus);
    const Spellings* names = listing ? NamesOfKey(*listing, name) : nullptr;
    if (!names)
        return false;
    for (const std::string& other : names->All()) {
        if (other != name) {
            *twin = other;
            return true;
        }
    }
    return false;
}

void ForgetFolderListings()
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    listings.missing.valid = false;
}

size_t FolderReadsForTest()
{
    Listings& listings = TheListings();
    std::lock_guard<std::mutex> lock(listings.mutex);
    return listings.reads;
}

}  // namespace zev::posix
