// The one clock: every time function reads the replaceable source.
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, AllTimeFunctionsFollowTheVirtualClock)
{
    // The clock starts at 5'000'000'000 ns, that is 5000 ms. With a frequency of 1'000'000'000,
    // the performance counter is in nanoseconds.
    Platform::VirtualClock clock(5'000'000'000ull);
    Platform::ScopedClock use(clock);
    EXPECT_EQ(Platform::TimeMs(), 5000u);
    EXPECT_EQ(Platform::TickCount(), 5000u);
    EXPECT_EQ(Platform::PerformanceCounter(), 5'000'000'000);
    EXPECT_EQ(Platform::PerformanceFrequency(), 1'000'000'000);
    // The sleep advances the virtual clock by 40 ms.
    Platform::SleepMs(40);
    EXPECT_EQ(Platform::TimeMs(), 5040u);
    // This is one nanosecond short of another millisecond.
    clock.AdvanceNs(999'999);
    EXPECT_EQ(Platform::TimeMs(), 5040u);  // milliseconds truncate
    clock.AdvanceNs(1);
    EXPECT_EQ(Platform::TimeMs(), 5041u);
}

TEST(Clock, RealClockIsMonotonicAndRestored)
{
    {
        Platform::VirtualClock clock(0);
        Platform::ScopedClock use(clock);
        EXPECT_EQ(Platform::PerformanceCounter(), 0);
    }
    int64_t a = Platform::PerformanceCounter();
    Platform::SleepMs(1);
    int64_t b = Platform::PerformanceCounter();
    EXPECT_GE(b - a, 1'000'000);
}
