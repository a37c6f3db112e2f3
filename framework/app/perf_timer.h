// Millisecond stopwatch over the performance counter, the processor's cycle rate, and the section profiler.
#pragma once

#include "space/foundation/base/kit_utils.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kit {

class PerfTimer {
public:
    void StartClock();
    // Duration = milliseconds since StartClock. The caller clears mRunning.
    void StopClock();
    double ElapsedMs() const { return mDuration; }

    // Processor cycles per second measured over 10 ms of the performance counter; 0 when the counter
    // does not run.
    static int64_t MeasureCycleRate();
    // The cached rate, measured on first use; never below 1.
    static int64_t CycleRate();

    int64_t mStartCount = 0;
    double mDuration = 0.0;
    bool mRunning = false;
};

extern PerfTimer gPerfTimer;

// Profiler of named sections timed in processor cycles. Samples are kept while profiling and turned into
// per-section totals by FinishProfile.
class KitPerf {
public:
    struct Sample {
        std::string mName;
        uint64_t mCycles = 0;
        bool mBegin = false;
    };

    struct Section {
        int64_t mStartCycles = 0;
        int64_t mTotalCycles = 0;
        double mTotalMs = 0.0;
        // Cycles while profiling, milliseconds after FinishProfile.
        double mLongest = 0.0;
        int mDepth = 0;
        int mCalls = 0;
    };

    static void StartProfile();
    static void FinishProfile();
    static std::string ProfileReport();
    // Appends a begin or end sample with the cycle counter now (or the given count); nothing while idle.
    static void AddSample(const char* name, bool begin);
    static void AddSample(const char* name, bool begin, uint64_t cycles);

    static bool IsProfiling();
    static double TotalTimeMs();
    static const std::map<std::string, Section, StringLessNoCaseCompare>& Sections();
};

}  // namespace Kit
