// Look-up tables of the "over" blend: for a destination alpha dA and a weight a, the resulting
// alpha dA + ((255 - dA) * a) / 255 and the source weight (a * 255) / A', exactly as computed.
#pragma once

#include <cstdint>

namespace Kit::PixelOps {

struct BlendTables {
    // Indexed by (dA << 8) | a. The entries of weight 0 hold alpha dA and weight 0, so that the
    // blend formulas leave the pixel unchanged there, as a weight of 0 must.
    uint8_t mAlpha[256 * 256];
    uint8_t mWeight[256 * 256];
};

// Built once on first use (thread-safe).
const BlendTables& GetBlendTables();

}  // namespace Kit::PixelOps
