// The real monotonic clock and the switch that lets tests replace it.
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <sched.h>

namespace Platform {
namespace {

class RealClock : public IClock {
public:
    uint64_t Nanoseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Whole seconds times 10^9 plus the nanosecond part; a 64-bit count holds about 584 years
        // before it wraps.
        return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
    }
    void Sleep(uint64_t nanoseconds) override
    {
        // Zero sleeps nothing and only gives up the processor, as SleepMs(0) promises.
        if (nanoseconds == 0) {
            sched_yield();
            return;
        }
        timespec ts{static_cast<time_t>(nanoseconds / 1'000'000'000ull),
                    static_cast<long>(nanoseconds % 1'000'000'000ull)};
        // When a signal interrupts it, nanosleep writes the time still left into ts, so the loop
        // goes on with the rest and the whole sleep is never cut short.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

RealClock gRealClock;
// Starts on the real clock, so the time functions work before any SetClock call.
std::atomic<IClock*> gClock{&gRealClock};

// The previous clock a ScopedClock restores: SetClock(nullptr) means the real one.
IClock* Current() { return gClock.load(std::memory_order_acquire); }

}  // namespace

// Truncating to 32 bits makes the value wrap about every 49.7 days (2^32 ms).
uint32_t TimeMs() { return static_cast<uint32_t>(Current()->Nanoseconds() / 1'000'000ull); }
uint32_t TickCount() { return TimeMs(); }
int64_t PerformanceCounter() { return static_cast<int64_t>(Current()->Nanoseconds()); }
int64_t PerformanceFrequency() { return 1'000'000'000; }
// The milliseconds are widened to 64 bits before multiplying: 5000 ms is 5×10^9 ns, which 32 bits
// cannot hold.
void SleepMs(uint32_t milliseconds) { Current()->Sleep(uint64_t{milliseconds} * 1'000'000ull); }

void SetClock(IClock* clock) { gClock.store(clock ? clock : &gRealClock, std::memory_order_release); }
IClock& GetClock() { return *Current(); }

// The previous clock is read before the new one is installed. Nested ScopedClocks must end in
// reverse order, or a stale clock is put back.
ScopedClock::ScopedClock(IClock& clock) : mPrevious(Current()) { SetClock(&clock); }
ScopedClock::~ScopedClock() { SetClock(mPrevious); }

}  // namespace Platform
