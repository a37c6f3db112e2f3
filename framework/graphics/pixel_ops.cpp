// The saturating-add table of the additive paths, the look-up tables of the "over" blend and the
// long row copy.
#include "framework/graphics/pixel_ops.h"

#include <cstring>

#include "framework/graphics/blend_tables.h"
#include "framework/graphics/row_fill.h"

namespace Kit::PixelOps {

// Not inlined, so that nothing bounds the length and the compiler calls the library.
__attribute__((noinline)) void MovePixelsOutOfLine(uint32_t* d, const uint32_t* s, size_t n)
{
    std::memmove(d, s, n * sizeof(uint32_t));
}

void FillSaturatingAddTable(uint8_t* table)
{
    for (uint32_t i = 0; i < kSaturatingAddSize; ++i)
        table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

namespace {

BlendTables BuildBlendTables()
{
    BlendTables t{};
    for (uint32_t dA = 0; dA < 256; ++dA) {
        t.mAlpha[dA << 8] = static_cast<uint8_t>(dA);
        for (uint32_t a = 1; a < 256; ++a) {
            t.mAlpha[(dA << 8) | a] = static_cast<uint8_t>(OverAlpha(dA, a));
            t.mWeight[(dA << 8) | a] = static_cast<uint8_t>(OverWeight(dA, a));
        }
    }
    return t;
}

}  // namespace

const BlendTables& GetBlendTables()
{
    static const BlendTables tables = BuildBlendTables();
    return tables;
}

}  // namespace Kit::PixelOps
