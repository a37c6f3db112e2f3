// Reads the processor's time-stamp counter where there is one.
#include "platform/cycle_counter.h"

#include "platform/clock.h"

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace Platform {

uint64_t CycleCounter()
{
#if defined(__x86_64__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(PerformanceCounter());
#endif
}

}  // namespace Platform
