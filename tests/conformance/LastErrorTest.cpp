// GetLastError: "The last-error code is maintained on a per-thread basis.
// Multiple threads do not overwrite each other's last-error code."
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KnownDifferences.h"
#include "host/winapi.h"

namespace conformance {
namespace {

// The threads meet through atomics only: any call between SetLastError and
// GetLastError (starting or joining a thread included) may set the error.
TEST(LastError, BelongsToTheThread)
{
    std::atomic<int> stage{0};
    DWORD seenInThread = 1;
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        seenInThread = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
        stage.store(2);
    });
    SetLastError(ERROR_ACCESS_DENIED);
    stage.store(1);
    while (stage.load() != 2)
        std::this_thread::yield();
    DWORD seenHere = GetLastError();
    other.join();
    EXPECT_DOCUMENTED(seenHere, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(seenInThread, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace conformance
