// The one time source of the program: multimedia milliseconds, tick count, performance counter and
// sleeping all read the same monotonic clock, which tests and demo playback can replace.
#pragma once

#include <cstdint>

namespace Platform {

// What the clock functions read. The real clock is CLOCK_MONOTONIC.
class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic time in nanoseconds from an arbitrary origin.
    virtual uint64_t Nanoseconds() = 0;
    // Blocks (or, for a virtual clock, advances) for at least the given nanoseconds.
    virtual void Sleep(uint64_t nanoseconds) = 0;
};

// Milliseconds of the multimedia timer (timeGetTime's role); wraps around at 2^32.
uint32_t TimeMs();
// Milliseconds of the system tick count (GetTickCount's role); the same clock as TimeMs.
uint32_t TickCount();
// Performance counter in nanoseconds; its frequency is PerformanceFrequency() = 10^9 per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
// Sleeps at least the given milliseconds (0 yields the processor).
void SleepMs(uint32_t milliseconds);

// Replaces the clock for every function above; null puts the real clock back. The caller keeps
// ownership and must restore the real clock before destroying its own.
void SetClock(IClock* clock);
IClock& GetClock();

// A clock that moves only when told to: Sleep advances it, so a loop that sleeps runs instantly.
class VirtualClock : public IClock {
public:
    explicit VirtualClock(uint64_t startNanoseconds = 1'000'000'000ull) : mNow(startNanoseconds) {}
    uint64_t Nanoseconds() override { return mNow; }
    void Sleep(uint64_t nanoseconds) override { mNow += nanoseconds; }
    void AdvanceMs(uint64_t milliseconds) { mNow += milliseconds * 1'000'000ull; }
    void AdvanceNs(uint64_t nanoseconds) { mNow += nanoseconds; }

private:
    uint64_t mNow;
};

// Installs a clock for the lifetime of the object, then puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    IClock* mPrevious;
};

}  // namespace Platform
