// The main loop's clock: banking real time, single steps and the exit statistics.
#include "framework/app/loop_clock.h"

#include <algorithm>

namespace Kit {

void LoopClock::BankElapsed(uint32_t now)
{
    if (mLastTime == 0) {
        mLastTime = now;
        return;
    }
    // Unsigned subtraction keeps the gap right across a tick-count wrap: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    uint32_t elapsed = now - mLastTime;
    mTimeBank = std::min(mTimeBank + static_cast<double>(elapsed), kMaxTimeBank);
    mLastTime = now;
}

void LoopClock::ClearBacklog(uint32_t now)
{
    mTimeBank = 0.0;
    mLastTime = now;
}

void LoopClock::SingleStep()
{
    // One past the current count, so IsFastForwarding holds until the next CountUpdate.
    mFastForwardTarget = mUpdateCount + 1;
    mRedrawRequested = true;
}

bool LoopClock::TakeRedrawRequest()
{
    const bool requested = mRedrawRequested;
    mRedrawRequested = false;
    return requested;
}

int LoopClock::AverageFps() const
{
    const int ms = mDrawTimeTotal + mLastPresentTime;
    // For example, 50 draws over 1000 ms gives 50.
    return ms > 0 ? mDrawCount * 1000 / ms : 0;
}

}  // namespace Kit
