// The filler table: which entries share a filler, what the stubs do, and that the untextured and
// copy entries behave as the selection expects.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace RasterTest;
using Kit::gTriangleRasterizers;

// Walks the four groups of 32 entries. Within each group, offsets 0–3 and 8–11 must hold the stub.
// Offsets 5, 12 and 13 must equal offset 4, and 7, 14 and 15 must equal offset 6. Offsets 16–31
// must each be a non-null filler that no other textured entry in any group uses.
TEST(RasterTable, SharingAndStubs)
{
    // Entry 0 is taken as the stub, and every other stub slot is held to it.
    const Kit::TriangleRasterizer stub = gTriangleRasterizers[0];
    // Collects the textured fillers of all four groups, so a filler reused in two groups fails its
    // insert.
    std::set<Kit::TriangleRasterizer> textured;
    for (int group = 0; group < 4; ++group) {
        const int g = group * 32;
        for (int low : {0, 1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(gTriangleRasterizers[g + low], stub) << g + low;
        // Untextured gouraud fillers ignore the filter and texel-alpha bits.
        for (int low : {5, 12, 13})
            EXPECT_EQ(gTriangleRasterizers[g + low], gTriangleRasterizers[g + 4]) << g + low;
        for (int low : {7, 14, 15})
            EXPECT_EQ(gTriangleRasterizers[g + low], gTriangleRasterizers[g + 6]) << g + low;
        // Offsets 4 and 6 must be real fillers and must differ from each other, so the sharing
        // checks above cannot pass by everything being one function.
        EXPECT_NE(gTriangleRasterizers[g + 4], stub);
        EXPECT_NE(gTriangleRasterizers[g + 4], gTriangleRasterizers[g + 6]);
        for (int low = 16; low < 32; ++low) {
            ASSERT_NE(gTriangleRasterizers[g + low], nullptr);
            // Leaving group 0's offsets 16 and 17 out of the set lets entries 48 and 49, the same
            // pointers, insert without a clash when group 1 reaches them.
            if (group == 0 && (low == 16 || low == 17))
                continue;  // shared with the 32-bit RGB group
            EXPECT_TRUE(textured.insert(gTriangleRasterizers[g + low]).second) << "entry " << g + low << " is not its own";
        }
    }
    // The plain texture copies serve both 32-bit formats.
    EXPECT_EQ(gTriangleRasterizers[16], gTriangleRasterizers[48]);
    // Ties the pair that the uniqueness loop skipped to the pair it checked.
    EXPECT_EQ(gTriangleRasterizers[17], gTriangleRasterizers[49]);
}

TEST(RasterTable, InitRewritesTheSameEntries)
{
    // A table that Init leaves partly unwritten, or fills differently on a second call, would
    // differ from this snapshot.
    auto before = gTriangleRasterizers;
    // Clearing first means an entry Init leaves unwritten stays null and shows in the comparison.
    gTriangleRasterizers.fill(nullptr);
    Kit::InitTriangleRasterizerTable();
    EXPECT_EQ(before, gTriangleRasterizers);
}

// With every entry null, Draw must leave the canvas as it was filled.
TEST(RasterTable, EmptyEntriesDrawNothing)
{
    Canvas canvas(12, 12, 4);
    canvas.Fill(0x11223344u);
    auto before = canvas.Bytes();
    gTriangleRasterizers.fill(nullptr);
    Draw(canvas, Quad(0, 0, 10, 10, 0xFFFFFFFFu), DrawArgs{Kit::Color::White, nullptr, 0x8888, false, true});
    // The table is global and other tests read it, so it is rebuilt before the check can fail.
    Kit::InitTriangleRasterizerTable();
    EXPECT_EQ(canvas.Bytes(), before);
}

TEST(RasterTable, UntexturedWithoutVertexColoursDrawsNothing)
{
    // The four formats and three colours are drawn with no texture and the last DrawArgs flag
    // false, and the canvas bytes must come back unchanged.
    for (int32_t format : {0x8888, 0x888, 0x565, 0x555}) {
        for (Kit::Color color : {Kit::Color::White, Kit::Color(255, 0, 0, 255), Kit::Color(10, 20, 30, 40)}) {
            // The canvas stride follows the format, so 16-bit formats get 2-byte pixels.
            Canvas canvas(12, 12, BytesPerPixel(format));
            canvas.Fill(0x5A5A5A5Au);
            auto before = canvas.Bytes();
            Draw(canvas, Quad(0, 0, 10, 10, 0xFFFFFFFFu), DrawArgs{color, nullptr, format, false, false});
            EXPECT_EQ(canvas.Bytes(), before) << format;
        }
    }
    // The stub itself touches nothing, whatever it is handed.
    uint32_t pixel = 0x12345678u;
    // Entry 8 is one of the stub slots checked above, and the pixel written past must keep its
    // value.
    Kit::RasterVertex v[3] = {{0, 0}, {1 << 20, 0}, {0, 1 << 20}};
    Kit::Rect clip(0, 0, 1, 1);
    Kit::RasterTexture tex;
    Kit::RasterColor color;
    gTriangleRasterizers[8](v, &pixel, 4, &tex, &color, &clip);
    EXPECT_EQ(pixel, 0x12345678u);
}

TEST(RasterTable, FilterBitChangesNothingWithoutTexture)
{
    for (int32_t format : {0x8888, 0x565}) {
        std::vector<Kit::TriangleVertex> tri = {V(0.3f, 0.2f, 0, 0, 0x80FF0000u), V(9.6f, 2, 0, 0, 0xF000FF00u), V(2, 9.1f, 0, 0, 0xFF0000FFu)};
        Canvas plain(12, 12, BytesPerPixel(format));
        Canvas filtered(12, 12, BytesPerPixel(format));
        // The two draws differ only in the fourth DrawArgs field, so any difference in the bytes
        // comes from that field alone.
        Draw(plain, tri, DrawArgs{Kit::Color(200, 255, 255, 255), nullptr, format, false, true});
        Draw(filtered, tri, DrawArgs{Kit::Color(200, 255, 255, 255), nullptr, format, true, true});
        EXPECT_EQ(plain.Bytes(), filtered.Bytes());
        // More than 20 non-zero pixels rules out a pass in which neither canvas was drawn.
        EXPECT_GT(plain.CountNot(0), 20);
    }
}

TEST(RasterTable, OpaqueCopyIsTheSameIn8888And888)
{
    std::vector<uint32_t> texels(16);
    // Opaque texels with distinct colours. For example, i = 1 gives 0xFF0F0D0B and i = 15 gives
    // 0xFFE1C3A5.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F0D0B);
    Kit::RasterSource texture{texels.data(), 4, 4, false};
    Canvas argb(10, 10, 4);
    Canvas rgb(10, 10, 4);
    // Both canvases start from the same alpha-0 grey, so any difference can only come from what
    // the copy writes.
    argb.Fill(0x00808080u);
    rgb.Fill(0x00808080u);
    Draw(argb, Quad(1, 1, 9, 9), DrawArgs{Kit::Color::White, &texture, 0x8888, false, false});
    Draw(rgb, Quad(1, 1, 9, 9), DrawArgs{Kit::Color::White, &texture, 0x888, false, false});
    EXPECT_EQ(argb.Bytes(), rgb.Bytes());
    // The corner pixels of the 1..9 quad read the first and the last texel of the 4×4 texture.
    EXPECT_EQ(argb.Get(1, 1), texels[0]);
    EXPECT_EQ(argb.Get(8, 8), texels[15]);
}

}  // namespace
