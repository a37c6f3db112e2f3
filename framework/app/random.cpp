// Seeding of the framework's Mersenne-twister state.
#include "framework/app/random.h"

namespace Kit {

MersenneTwister gRandomGenerator;

void MersenneTwister::Seed(uint32_t seed)
{
    // A zero seed is replaced, so Seed(0) and Seed(4357) produce the same state.
    if (seed == 0)
        seed = 4357;
    mState[0] = seed;
    for (int i = 1; i < kStateWords; ++i) {
        uint32_t previous = mState[static_cast<std::size_t>(i - 1)];
        mState[static_cast<std::size_t>(i)] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    // The index is left at kStateWords, the same value the constructor starts with.
    mIndex = kStateWords;
}

}  // namespace Kit
