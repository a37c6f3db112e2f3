// The run of the application: the primary thread, the shut-down's start, the random seed and the start's changes.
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

void AppRun::MakeStartChanges()
{
    std::vector<std::function<void()>> changes = std::move(mStartChanges);
    mStartChanges.clear();
    for (const std::function<void()>& change : changes)
        change();
}

}  // namespace Kit
