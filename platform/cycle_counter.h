// The processor's cycle counter (the time-stamp counter on x86-64, else the one clock's nanoseconds).
#pragma once

#include <cstdint>

namespace Platform {

// A free-running count of processor cycles; only differences between two reads have meaning.
uint64_t CycleCounter();

}  // namespace Platform
