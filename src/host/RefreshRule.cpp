/*
 * Spaces out the shows of a view by what the last two cost. A caller asks Due, takes ShowStarts
 * before drawing and passes it to Shown afterwards; Shown sets the gap that the next Due measures
 * from that show's end.
 */
#include "RefreshRule.h"

#include "winapi.h"

#include <algorithm>

namespace zev {

namespace {

// No show counts for more than a minute, so that the products of the
// pacing cannot overflow.
constexpr uint64_t kLongestCostUs = 60ull * 1000 * 1000;
constexpr uint64_t kMicrosecondsPerSecond = 1000 * 1000;

class CounterClock final : public RefreshClock {
public:
    CounterClock()
    {
        LARGE_INTEGER frequency;
        frequency_ = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0
                         ? static_cast<uint64_t>(frequency.QuadPart)
                         : kMicrosecondsPerSecond;
    }

    uint64_t NowMicroseconds() const override
    {
        LARGE_INTEGER counter;
        if (!QueryPerformanceCounter(&counter))
            return 0;
        // Apart, so that a counter of many days cannot overflow the product.
        uint64_t ticks = static_cast<uint64_t>(counter.QuadPart);
        return ticks / frequency_ * kMicrosecondsPerSecond + ticks % frequency_ * kMicrosecondsPerSecond / frequency_;
    }

private:
    uint64_t frequency_;
};

}  // namespace

const RefreshClock& PerformanceCounterClock()
{
    static const CounterClock clock;
    return clock;
}

void RefreshRule::Reset()
{
    shownOnce_ = false;
    shownAtUs_ = 0;
    costsUs_[0] = costsUs_[1] = 0;
    gapUs_ = 0;
}

bool RefreshRule::Due() const
{
    // Unsigned: a clock reading below shownAtUs_ wraps to a huge wait, so the show is due.
    return !shownOnce_ || clock_->NowMicroseconds() - shownAtUs_ >= gapUs_;
}

void RefreshRule::Shown(uint64_t startedUs)
{
    uint64_t now = clock_->NowMicroseconds();
    costsUs_[1] = costsUs_[0];
    costsUs_[0] = now >= startedUs ? now - startedUs : 0;
    // The smaller of the two, so one slow show between quick ones opens no gap; after Reset the
    // older cost is 0.
    uint64_t cost = std::min({costsUs_[0], costsUs_[1], kLongestCostUs});
    // With factors 10 and 4 and maxGapUs 1 s, a 300 ms cost gives 3 s, capped to 1 s, then raised
    // to 1.2 s.
    if (cost < pacing_.slowShowUs)
        gapUs_ = 0;
    else
        gapUs_ = std::max(std::min(pacing_.maxGapUs, std::max(pacing_.minGapUs, cost * pacing_.showCostFactor)),
                          cost * pacing_.minShowFactor);
    shownAtUs_ = now;
    shownOnce_ = true;
}

}  // namespace zev
