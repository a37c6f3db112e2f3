// Stopwatch, cycle-rate measurement and section profiler over the one clock and the cycle counter.
#include "framework/app/perf_timer.h"

#include "platform/clock.h"
#include "platform/cycle_counter.h"

#include <algorithm>

namespace Kit {

// Cycles per second cached by CycleRate; 0 means not measured yet, which is the value the test
// reset restores.
PerfTimer gPerfTimer;

namespace {

int64_t gCycleRate = 0;

struct ProfilerState {
    bool mProfiling = false;
    uint64_t mStartCycles = 0;
    uint64_t mOverhead = 0;
    double mTotalMs = 0.0;
    std::vector<KitPerf::Sample> mSamples;
    std::map<std::string, KitPerf::Section, StringLessNoCaseCompare> mSections;
};

// A function-local static is built on its first call, so the state exists whenever any KitPerf
// method runs.
ProfilerState& Profiler()
{
    static ProfilerState state;
    return state;
}

}  // namespace

void PerfTimer::StartClock()
{
    mStartCount = Platform::PerformanceCounter();
    mRunning = true;
}

void PerfTimer::StopClock()
{
    int64_t elapsed = Platform::PerformanceCounter() - mStartCount;
    // Counter ticks become milliseconds: 50,000 ticks at 10,000,000 ticks per second give 5.0 ms.
    mDuration = static_cast<double>(elapsed) * 1000.0 / static_cast<double>(Platform::PerformanceFrequency());
}

int64_t PerfTimer::MeasureCycleRate()
{
    int64_t frequency = Platform::PerformanceFrequency();
    if (frequency <= 0)
        return 0;
    int64_t start = Platform::PerformanceCounter();
    // The wait lasts a hundredth of a second, hence the scaling by 100 at the end: 30,000,000
    // cycles in the window give 3,000,000,000 per second.
    int64_t target = start + frequency / 100;
    uint64_t cyclesBefore = Platform::CycleCounter();
    // A counter that stands still (a frozen test clock) counts as no counter rather than a hang.
    int64_t last = start;
    long stalled = 0;
    for (;;) {
        int64_t now = Platform::PerformanceCounter();
        if (now >= target)
            break;
        if (now == last) {
            if (++stalled > 10'000'000)
                return 0;
        } else {
            stalled = 0;
            last = now;
        }
    }
    uint64_t cyclesAfter = Platform::CycleCounter();
    return static_cast<int64_t>(cyclesAfter - cyclesBefore) * 100;
}

int64_t PerfTimer::CycleRate()
{
    // A failed measurement of 0 is stored as 1, so it is not retried and the conversions in
    // FinishProfile never divide by zero.
    if (gCycleRate == 0) {
        gCycleRate = MeasureCycleRate();
        if (gCycleRate < 1)
            gCycleRate = 1;
    }
    return gCycleRate;
}

// Declared for tests in tests/support/global_resets.h.
void ResetPerfCycleRateForTest()
{
    gCycleRate = 0;
}

void KitPerf::StartProfile()
{
    ProfilerState& p = Profiler();
    // Results of the previous run are dropped here rather than in FinishProfile, so a report stays
    // readable after a run ends.
    p.mSections.clear();
    p.mSamples.clear();
    p.mOverhead = 0;
    p.mProfiling = true;
    p.mStartCycles = Platform::CycleCounter();
}

void KitPerf::AddSample(const char* name, bool begin)
{
    AddSample(name, begin, Platform::CycleCounter());
}

void KitPerf::AddSample(const char* name, bool begin, uint64_t cycles)
{
    ProfilerState& p = Profiler();
    if (!p.mProfiling)
        return;
    p.mSamples.push_back(Sample{name, cycles, begin});
}

void KitPerf::FinishProfile()
{
    ProfilerState& p = Profiler();
    // The end count is read before the samples are processed, and that processing is timed as
    // overhead and subtracted from the total.
    uint64_t end = Platform::CycleCounter();

    uint64_t processStart = Platform::CycleCounter();
    for (const Sample& sample : p.mSamples) {
        if (sample.mBegin) {
            Section& section = p.mSections[sample.mName];
            ++section.mCalls;
            // Only the outermost begin of a nested section sets its start: begins at 100 and 150
            // with ends at 200 and 300 give 2 calls and one length of 200 cycles.
            if (section.mDepth++ == 0)
                section.mStartCycles = static_cast<int64_t>(sample.mCycles);
            continue;
        }
        auto it = p.mSections.find(sample.mName);
        // An end whose name never began is ignored.
        if (it == p.mSections.end())
            continue;
        Section& section = it->second;
        // Lengths are added only when the depth returns to 0, so a section still open when the run
        // ends adds nothing to its total.
        if (--section.mDepth == 0) {
            int64_t length = static_cast<int64_t>(sample.mCycles) - section.mStartCycles;
            section.mTotalCycles += length;
            if (static_cast<double>(length) > section.mLongest)
                section.mLongest = static_cast<double>(length);
        }
    }
    p.mSamples.clear();
    p.mOverhead += Platform::CycleCounter() - processStart;

    p.mProfiling = false;
    // The first CycleRate call may measure for about 10 ms, but that happens after the end count,
    // so it is not in the total.
    double rate = static_cast<double>(PerfTimer::CycleRate());
    // The overhead is timed after the end count was taken, so with little to measure it can exceed the
    // run itself: a total below zero means nothing measurable, 0.
    const int64_t cycles = static_cast<int64_t>(end - p.mStartCycles - p.mOverhead);
    p.mTotalMs = static_cast<double>(std::max<int64_t>(cycles, 0)) * 1000.0 / rate;
    for (auto& [name, section] : p.mSections) {
        // For example, 6,000,000 cycles at 3,000,000,000 per second give 2.0 ms.
        section.mTotalMs = static_cast<double>(section.mTotalCycles) * 1000.0 / rate;
        section.mLongest = section.mLongest * 1000.0 / rate;
    }
}

std::string KitPerf::ProfileReport()
{
    const ProfilerState& p = Profiler();
    std::string report = StrFormat("Total Time: %.2f\n", p.mTotalMs);
    for (const auto& [name, section] : p.mSections) {
        // A zero total (no time measured) gives a share of 0 rather than a division by zero.
        double share = p.mTotalMs > 0.0 ? section.mTotalMs * 100.0 / p.mTotalMs : 0.0;
        // Calls count begins, so each nested begin is a call of its own.
        double average = section.mCalls > 0 ? section.mTotalMs / section.mCalls : 0.0;
        // "%%" prints a literal percent sign before the share, as in "Draw (4 calls, %12.50 time):
        // 2.00 (0.50 avg, 0.90 longest)".
        report += StrFormat("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                            section.mCalls, share, section.mTotalMs, average, section.mLongest);
    }
    return report;
}

bool KitPerf::IsProfiling()
{
    return Profiler().mProfiling;
}

double KitPerf::TotalTimeMs()
{
    return Profiler().mTotalMs;
}

const std::map<std::string, KitPerf::Section, StringLessNoCaseCompare>& KitPerf::Sections()
{
    return Profiler().mSections;
}

}  // namespace Kit
