// The user.reg hive as a store: the parsed tree kept while the file is
// unchanged, the lock that orders writers, and the file replaced whole.

#include "RegistryStore.h"

#include "Faults.h"
#include "FileIo.h"
#include "Paths.h"
#include "StderrNotes.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace zev::posix {

namespace {

// ------------------------------------------------------------------ file I/O

// Replaces the hive file by `text`: a temporary file beside it, synced, then
// renamed over it, then the folder synced. The caller holds the lock, so the
// temporary file's fixed name is never written by two processes at once, and
// one left behind by a crash is simply overwritten. On failure the old file
// is untouched and `*failure` says why.
LONG WriteHiveFile(const std::string& dir, const std::string& text, ReplaceFailure* failure)
{
    ReplaceOptions options;
    options.tempName = "user.reg.tmp";
    options.keepMode = true;
    options.syncFolder = true;
    return ReplaceFileWhole(dir + "/user.reg", text, options, failure) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// A change that could not be saved: the caller gets an error, as on Windows,
// and the person running the program learns which file and why. The same
// failure again (every key of a start on a full disk) is said once.
void ReportWriteFailure(const ReplaceFailure& failure)
{
    int error = failure.error != 0 ? failure.error : EIO;
    SayOnStderr("zevupdate: " + failure.file + ": " + std::system_category().message(error) +
                    "; the registry change is not saved, and user.reg is left as it was\n",
                true);
}

// ------------------------------------------------------------------ cache

// Which file a parse came from. A write renames a new file into place, so
// another process's write always shows as a new inode (and new times).
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0}, ctime = {0, 0};

    bool operator==(const FileId& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileId IdOf(const struct stat& st)
{
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

struct HiveCache {
    std::mutex mutex;
    bool inMemory = false;  // UseHiveInMemory: `root` is the hive, no file
    std::string path;       // the file `root` was read from
    bool valid = false;
    FileId id;
    LONG loadResult = ERROR_SUCCESS;
    RegKeyNode root;
    FileId reportedCorrupt;  // the broken file already named on stderr
};

HiveCache& Cache()
{
    static HiveCache* cache = new HiveCache;
    return *cache;
}

void ReportCorrupt(HiveCache& cache, size_t line)
{
    if (cache.reportedCorrupt == cache.id)
        return;
    cache.reportedCorrupt = cache.id;
    char text[64];
    std::snprintf(text, sizeof text, ":%zu", line);
    SayOnStderr("zevupdate: " + cache.path + text +
                    ": cannot read this registry file; no installation is seen, and the file is left as it is\n",
                false);
}

// Brings `cache` up to the file at `path`. Called with the cache's mutex held.
LONG Refresh(HiveCache& cache, const std::string& path)
{
    if (cache.path != path) {
        // Another prefix (only tests switch): nothing of the old one applies.
        cache.path = path;
        cache.valid = false;
        cache.reportedCorrupt = FileId();
    }
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    FileId id;
    struct stat st;
    if (!fd.valid()) {
        if (errno != ENOENT)
            return ERROR_CANTREAD;
    } else if (fstat(fd.get(), &st) != 0) {
        return ERROR_CANTREAD;
    } else {
        id = IdOf(st);
    }
    if (cache.valid && cache.id == id)
        return cache.loadResult;

    cache.valid = false;
    cache.id = id;
    std::string text;
    if (fd.valid()) {
        bool ok = ReadAll(fd.get(), &text);
        fd.reset();
        if (!ok)
            return ERROR_CANTREAD;
    }
    size_t badLine = 0;
    if (ParseHive(text, &cache.root, &badLine)) {
        cache.loadResult = ERROR_SUCCESS;
    } else {
        cache.loadResult = ERROR_REGISTRY_CORRUPT;
        ParseHive("", &cache.root);
        ReportCorrupt(cache, badLine);
    }
    cache.valid = true;
    return cache.loadResult;
}

}  // namespace

// ------------------------------------------------------------------ file

std::string HivePath()
{
    return PrefixDir() + "/user.reg";
}

LONG ReadHive(const HiveUse& use)
{
    HiveCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    LONG result = cache.inMemory ? cache.loadResult : Refresh(cache, HivePath());
    return result == ERROR_SUCCESS ? use(cache.root) : result;
}

LONG UpdateHive(const HiveChange& change)
{
    {
        HiveCache& cache = Cache();
        std::lock_guard<std::mutex> guard(cache.mutex);
        if (cache.inMemory) {
            if (cache.loadResult != ERROR_SUCCESS)
                return cache.loadResult;
            // Nothing to write: the change is the hive's new state.
            bool changed = false;
            return change(cache.root, &changed);
        }
    }
    std::string dir = PrefixDir();
    std::string lockPath = dir + "/user.reg.lock";
    UniqueFd lockFd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lockFd.valid()) {
        ReportWriteFailure({lockPath, errno});
        return ERROR_CANTWRITE;
    }
    if (RetryAfterSignal([&] { return flock(lockFd.get(), LOCK_EX); }) != 0) {
        ReportWriteFailure({lockPath, errno});
        return ERROR_CANTWRITE;
    }
    // The file lock first, then the cache: a thread waiting for the file lock
    // holds nothing that the lock's holder needs.
    std::string path = dir + "/user.reg";
    AtWriteStage(WriteStage::kLocked, path);
    HiveCache& cache = Cache();
    LONG result;
    {
        std::lock_guard<std::mutex> guard(cache.mutex);
        // Whatever another process wrote before we got the lock is seen here.
        result = Refresh(cache, path);
        bool changed = false;
        if (result == ERROR_SUCCESS)  // never write over a file we could not read
            result = change(cache.root, &changed);
        if (changed) {
            bool saved = false;
            if (result == ERROR_SUCCESS) {
                ReplaceFailure failure;
                result = WriteHiveFile(dir, FormatHive(cache.root), &failure);
                struct stat st;
                if (result != ERROR_SUCCESS) {
                    ReportWriteFailure(failure);
                } else if (stat(path.c_str(), &st) == 0) {
                    // We hold the lock: the file in place is the one just written.
                    cache.id = IdOf(st);
                    saved = true;
                }
            }
            // The tree holds what the file does not: read the file again, so
            // that a change that was not saved is not seen either.
            if (!saved)
                cache.valid = false;
        }
    }
    lockFd.reset();  // releases the lock
    return result;
}

void UseHiveInMemory(const std::string& text)
{
    HiveCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.inMemory = true;
    cache.path.clear();
    cache.valid = false;
    cache.loadResult = ParseHive(text, &cache.root) ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
    if (cache.loadResult != ERROR_SUCCESS)
        ParseHive("", &cache.root);
}

void UseHiveFile()
{
    HiveCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.inMemory = false;
    cache.path.clear();
    cache.valid = false;
}

}  // namespace zev::posix
