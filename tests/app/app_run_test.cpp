// The run part: which seed Init takes, who may start the shut-down, and that it starts only once.
#include "framework/app/app_run.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(AppRunTest, InitTakesTheFixedSeedOrElseTheClocks)
{
    struct Case {
        const char* name;
        bool fix;
        int fixed;
        uint32_t tick;  // ms
        int expected;
    };
    const std::vector<Case> cases = {
        {"clock", false, 0, 123456u, 123456},
        {"fixed", true, 4701, 123456u, 4701},
        {"fixed zero is still fixed", true, 0, 99u, 0},
        {"a late clock wraps as the generator sees it", false, 0, 0xFFFFFFFEu, -2},
    };
    for (const Case& c : cases) {
        Kit::AppRun run;
        if (c.fix)
            run.FixRandSeed(c.fixed);
        EXPECT_EQ(run.TakeRandSeed(c.tick), c.expected) << c.name;
        EXPECT_EQ(run.GetRandSeed(), c.expected) << c.name;
        // A second Init keeps a fixed seed; a seed taken from the clock is not fixed.
        EXPECT_EQ(run.TakeRandSeed(7u), c.fix ? c.expected : 7) << c.name;
    }
}

TEST(AppRunTest, OnlyAnotherThreadThanTheKnownPrimaryOneMustAsk)
{
    Kit::AppRun run;
    std::thread::id other;
    std::thread([&] { other = std::this_thread::get_id(); }).join();
    // Before Init every thread may shut down directly.
    EXPECT_FALSE(run.OnOtherThread(std::this_thread::get_id()));
    EXPECT_FALSE(run.OnOtherThread(other));
    run.TakePrimaryThread(std::this_thread::get_id(), 0x1a2b);
    EXPECT_FALSE(run.OnOtherThread(std::this_thread::get_id()));
    EXPECT_TRUE(run.OnOtherThread(other));
    EXPECT_EQ(run.mPrimaryThreadNumber, 0x1a2bu);
}

TEST(AppRunTest, TheShutdownBeginsOnceAndLeavesTheLoop)
{
    Kit::AppRun run;
    EXPECT_FALSE(run.IsShutdown());
    EXPECT_TRUE(run.BeginShutdown());
    EXPECT_TRUE(run.IsShutdown());
    EXPECT_TRUE(run.mLeaveLoop);
    run.mLeaveLoop = false;  // the loop's next pass clears it
    EXPECT_FALSE(run.BeginShutdown());
    EXPECT_FALSE(run.mLeaveLoop);
    EXPECT_EQ(run.GetExitCode(), 0);
    run.SetFailed();
    EXPECT_EQ(run.GetExitCode(), 1);
}

}  // namespace
