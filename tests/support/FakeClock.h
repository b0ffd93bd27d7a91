// A clock that moves only when the test moves it: the refresh rule's pacing
// is then checked in its own time, without sleeping.
#pragma once

#include "host/RefreshRule.h"

#include <cstdint>

namespace zevtest {

class FakeClock final : public zev::RefreshClock {
public:
    uint64_t NowMicroseconds() const override { return nowUs_; }
    void Advance(uint64_t us) { nowUs_ += us; }
    void AdvanceMs(uint64_t ms) { nowUs_ += ms * 1000; }

private:
    // Far from zero, as a machine's counter is.
    uint64_t nowUs_ = 123456789;
};

}  // namespace zevtest
