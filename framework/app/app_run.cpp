// The run of the application: the primary thread, the shut-down's start and the random seed.
#include "framework/app/app_run.h"

namespace Kit {

void AppRun::TakePrimaryThread(std::thread::id id, uint32_t number)
{
    mPrimaryThreadId = id;
    mPrimaryThreadNumber = number;
    mPrimaryThreadKnown = true;
}

bool AppRun::OnOtherThread(std::thread::id caller) const
{
    return mPrimaryThreadKnown && caller != mPrimaryThreadId;
}

bool AppRun::BeginShutdown()
{
    if (mShutdown.exchange(true))
        return false;
    mLeaveLoop = true;
    return true;
}

int AppRun::TakeRandSeed(uint32_t tick)
{
    if (!mRandSeedFixed)
        mRandSeed = static_cast<int>(tick);
    return mRandSeed;
}

void AppRun::FixRandSeed(int seed)
{
    mRandSeed = seed;
    mRandSeedFixed = true;
}

}  // namespace Kit
