// The inotify instance behind the folder listings.
#include "FolderWatch.h"

#include <errno.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

namespace zev::posix {

namespace {

constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;

// -2: not tried yet; -1: inotify cannot be had in this process.
int g_instance = -2;

int Instance()
{
    if (g_instance == -2)
        g_instance = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return g_instance;
}

// File systems whose every change passes this kernel, which queues its
// events: local disks and memory. A network file system's folder changed by
// another machine, or /proc's, which changes by itself, tells the watch
// nothing.
bool ChangesAllPassThisKernel(const std::string& dir)
{
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x3153464A:  // jfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlayfs (a container's own changes go through it)
        return true;
    default:
        return false;
    }
}

FolderEvent ToFolderEvent(const inotify_event& e)
{
    const std::string_view name = e.len ? std::string_view(e.name, strnlen(e.name, e.len)) : std::string_view();
    if (e.mask & IN_Q_OVERFLOW)
        return {FolderEvent::kEventsLost, e.wd, {}};
    if (e.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT))
        return {FolderEvent::kFolderGone, e.wd, {}};
    if (e.mask & (IN_CREATE | IN_MOVED_TO))
        return {FolderEvent::kNameAdded, e.wd, name};
    return {FolderEvent::kNameRemoved, e.wd, name};
}

}  // namespace

int WatchFolder(const std::string& dir)
{
    if (!ChangesAllPassThisKernel(dir))
        return -1;
    const int instance = Instance();
    if (instance < 0)
        return -1;
    return inotify_add_watch(instance, dir.c_str(), kWatchedChanges);
}

void EndWatch(int watch)
{
    if (watch >= 0 && g_instance >= 0)
        inotify_rm_watch(g_instance, watch);
}

void DrainFolderEvents(void (*apply)(const FolderEvent& event, void* context), void* context)
{
    if (g_instance < 0)
        return;
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
        const ssize_t n = read(g_instance, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            apply({FolderEvent::kEventsLost, -1, {}}, context);  // the queue cannot be read: nothing kept holds
        if (n <= 0)
            return;  // EAGAIN: empty
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            apply(ToFolderEvent(*e), context);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        // A read hands over every queued event that fits: room left for the
        // largest one means the queue was empty, and asking again would only
        // be told so.
        if (sizeof buffer - static_cast<size_t>(n) >= kLargestEvent)
            return;
    }
}

void ForgetWatchesAfterFork()
{
    if (g_instance >= 0)
        close(g_instance);
    g_instance = -2;
}

}  // namespace zev::posix
