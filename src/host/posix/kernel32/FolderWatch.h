// The process's one inotify instance: a watch on each folder whose names
// are kept (FolderListings), and the changes to those names since the last
// look. The kernel queues an event within the call that makes the change, so
// a change another process finished before a look began is in the queue
// when the look reads it.
//
// Not locked: FolderListings calls it under its own lock.
#pragma once

#include <string>
#include <string_view>

namespace zev::posix {

// One change the queue held.
struct FolderEvent {
    enum Kind {
        kNameAdded,    // made, linked or renamed into the folder
        kNameRemoved,  // deleted or renamed out of it
        kFolderGone,   // the folder itself deleted, or its watch ended
        kEventsLost,   // the queue overflowed: every listing is unknown
    };
    Kind kind;
    int watch;              // for the first three
    std::string_view name;  // for the first two
};

// A watch on the folder at `dir`, or -1 where none can be had or none would
// tell every change (no inotify, the watch limit reached, a network or
// pseudo file system): such a folder is read again each time it is needed.
int WatchFolder(const std::string& dir);
void EndWatch(int watch);

// Hands every queued event to `apply`, in order; returns when the queue is
// empty. `context` is passed through.
void DrainFolderEvents(void (*apply)(const FolderEvent& event, void* context), void* context);

// Called in a child after fork: the queue is the parent's, and reading it
// would take the parent's events. The child gets an instance of its own.
void ForgetWatchesAfterFork();

}  // namespace zev::posix
