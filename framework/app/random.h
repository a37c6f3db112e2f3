// The framework's Mersenne-twister generator state, seeded at start-up, by Init and by demo playback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kit {

class MersenneTwister {
public:
    static constexpr int kStateWords = 624;

    MersenneTwister() { Seed(4357); }
    // The standard MT19937 initialisation; a seed of 0 is taken as 4357.
    void Seed(uint32_t seed);

    const std::array<uint32_t, kStateWords>& State() const { return mState; }
    int NextIndex() const { return mIndex; }

private:
    std::array<uint32_t, kStateWords> mState{};
    int mIndex = kStateWords;
};

// The one generator of the framework, seeded with 4357 before the entry point runs.
extern MersenneTwister gRandomGenerator;

}  // namespace Kit
