// When a view that is refreshed at every step of a run is to show the new
// state: at every refresh while showing it is cheap, and now and then when
// it is not, so that a slow view takes a small share of the run yet never
// falls far behind. The updater's log box and the terminal face both ask
// this rule; each gives its own pacing, and tests give their own clock.
#pragma once

#include <cstdint>

namespace zev {

// A monotonic clock in microseconds.
class RefreshClock {
public:
    virtual ~RefreshClock() = default;
    virtual uint64_t NowMicroseconds() const = 0;
};

// The host's clock: QueryPerformanceCounter, whose resolution (well under a
// millisecond) suits thresholds of a few milliseconds, as GetTickCount's
// does not.
const RefreshClock& PerformanceCounterClock();

// How long to wait between two shows, from what a show costs. A show that
// took at least `slowShowUs` the last two times is slow; the next one then
// waits `showCostFactor` times that cost, but at least `minGapUs` and at
// most `maxGapUs`, and never less than `minShowFactor` times the cost (a
// view that takes more than maxGapUs / minShowFactor each time still takes
// no more than its share). A cheap show waits for nothing.
struct RefreshPacing {
    uint64_t slowShowUs;
    uint64_t showCostFactor;
    uint64_t minShowFactor;
    uint64_t minGapUs;
    uint64_t maxGapUs;
};

class RefreshRule {
public:
    RefreshRule(const RefreshPacing& pacing, const RefreshClock& clock) : pacing_(pacing), clock_(&clock) {}

    // Forgets every show: the next refresh shows.
    void Reset();
    // Whether a refresh now is to show.
    bool Due() const;
    // The time to hand to Shown once the show has ended.
    uint64_t ShowStarts() const { return clock_->NowMicroseconds(); }
    // A show that began at `startedUs` has ended now.
    void Shown(uint64_t startedUs);
    // The wait after the last show before the next one is due.
    uint64_t GapUs() const { return gapUs_; }

private:
    RefreshPacing pacing_;
    const RefreshClock* clock_;
    bool shownOnce_ = false;
    uint64_t shownAtUs_ = 0;
    uint64_t costsUs_[2] = {0, 0};  // the last two shows, newest first
    uint64_t gapUs_ = 0;
};

}  // namespace zev
