// The level loader thread: start, progress, and adoption of its result in step with demo playback.
#include "space/flow/level_loader.h"

#include <utility>

#include "framework/app/kit_app_base.h"
#include "space/flow/game_main.h"

void CLevelLoader::StartThreaded(LoadBody body)
{
    // Joining first means the previous loader has stopped writing mPercent and mResult before they
    // are reset here.
    mThread.Join();
    mPercent.store(0, std::memory_order_relaxed);
    mResult.store(ELS_Loading, std::memory_order_relaxed);
    mPolls = 0;
    auto run = [this, body = std::move(body)] {
        const bool live = body();
        // This release store is the loader's last write, so the main thread's acquire load in Poll
        // also sees everything the body wrote.
        mResult.store(live ? ELS_Live : ELS_Failed, std::memory_order_release);
    };
    // If no thread can be started, run() executes here, so mResult is already final when this
    // returns.
    if (!mThread.Start(run, kStackBytes))
        run();
}

ELoadState CLevelLoader::RunInline(const LoadBody& body)
{
    mThread.Join();
    mPercent.store(0, std::memory_order_relaxed);
    const ELoadState state = body() ? ELS_Live : ELS_Failed;
    mResult.store(state, std::memory_order_relaxed);
    return state;
}

ELoadState CLevelLoader::Poll()
{
    bool finished = mResult.load(std::memory_order_acquire) != ELS_Loading;
    if (IGameRunObserver* observer = GetGameRunObserver()) {
        switch (observer->LoadPolled(++mPolls)) {
        case ELP_NotYet:
            finished = false;
            break;
        case ELP_Ended:
            // The observer declares the load over, so the thread is joined before mResult is read.
            mThread.Join();
            finished = true;
            break;
        case ELP_AsLoaderSays:
            break;
        }
    }
    // After syncing, playback may report finished before its own loader ends; the Join below waits
    // for it.
    Kit::KitAppBase::DemoSyncBool(finished);
    if (!finished)
        return ELS_Loading;
    mThread.Join();
    return static_cast<ELoadState>(mResult.load(std::memory_order_acquire));
}
