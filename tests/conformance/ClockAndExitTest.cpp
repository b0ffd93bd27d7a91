// The performance counter that paces the log box, and ExitProcess, which
// ends the program with the run's result. The documented behaviour:
// - QueryPerformanceFrequency gives the counter's ticks a second, fixed at
//   boot, nonzero on every system since Windows XP; QueryPerformanceCounter
//   never goes back, and its resolution is under a microsecond on any
//   system of our time: well under a millisecond in any case.
// - ExitProcess ends the process with the given exit code, whatever is
//   still going on (here, the test that calls it).
#include <gtest/gtest.h>

#include <string>

#include "KnownDifferences.h"
#include "host/winapi.h"

namespace conformance {
namespace {

LONGLONG Counter()
{
    LARGE_INTEGER now;
    EXPECT_TRUE(QueryPerformanceCounter(&now));
    return now.QuadPart;
}

TEST(PerformanceCounter, FrequencyIsFixedAndTheCounterNeverGoesBack)
{
    LARGE_INTEGER first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&first));
    ASSERT_TRUE(QueryPerformanceFrequency(&second));
    EXPECT_DOCUMENTED(first.QuadPart > 0, true);
    EXPECT_DOCUMENTED(second.QuadPart, first.QuadPart);
    LONGLONG last = Counter();
    bool forward = true;
    for (int i = 0; i < 10000; ++i) {
        LONGLONG now = Counter();
        forward = forward && now >= last;
        last = now;
    }
    EXPECT_DOCUMENTED(forward, true);
}

TEST(PerformanceCounter, TicksAreFinerThanAMillisecondAndCountTheFrequencyASecond)
{
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    // The first step the counter takes is its resolution.
    LONGLONG start = Counter(), next = start;
    for (long i = 0; i < 100000000 && next == start; ++i)
        next = Counter();
    ASSERT_GT(next, start) << "the counter does not move";
    EXPECT_DOCUMENTED((next - start) * 1000 < frequency.QuadPart, true);
    // A sleep of 50 ms is counted as about that: not as a second or a
    // microsecond (a frequency that does not fit the counter).
    start = Counter();
    Sleep(50);
    LONGLONG elapsedMs = (Counter() - start) * 1000 / frequency.QuadPart;
    SCOPED_TRACE(std::to_string(elapsedMs) + " ms counted");
    EXPECT_DOCUMENTED(elapsedMs >= 30 && elapsedMs < 5000, true);
}

TEST(ExitProcessDeathTest, EndsTheProcessWithItsCode)
{
    for (UINT code : {0u, 1u, 42u}) {
        SCOPED_TRACE(code);
        EXPECT_EXIT(ExitProcess(code), ::testing::ExitedWithCode(static_cast<int>(code)), "");
    }
}

}  // namespace
}  // namespace conformance
