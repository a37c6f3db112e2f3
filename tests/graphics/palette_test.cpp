// The palette builder: table order, indices, the 256-colour limit and the zeroed spare entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/palette.h"

namespace {

TEST(Palette, TableInOrderOfFirstAppearance)
{
    const uint32_t px[] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0x7F0000FF};
    uint8_t idx[4];
    uint32_t table[256];
    std::fill(table, table + 256, 0xDEADBEEFu);
    ASSERT_TRUE(Kit::BuildPalette(px, idx, 2, 2, table));
    // Values differing only in alpha are two entries.
    EXPECT_EQ(table[0], 0xFF0000FFu);
    EXPECT_EQ(table[1], 0xFF00FF00u);
    EXPECT_EQ(table[2], 0x7F0000FFu);
    EXPECT_EQ((std::vector<uint8_t>(idx, idx + 4)), (std::vector<uint8_t>{0, 1, 0, 2}));
    // The entries after the last colour are defined (0).
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(table[i], 0u) << i;
}

TEST(Palette, LimitOf256Colours)
{
    // Distinct values in a scrambled order, so the sorted look-up inserts in the middle.
    std::vector<uint32_t> px;
    for (uint32_t i = 0; i < 256; ++i)
        px.push_back(0xFF000000u | ((i * 97u) % 256u) << 8 | (i & 1));
    px.push_back(px[5]);
    std::vector<uint8_t> idx(px.size());
    uint32_t table[256];
    ASSERT_TRUE(Kit::BuildPalette(px.data(), idx.data(), int32_t(px.size()), 1, table));
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(table[idx[i]], px[i]) << i;
    EXPECT_EQ(idx[256], 5);

    // A 257th distinct value fails even as the last pixel.
    px.push_back(0x12345678);
    idx.resize(px.size());
    EXPECT_FALSE(Kit::BuildPalette(px.data(), idx.data(), int32_t(px.size()), 1, table));

    // No pixels: success with an empty (zeroed) table.
    EXPECT_TRUE(Kit::BuildPalette(nullptr, nullptr, 0, 0, table));
    EXPECT_EQ(table[0], 0u);
}

}  // namespace
