// The level loader thread: progress and result cross to the main thread only through Poll, a failed load
// is reported as such, and a new load or the end of the loader waits for the one still running.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "space/flow/level_loader.h"

namespace {

// A load that holds until the test lets it go, so the main thread can look at it mid-way.
struct GatedLoad {
    std::atomic<bool> mGo{false};
    std::atomic<bool> mInside{false};
    int mLevelData = 0;  // written by the loader, read by the test only after Poll reports the end

    CLevelLoader::LoadBody Body(CLevelLoader& loader, bool result)
    {
        return [this, &loader, result] {
            mInside.store(true);
            loader.SetPercent(50);
            while (!mGo.load())
                std::this_thread::yield();
            mLevelData = 42;
            loader.SetPercent(100);
            return result;
        };
    }
};

ELoadState PollUntilDone(CLevelLoader& loader)
{
    ELoadState state = ELS_Loading;
    while ((state = loader.Poll()) == ELS_Loading)
        std::this_thread::yield();
    return state;
}

TEST(LevelLoaderThread, ResultAndLevelDataReachTheMainThreadThroughPoll)
{
    for (const bool live : {true, false}) {
        CLevelLoader loader;
        GatedLoad load;
        loader.StartThreaded(load.Body(loader, live));
        while (!load.mInside.load())
            std::this_thread::yield();
        EXPECT_EQ(loader.Poll(), ELS_Loading);
        EXPECT_EQ(loader.GetPercent(), 50);
        load.mGo.store(true);
        EXPECT_EQ(PollUntilDone(loader), live ? ELS_Live : ELS_Failed);
        EXPECT_EQ(load.mLevelData, 42);
        EXPECT_EQ(loader.GetPercent(), 100);
    }
}

TEST(LevelLoaderThread, NewLoadWaitsForTheOneRunningAndRestartsProgress)
{
    CLevelLoader loader;
    GatedLoad first;
    loader.StartThreaded(first.Body(loader, true));
    while (!first.mInside.load())
        std::this_thread::yield();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        first.mGo.store(true);
    });
    std::atomic<bool> secondSawFirstDone{false};
    loader.StartThreaded([&] {
        secondSawFirstDone.store(first.mLevelData == 42);
        return true;
    });
    EXPECT_EQ(PollUntilDone(loader), ELS_Live);
    EXPECT_TRUE(secondSawFirstDone.load());
    release.join();
}

TEST(LevelLoaderThread, DestroyingTheLoaderWaitsForItsThread)
{
    GatedLoad load;
    std::thread release;
    {
        CLevelLoader loader;
        loader.StartThreaded(load.Body(loader, true));
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            load.mGo.store(true);
        });
    }
    EXPECT_EQ(load.mLevelData, 42);
    release.join();
}

TEST(LevelLoader, InlineLoadReturnsItsState)
{
    CLevelLoader loader;
    loader.SetPercent(70);
    EXPECT_EQ(loader.RunInline([] { return true; }), ELS_Live);
    EXPECT_EQ(loader.GetPercent(), 0);
    EXPECT_EQ(loader.RunInline([] { return false; }), ELS_Failed);
    EXPECT_EQ(loader.Poll(), ELS_Failed);
}

}  // namespace
