// Turning real time into game ticks: the frame-time floor, stalls, slow motion, the resume ramp, pauses,
// a load request during a tick and a broken difficulty factor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "space/flow/sim_step.h"
#include "support/report_recorder.h"

namespace {

// Counts what the steps hand out; the tick hook can request a load on a given tick.
struct StepFixture {
    SimStep::SAccumulators mAcc;
    float mInterpolation = -1.0f;
    int mTicks = 0;
    int mTimerTicks = 0;
    int mLoadOnTick = -1;
    std::vector<float> mInterpolations;

    double Step(SimStep::SStepInput input)
    {
        SimStep::SStepHooks hooks;
        hooks.mTimerTick = [this] { ++mTimerTicks; };
        hooks.mTick = [this] {
            mInterpolations.push_back(mInterpolation);
            return ++mTicks == mLoadOnTick;
        };
        return SimStep::Advance(mAcc, input, hooks, mInterpolation);
    }
    // Runs the first step after a reset (5 ms: one tick, both accumulators 5 ms below the next) and forgets
    // its counts, so what follows starts mid-tick as a running game does.
    void Settle(double factor = 1.0)
    {
        SimStep::SStepInput input;
        input.mFrameSeconds = 0.005;
        input.mDifficultyFactor = factor;
        Step(input);
        mTicks = mTimerTicks = 0;
    }
};

SimStep::SStepInput Frame(double seconds, double factor = 1.0)
{
    SimStep::SStepInput input;
    input.mFrameSeconds = seconds;
    input.mDifficultyFactor = factor;
    return input;
}

TEST(SimStepFrameTime, QuickDrawWaitsForTheFloorAndUpdatesLastTime)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    uint32_t last = Platform::TimeMs();
    clock.AdvanceMs(1);
    EXPECT_DOUBLE_EQ(SimStep::MeasureFrameTime(last), 0.002);
    EXPECT_EQ(last, Platform::TimeMs());
    // A slow draw is measured as it is, without waiting.
    clock.AdvanceMs(40);
    EXPECT_DOUBLE_EQ(SimStep::MeasureFrameTime(last), 0.040);
    EXPECT_EQ(last, Platform::TimeMs());
}

TEST(SimStepFrameTime, ClockWrapAroundGivesTheShortDifference)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock scoped(clock);
    uint32_t last = Platform::TimeMs() + 0xFFFFFFF6u;  // 10 ms "before" now, across the wrap
    EXPECT_DOUBLE_EQ(SimStep::MeasureFrameTime(last), 0.010);
}

TEST(SimStepAdvance, FirstStepAfterResetRunsOneTickAndInterpolatesByTheRemainder)
{
    StepFixture f;
    f.Step(Frame(0.002));
    EXPECT_EQ(f.mTicks, 1);
    EXPECT_EQ(f.mTimerTicks, 1);
    // 2 ms into a 10 ms tick: the remainder is -8 ms, a fifth of the way from the previous tick.
    ASSERT_EQ(f.mInterpolations.size(), 1u);
    EXPECT_NEAR(f.mInterpolations[0], 0.2f, 1e-6);
    EXPECT_NEAR(f.mInterpolation, 0.2f, 1e-6);
    // The next 5 ms reach no tick and move the drawing on by half a tick.
    f.Step(Frame(0.005));
    EXPECT_EQ(f.mTicks, 1);
    EXPECT_NEAR(f.mInterpolation, 0.7f, 1e-6);
}

struct SStallCase {
    const char* mName;
    double mFactor;
    int mTicks;
};

class SimStepStall : public testing::TestWithParam<SStallCase> {};

