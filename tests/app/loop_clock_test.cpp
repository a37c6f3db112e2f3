// The loop's clock on its own: the time bank and its cap, the step length at each speed, pause, fast-forward
// and single steps, and the statistics printed at exit.
#include "framework/app/loop_clock.h"

#include <gtest/gtest.h>

namespace {

using Kit::LoopClock;

TEST(LoopClockTest, TheBankStartsAtTheFirstCallHoldsAtMost200MsAndClears)
{
    LoopClock clock;
    clock.BankElapsed(5000);  // only starts counting
    EXPECT_EQ(clock.TimeBank(), 0.0);
    clock.BankElapsed(5007);
    EXPECT_EQ(clock.TimeBank(), 7.0);
    // 7 ms banked is short of a 10 ms step, so no update is due, and WaitFor returns the 3 ms
    // still missing.
    EXPECT_FALSE(clock.UpdateDue(10.0));
    EXPECT_EQ(clock.WaitFor(10.0), 3);
    clock.BankElapsed(5300);  // a stall: 293 ms more, 200 kept
    EXPECT_EQ(clock.TimeBank(), LoopClock::kMaxTimeBank);
    int updates = 0;
    // The capped 200 ms bank pays for exactly 20 steps of 10 ms, leaving nothing.
    while (clock.UpdateDue(10.0)) {
        clock.SpendStep(10.0);
        ++updates;
    }
    EXPECT_EQ(updates, 20);
    // The timer wraps: the difference still counts.
    clock.ClearBacklog(0xFFFFFFF0u);
    EXPECT_EQ(clock.TimeBank(), 0.0);
    clock.BankElapsed(0x4u);
    EXPECT_EQ(clock.TimeBank(), 20.0);
}

TEST(LoopClockTest, TheStepFollowsTheSpeedAndStopsWithItOrThePause)
{
    struct Case {
        const char* name;
        void (*change)(LoopClock&);
        double step;
        bool stopped;
    };
    // The default step is 10 ms and slow motion makes it 40. Each SpeedUp divides the step by 1.5,
    // and a SlowDown undoes one. A speed of zero or below gives step 0 and a stopped clock, while
    // a pause stops the clock but keeps the 10 ms step.
    const Case cases[] = {
        {"speed 1", [](LoopClock&) {}, 10.0, false},
        {"slow motion", [](LoopClock& c) { c.ToggleSlowMotion(); }, 40.0, false},
        {"slow motion off again",
         [](LoopClock& c) {
             c.ToggleSlowMotion();
             c.ToggleSlowMotion();
         },
         10.0, false},
        {"faster", [](LoopClock& c) { c.SpeedUp(); }, 10.0 / 1.5, false},
        {"faster, faster, slower",
         [](LoopClock& c) {
             c.SpeedUp();
             c.SpeedUp();
             c.SlowDown();
         },
         10.0 / 1.5, false},
        {"speed 0", [](LoopClock& c) { c.SetMultiplier(0.0); }, 0.0, true},
        {"negative speed", [](LoopClock& c) { c.SetMultiplier(-1.0); }, 0.0, true},
        {"paused", [](LoopClock& c) { c.SetPaused(true); }, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopClock clock;
        c.change(clock);
        EXPECT_DOUBLE_EQ(clock.Step(), c.step);
        EXPECT_EQ(clock.IsStopped(), c.stopped);
    }
}

TEST(LoopClockTest, FastForwardRunsToItsTargetOrTheEndAndASingleStepAsksForOneDraw)
{
    LoopClock clock;
    clock.SetUpdateCount(100);
    EXPECT_FALSE(clock.IsFastForwarding());
    // From update 100, fast-forwarding to 102 lasts two counted updates. ElapsedMs is then 102
    // updates of 10 ms, which is 1020.
    clock.FastForwardTo(102);
    int ran = 0;
    for (; clock.IsFastForwarding(); ++ran)
        clock.CountUpdate();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(clock.ElapsedMs(), 1020);

    // A single step aims one past the current update 102 and raises a redraw request that only the
    // first take returns.
    clock.SingleStep();
    EXPECT_TRUE(clock.IsFastForwarding());
    EXPECT_EQ(clock.FastForwardTarget(), 103);
    EXPECT_TRUE(clock.TakeRedrawRequest());
    EXPECT_FALSE(clock.TakeRedrawRequest());
    clock.CountUpdate();
    EXPECT_FALSE(clock.IsFastForwarding());

    // Fast-forwarding to the end survives counted updates until it is stopped explicitly.
    clock.FastForwardToEnd();
    clock.CountUpdate();
    EXPECT_TRUE(clock.IsFastForwarding());
    clock.StopFastForwardToEnd();
    EXPECT_FALSE(clock.IsFastForwarding());
}

TEST(LoopClockTest, TheAverageFrameRateNeedsMeasuredTime)
{
    LoopClock clock;
    EXPECT_EQ(clock.AverageFps(), 0);
    clock.CountDraw(0);
    EXPECT_EQ(clock.AverageFps(), 0);  // draws that took no measurable time
    clock.CountDraw(15);
    clock.CountDraw(15);
    // The last present time adds to the 30 ms of draw time, so 3 draws span 50 ms.
    clock.SetLastPresentTime(20);
    EXPECT_EQ(clock.DrawCount(), 3);
    EXPECT_EQ(clock.DrawTimeTotal(), 30);
    EXPECT_EQ(clock.AverageFps(), 60);  // 3 draws in 50 ms
}

}  // namespace
