// The configuration layer's seam for tests: the processor time a data text may take, which no test can wait for.
#pragma once

#include <cstdint>

struct LuaConfigTestSeam {
    // Nanoseconds of its thread's processor time a data text (LuaConfig::ExecuteInOwnTable) may take; returns
    // the limit it replaces.
    static uint64_t SetDataProcessorLimit(uint64_t nanoseconds);
};
