// The game's own 15-bit random generator: the classic linear congruential step, one state per thread,
// so a replayed demo draws the same numbers in the same order.
#pragma once

#include <cstdint>

namespace GameRandom {

// Largest value Next() returns; the game's formulas divide by it (or by kMax + 1).
constexpr int kMax = 0x7FFF;

// One generator: x = x * 214013 + 2531011 (mod 2^32), output (x >> 16) & 0x7FFF.
struct SGenerator {
    uint32_t mState = 1;

    void Seed(uint32_t seed) { mState = seed; }
    int Next()
    {
        mState = mState * 214013u + 2531011u;
        return static_cast<int>((mState >> 16) & kMax);
    }
};

// The calling thread's own generator (the main thread's is seeded from the framework's seed, the level
// loader's at the start of each load).
SGenerator& ThreadGenerator();

// Seed and draw from the calling thread's generator.
inline void Seed(uint32_t seed) { ThreadGenerator().Seed(seed); }
inline int Next() { return ThreadGenerator().Next(); }

}  // namespace GameRandom
