// Stopwatch, cycle rate, profiler report and generator seeding.
#include "framework/app/http_transfer.h"
#include "framework/app/perf_timer.h"
#include "framework/app/random.h"
#include "platform/clock.h"
#include "support/global_resets.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

// ScopedClock installs the virtual clock for the scope. An advance of 12,345,678 ns reads back as
// 12.345678 ms, so the elapsed time is nanoseconds divided by one million.
TEST(PerfTimer, StopwatchMeasuresMillisecondsOfTheOneClock)
{
    Platform::VirtualClock clock;
    Platform::ScopedClock use(clock);
    Kit::PerfTimer timer;
    timer.StartClock();
    EXPECT_TRUE(timer.mRunning);
    clock.AdvanceNs(12'345'678);
    timer.StopClock();
    EXPECT_DOUBLE_EQ(timer.ElapsedMs(), 12.345678);
}

// On a frozen clock the measured rate is 0, but CycleRate never reports less than 1. The rate is
// cached past the clock's scope until a reset, and after a reset the real clock gives more than 1.
// The final reset keeps this cached value from reaching later tests.
TEST(PerfTimer, CycleRateIsAtLeastOneWhenTheCounterStandsStill)
{
    Kit::ResetPerfCycleRateForTest();
    {
        Platform::VirtualClock frozen;
        Platform::ScopedClock use(frozen);
        EXPECT_EQ(Kit::PerfTimer::MeasureCycleRate(), 0);
        EXPECT_EQ(Kit::PerfTimer::CycleRate(), 1);
    }
    EXPECT_EQ(Kit::PerfTimer::CycleRate(), 1);  // cached
    Kit::ResetPerfCycleRateForTest();
    EXPECT_GT(Kit::PerfTimer::CycleRate(), 1);  // the real counter runs
    Kit::ResetPerfCycleRateForTest();
}

// With no samples, the report is only the total line with two decimals.
TEST(KitPerf, ReportWithoutSamplesIsTheTotalLine)
{
    Kit::KitPerf::StartProfile();
    EXPECT_TRUE(Kit::KitPerf::IsProfiling());
    Kit::KitPerf::FinishProfile();
    EXPECT_FALSE(Kit::KitPerf::IsProfiling());
    std::string report = Kit::KitPerf::ProfileReport();
    char expected[64];
    std::snprintf(expected, sizeof expected, "Total Time: %.2f\n", Kit::KitPerf::TotalTimeMs());
    EXPECT_EQ(report, expected);
    EXPECT_GE(Kit::KitPerf::TotalTimeMs(), 0.0);
}

// Section names match without regard to case, and an end with no start is dropped. Draw starts at
// 1000, "draw" nests at 1500, "DRAW" closes the nesting at 1800, and the end at 3000 closes the
// outer start, giving 2000 cycles. The pair from 4000 to 4500 adds 500, for 2500 cycles and 3
// starts. "apply" is counted even though it never ends.
TEST(KitPerf, NestedSectionsAndUnknownEndSamples)
{
    Kit::KitPerf::StartProfile();
    Kit::KitPerf::AddSample("never begun", false, 5);
    Kit::KitPerf::AddSample("Draw", true, 1000);
    Kit::KitPerf::AddSample("draw", true, 1500);  // same section, any case: nesting, no new start
    Kit::KitPerf::AddSample("DRAW", false, 1800);
    Kit::KitPerf::AddSample("Draw", false, 3000);
    Kit::KitPerf::AddSample("Draw", true, 4000);
    Kit::KitPerf::AddSample("Draw", false, 4500);
    Kit::KitPerf::AddSample("apply", true, 10);
    Kit::KitPerf::FinishProfile();
    const auto& sections = Kit::KitPerf::Sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections.count("never begun"), 0u);
    const auto& draw = sections.at("draw");
    EXPECT_EQ(draw.mCalls, 3);
    EXPECT_EQ(draw.mTotalCycles, 2500);
    double rate = static_cast<double>(Kit::PerfTimer::CycleRate());
    // The longest span, 2000 cycles, is converted to milliseconds with the cycle rate.
    EXPECT_DOUBLE_EQ(draw.mLongest, 2000 * 1000.0 / rate);
    // Sections are reported in name order regardless of case.
    std::string report = Kit::KitPerf::ProfileReport();
    // The report keeps the first spelling "Draw" while sorting by name in any case.
    EXPECT_LT(report.find("apply (1 calls"), report.find("Draw (3 calls"));
    EXPECT_EQ(report.rfind("Total Time: ", 0), 0u);
}

// Seed 0 gives the same state as 4357, the seed the constructor uses. After seeding, the index
// stands at 624, which is the length of the state.
TEST(MersenneTwister, SeedsGiveTheStandardState)
{
    Kit::MersenneTwister zero;
    zero.Seed(0);
    Kit::MersenneTwister classic;
    classic.Seed(4357);
    EXPECT_EQ(zero.State(), classic.State());
    EXPECT_EQ(Kit::MersenneTwister().State(), classic.State());  // constructed seeded with 4357
    EXPECT_EQ(classic.NextIndex(), 624);

    // The standard library writes the same state words (then its index) for the same seed.
    for (uint32_t seed : {4357u, 5489u, 0xFFFFFFFFu}) {
        Kit::MersenneTwister ours;
        ours.Seed(seed);
        std::mt19937 reference(seed);
        std::stringstream s;
        // Streaming std::mt19937 writes its 624 state words and then its index, so only the first
        // 624 numbers are read and compared.
        s << reference;
        for (int i = 0; i < 624; ++i) {
            uint32_t word = 0;
            s >> word;
            ASSERT_EQ(ours.State()[static_cast<size_t>(i)], word) << "seed " << seed << " word " << i;
        }
    }
    Kit::MersenneTwister standard;
    standard.Seed(5489);
    // 5489 is the default seed of std::mt19937; one known state word pins the seeding down without
    // the standard library.
    EXPECT_EQ(standard.State()[1], 1301868182u);
}

TEST(HTTPTransfer, GlobalInstanceIsTheFirstAndIdle)
{
    // The global transfer is the first instance made, so it holds id 1, and every later instance
    // gets a larger id.
    EXPECT_EQ(Kit::gHTTPTransfer.mTransferId, 1);
    EXPECT_FALSE(Kit::gHTTPTransfer.mBusy);
    Kit::HTTPTransfer second;
    EXPECT_GT(second.mTransferId, 1);
    EXPECT_EQ(second.mDemoLastKick, 1);
    EXPECT_EQ(second.mDemoLastResult, 1);
}
