// The multiply-with-carry generator: two 32-bit words (x, c), one step x * 0x7C3448BE + c in 64 bits.
#pragma once

#include <cstdint>

struct SMwcRandom {
    uint32_t X = 0;
    uint32_t C = 0;

    // One step; returns the new x.
    uint32_t Next()
    {
        const uint64_t t = uint64_t{X} * 0x7C3448BEu + C;
        X = static_cast<uint32_t>(t);
        C = static_cast<uint32_t>(t >> 32);
        return X;
    }
};
