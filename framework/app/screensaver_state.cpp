// The screensaver filter's jitter count and the idle blanking's limit and polls.
#include "framework/app/screensaver_state.h"

#include <algorithm>

namespace Kit {

namespace {

// Pointer moves up to this count are jitter; the next one ends the saver.
constexpr int kScrMaxJitterMoves = 3;
constexpr uint32_t kIdleSettingsPollMs = 10000;

}  // namespace

void ScreenSaverFilter::TakeReference(int x, int y)
{
    mScrRefX = x;
    mScrRefY = y;
}

bool ScreenSaverFilter::IsJitter(int x, int y)
{
    if (x != mScrRefX || y != mScrRefY) {
        ++mScrMoveCount;
        TakeReference(x, y);
    }
    return mScrMoveCount <= kScrMaxJitterMoves;
}

bool IdleBlanking::SettingsDue(uint32_t now) const
{
    return !mIdleSettingsRead || now - mLastIdleSettingsRead > kIdleSettingsPollMs;
}

void IdleBlanking::TakeSettings(uint32_t now, int timeoutSeconds, bool active)
{
    mIdleSettingsRead = true;
    mLastIdleSettingsRead = now;
    mScreenSaverActive = active;
    mIdleLimit = static_cast<uint32_t>(std::max(timeoutSeconds - 2, 1)) * 1000u;
    if (!active)
        mIdleBlanked = false;
}

bool IdleBlanking::Poll(uint32_t idle, bool saverRunning)
{
    if (!mScreenSaverActive)
        return false;
    if (mIdleBlanked) {
        if (saverRunning || idle >= mIdleLimit)
            return false;
        mIdleBlanked = false;
        return true;
    }
    if (idle > mIdleLimit)
        mIdleBlanked = true;
    return false;
}

}  // namespace Kit