// A stall is cut to a quarter second: 25 ticks at full difficulty (factor 1), 15 at the easiest (0.6).
TEST_P(SimStepStall, CutToAQuarterSecond)
{
    StepFixture f;
    f.Settle(GetParam().mFactor);
    const double gained = f.Step(Frame(2.0, GetParam().mFactor));
    EXPECT_DOUBLE_EQ(gained, 0.25);
    EXPECT_EQ(f.mTicks, GetParam().mTicks);
    EXPECT_EQ(f.mTimerTicks, GetParam().mTicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimStepStall,
    testing::Values(SStallCase{"Hardest", 1.0, 25}, SStallCase{"Easiest", 0.6, 15}),
    [](const testing::TestParamInfo<SStallCase>& info) { return std::string(info.param.mName); });

struct SSpeedCase {
    const char* mName;
    int mSlowAmount;
    int mResumeRamp;
    int mPauseCount;
    int mTicks;       // over one second of 10 ms frames
    int mTimerTicks;
};

class SimStepSpeed : public testing::TestWithParam<SSpeedCase> {};

// Slow motion slows the game but not the level timer; the resume ramp slows both; a pause stops both.
TEST_P(SimStepSpeed, OneSecondOfFrames)
{
    const SSpeedCase& c = GetParam();
    StepFixture f;
    f.Settle();
    SimStep::SStepInput input = Frame(0.01);
    input.mSlowAmount = c.mSlowAmount;
    input.mResumeRamp = c.mResumeRamp;
    input.mPauseCount = c.mPauseCount;
    double gained = 0.0;
    for (int i = 0; i < 100; ++i)
        gained += f.Step(input);
    EXPECT_NEAR(f.mTicks, c.mTicks, 1);
    EXPECT_NEAR(f.mTimerTicks, c.mTimerTicks, 1);
    EXPECT_NEAR(gained, c.mTicks * SimStep::kTickSeconds, 0.011);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimStepSpeed,
    testing::Values(SSpeedCase{"FullSpeed", 0, 0, 0, 100, 100}, SSpeedCase{"DeepSlowMotion", 150, 0, 0, 25, 100},
                    SSpeedCase{"HalfResumed", 0, 100, 0, 50, 50}, SSpeedCase{"FullResumeRamp", 0, 200, 0, 0, 0},
                    SSpeedCase{"Paused", 0, 0, 1, 0, 0}),
    [](const testing::TestParamInfo<SSpeedCase>& info) { return std::string(info.param.mName); });

TEST(SimStepAdvance, TimeThatPassedDuringAPauseIsDropped)
{
    StepFixture f;
    f.Settle();
    SimStep::SStepInput paused = Frame(0.2);
    paused.mPauseCount = 1;
    f.Step(paused);
    // After the pause only the new frame's time counts, not the 0.2 s that passed meanwhile.
    f.Step(Frame(0.01));
    EXPECT_EQ(f.mTicks, 1);
}

TEST(SimStepAdvance, LoadRequestEndsTheStepsTicks)
{
    StepFixture f;
    f.Settle();
    f.mLoadOnTick = 3;
    EXPECT_DOUBLE_EQ(f.Step(Frame(0.1)), 0.1);
    EXPECT_EQ(f.mTicks, 3);
}

TEST(SimStepAdvance, InterpolationOffDrawsTheLastTick)
{
    StepFixture f;
    SimStep::SStepInput input = Frame(0.015);
    input.mInterpolate = false;
    f.Step(input);
    EXPECT_EQ(f.mInterpolation, 1.0f);
}

TEST(SimStepAdvance, BrokenDifficultyFactorIsAFailedCheckAndRunsNothing)
{
    for (const double factor : {0.0, -1.0}) {
        KitTest::ReportRecorder reports;
        StepFixture f;
        EXPECT_DOUBLE_EQ(f.Step(Frame(0.1, factor)), 0.0);
        EXPECT_EQ(f.mTicks, 0);
        EXPECT_EQ(f.mTimerTicks, 0);
        ASSERT_EQ(KitTest::ReportRecorder::Messages().size(), 1u) << factor;
        EXPECT_EQ(KitTest::ReportRecorder::Messages()[0], "input.mDifficultyFactor > 0.0");
    }
}

}  // namespace
