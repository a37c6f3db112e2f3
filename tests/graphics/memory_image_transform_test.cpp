// The memory image's stretched, float-positioned, rotated, matrix and triangle blits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/stretch_clip.h"
#include "rasteriser/raster_fixture.h"

namespace {

using Kit::Color;
using Kit::MemoryImage;
using Kit::Rect;

// A memory image of width × height filled with one pixel value.
void Make(MemoryImage& image, int32_t width, int32_t height, uint32_t fill)
{
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height, fill);
    image.SetBits(bits.data(), width, height);
}

uint32_t At(MemoryImage& image, int32_t x, int32_t y)
{
    return image.GetBits()[y * image.mWidth + x];
}

TEST(StretchClip, CutsTheSourceInProportion)
{
    Rect d;
    Kit::DoubleRect s;
    // 10 × 10 stretched to 20 × 20, clip keeping the right half: source from x = 5, width 5.
    ASSERT_TRUE(Kit::ClipStretch(Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(10, 0, 10, 20), false, d, s));
    EXPECT_EQ(d, Rect(10, 0, 10, 20));
    EXPECT_EQ(s, Kit::DoubleRect(5, 0, 5, 10));
    // Mirrored, the cut is measured from the right edge.
    ASSERT_TRUE(Kit::ClipStretch(Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(10, 0, 10, 20), true, d, s));
    EXPECT_EQ(s, Kit::DoubleRect(0, 0, 5, 10));
    // Nothing to draw: outside the clip, or an empty destination.
    EXPECT_FALSE(Kit::ClipStretch(Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(30, 0, 10, 20), false, d, s));
    EXPECT_FALSE(Kit::ClipStretch(Rect(0, 0, 0, 20), Rect(0, 0, 10, 10), Rect(0, 0, 40, 40), false, d, s));
}

TEST(StretchBlt, NearestDrawsOnlyWithWhite)
{
    MemoryImage src;
    std::vector<uint32_t> bits = {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF102030u, 0x80FFFFFFu};
    src.SetBits(bits.data(), 4, 1);
    MemoryImage dest;
    Make(dest, 4, 1, 0xFF000000u);
    const int32_t changes = dest.mBitsChangedCount;
    dest.StretchBlt(&src, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
    EXPECT_GT(dest.mBitsChangedCount, changes);
    EXPECT_TRUE(src.mDrawn);

    dest.StretchBlt(&src, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    EXPECT_EQ(At(dest, 0, 0), 0xFFFEFEFEu);  // F2 at full weight: 255 becomes 254
    EXPECT_EQ(At(dest, 1, 0), 0xFF000000u);  // alpha 0 skipped
    EXPECT_EQ(At(dest, 2, 0), 0xFF0F1F2Fu);  // column 2 reads column 2
    EXPECT_EQ(At(dest, 3, 0), 0xFF7F7F7Fu);

    // Enlarged twice: destination column j reads source column j / 2.
    MemoryImage wide;
    Make(wide, 8, 1, 0xFF000000u);
    wide.StretchBlt(&src, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Color::White, 0, true);
    EXPECT_EQ(At(wide, 4, 0), At(wide, 5, 0));
    EXPECT_EQ(At(wide, 5, 0), 0xFF0F1F2Fu);
}

TEST(StretchBlt, SmoothKeepsScaleOneAndReadsNoPixelPastTheRightEdge)
{
    MemoryImage src;
    Make(src, 5, 4, 0xFFFFFFFFu);
    MemoryImage dest;
    Make(dest, 5, 4, 0xFF000000u);
    dest.StretchBlt(&src, Rect(0, 0, 5, 4), Rect(0, 0, 5, 4), Rect(0, 0, 5, 4), Color::White, 0, false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(At(dest, x, y), 0xFFFEFEFEu) << x << "," << y;

    // Enlarging a palettised source reads its last column's right neighbour; it must come from
    // inside the picture, and the result equals that of the same picture held as plain bits.
    std::vector<uint32_t> bits = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF202020u, 0xFF808080u, 0xFFFFFFFFu};
    MemoryImage plain;
    plain.SetBits(bits.data(), 3, 2);
    MemoryImage palettised;
    palettised.SetBits(bits.data(), 3, 2);
    ASSERT_TRUE(palettised.Palletize());
    ASSERT_TRUE(palettised.IsPalettised());
    for (Rect target : {Rect(0, 0, 7, 5), Rect(0, 0, 11, 9), Rect(1, 1, 6, 3)}) {
        MemoryImage a, b;
        Make(a, 12, 10, 0xFF000000u);
        Make(b, 12, 10, 0xFF000000u);
        a.StretchBlt(&plain, target, Rect(0, 0, 3, 2), Rect(0, 0, 12, 10), Color::White, 0, false);
        b.StretchBlt(&palettised, target, Rect(0, 0, 3, 2), Rect(0, 0, 12, 10), Color::White, 0, false);
        EXPECT_EQ(std::vector<uint32_t>(a.GetBits(), a.GetBits() + 120), std::vector<uint32_t>(b.GetBits(), b.GetBits() + 120));
        EXPECT_EQ(At(a, target.mX, target.mY) >> 24, 0xFFu);
    }
}

TEST(StretchBlt, SmoothHalvingAveragesPairs)
{
    MemoryImage src;
    std::vector<uint32_t> bits = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    src.SetBits(bits.data(), 4, 1);
    MemoryImage dest;
    Make(dest, 2, 1, 0xFF000000u);
    dest.StretchBlt(&src, Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Color::White, 0, false);
    // Black and white average to 127, drawn at alpha 255: (255 × 127) >> 8.
    EXPECT_EQ(At(dest, 0, 0), 0xFF7E7E7Eu);
    EXPECT_EQ(At(dest, 1, 0), 0xFFFEFEFEu);
}

TEST(BltF, IntegerAndHalfPixelPositions)
{
    // Columns: black, white, then grey; all opaque.
    MemoryImage src;
    std::vector<uint32_t> bits;
    for (int y = 0; y < 3; ++y)
        for (uint32_t c : {0xFF000000u, 0xFFFFFFFFu, 0xFF646464u, 0xFF646464u})
            bits.push_back(c);
    src.SetBits(bits.data(), 4, 3);

    MemoryImage dest;
    Make(dest, 20, 10, 0x00000000u);
    dest.BltF(&src, 10, 3, Rect(0, 0, 4, 3), Rect(0, 0, 20, 10), Color::White, 0);
    EXPECT_TRUE(src.mDrawn);
    // At an integer position each pixel is its texel alone: 255 becomes 253, 100 becomes 99.
    EXPECT_EQ(At(dest, 11, 3), 0xFFFDFDFDu);
    EXPECT_EQ(At(dest, 12, 4), 0xFF636363u);

    MemoryImage half;
    Make(half, 20, 10, 0x00000000u);
    half.BltF(&src, 10.5f, 3, Rect(0, 0, 4, 3), Rect(0, 0, 20, 10), Color::White, 0);
    // Pixel 11 lies halfway between the black and the white column.
    EXPECT_EQ(At(half, 11, 3), 0xFF7E7E7Eu);

    // Non-finite positions and angles draw nothing.
    MemoryImage none;
    Make(none, 20, 10, 0x00000000u);
    none.BltF(&src, NAN, 3, Rect(0, 0, 4, 3), Rect(0, 0, 20, 10), Color::White, 0);
    none.BltRotated(&src, 3, 3, Rect(0, 0, 4, 3), Rect(0, 0, 20, 10), Color::White, 0, INFINITY, 0, 0);
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(none.GetBits()[i], 0u);
}

// The texels are read unchecked: a source rectangle reaching past the image draws nothing (it read past the
// image's pixels), as on a surface; one inside it draws.
TEST(BltRotated, SourceRectanglePastTheImageDrawsNothing)
{
    MemoryImage src;
    Make(src, 4, 4, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        Rect source;
        bool draws;
    } cases[] = {
        {"much larger", Rect(0, 0, 64, 64), false},
        {"one column past", Rect(1, 0, 4, 4), false},
        {"before the image", Rect(-2, -2, 4, 4), false},
        {"the whole image", Rect(0, 0, 4, 4), true},
    };
    for (const Case& c : cases) {
        for (const bool rotated : {false, true}) {
            MemoryImage dest;
            Make(dest, 80, 80, 0x00000000u);
            if (rotated)
                dest.BltRotated(&src, 8, 8, c.source, Rect(0, 0, 80, 80), Color::White, 0, 0.3, 2, 2);
            else
                dest.BltF(&src, 8, 8, c.source, Rect(0, 0, 80, 80), Color::White, 0);
            int drawn = 0;
            for (int32_t i = 0; i < 80 * 80; ++i)
                drawn += dest.GetBits()[i] != 0 ? 1 : 0;
            EXPECT_EQ(drawn > 0, c.draws) << c.name << (rotated ? ", rotated" : ", float position");
        }
    }
}

TEST(BltRotated, QuarterTurnAboutTheCentreStaysInItsBox)
{
    MemoryImage src;
    Make(src, 4, 4, 0xFFFFFFFFu);
    auto drawn = [&](double angle) {
        MemoryImage dest;
        Make(dest, 16, 16, 0x00000000u);
        dest.BltRotated(&src, 6, 5, Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, angle, 2, 2);
        std::vector<std::pair<int, int>> pixels;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                if (At(dest, x, y) != 0)
                    pixels.emplace_back(x, y);
        return pixels;
    };
    // Both draw inside the box (6, 5)-(10, 9); the bilinear reads need a right and a lower
    // neighbour, so the edge pixels of the box stay empty.
    for (double angle : {0.0, std::numbers::pi / 2}) {
        auto pixels = drawn(angle);
        EXPECT_GE(pixels.size(), 4u) << angle;
        for (auto [x, y] : pixels) {
            EXPECT_GE(x, 6);
            EXPECT_LT(x, 10);
            EXPECT_GE(y, 5);
            EXPECT_LT(y, 9);
        }
    }
}

TEST(BltRotated, BlendsBelowTotal251)
{
    struct Case {
        const char* name;
        uint32_t source;
        Color color;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        // Alpha weight (65534 × 128) >> 16 = 127 over opaque black: V = (127 × 255) >> 8.
        {"half-transparent white", 0x80FFFFFFu, Color::White, 0xFF000000u, 0xFF7E7E7Eu},
        // The colour's alpha scales the weight to 63; V = (63 × 255 × 256) >> 16.
        {"coloured, alpha 128", 0x80FFFFFFu, Color(255, 255, 255, 128), 0xFF000000u, 0xFF3E3E3Eu},
        // Over a transparent destination the stored alpha is the total less one, channels (126 × 256) / 127.
        {"over transparent", 0x80FFFFFFu, Color::White, 0x00000000u, 0x7EFDFDFDu},
        // Opaque source: total 254 is written opaque.
        {"opaque", 0xFF102030u, Color::White, 0x00000000u, 0xFF0F1F2Fu},
    };
    for (const auto& c : cases) {
        MemoryImage src;
        Make(src, 4, 4, c.source);
        MemoryImage dest;
        Make(dest, 10, 10, c.dest);
        dest.BltRotated(&src, 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), c.color, Kit::DRAWMODE_NORMAL, 0, 0, 0);
        EXPECT_EQ(At(dest, 3, 2), c.expected) << c.name << std::hex << " got " << At(dest, 3, 2);
    }
}

TEST(BltRotated, AdditiveAddsWithSaturation)
{
    MemoryImage src;
    Make(src, 4, 4, 0xFF808080u);
    MemoryImage dest;
    Make(dest, 10, 10, 0x40A0A0A0u);
    dest.BltRotated(&src, 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), Color::White, Kit::DRAWMODE_ADDITIVE, 0, 0, 0);
    // 0xA0 + (254 × 0x80) >> 8 = 0xA0 + 0x7F, saturated; the destination alpha stays.
    EXPECT_EQ(At(dest, 3, 2), 0x40FFFFFFu);
}

TEST(BltMatrix, HandsTheQuadToTheRasteriser)
{
    MemoryImage src;
    Make(src, 8, 4, 0xFFFFFFFFu);
    MemoryImage dest;
    Make(dest, 20, 16, 0xFF000000u);
    Kit::Matrix3 identity;
    {
        RasterTest::RecordingTable table;
        dest.BltMatrix(&src, 10, 8, identity, Rect(0, 0, 20, 16), Color::White, 0, Rect(0, 0, 4, 2), false);
        const auto& calls = RasterTest::RecordingTable::Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].index, 16);  // 0x8888, textured, opaque texture, no filter
        // Corners centred on (10, 8) less half a pixel; u and v of the source rectangle in texels.
        const Kit::RasterVertex& a = calls[0].vertices[0];
        const Kit::RasterVertex& b = calls[0].vertices[1];
        const Kit::RasterVertex& c = calls[0].vertices[2];
        EXPECT_EQ(a.x, 7 * 65536 + 32768);
        EXPECT_EQ(a.y, 6 * 65536 + 32768);
        EXPECT_EQ(b.x, 11 * 65536 + 32768);
        EXPECT_EQ(c.y, 8 * 65536 + 32768);
        EXPECT_EQ(a.u, 0);
        EXPECT_EQ(b.u, 4 * 65536);
        EXPECT_EQ(c.v, 2 * 65536);
    }
    {
        RasterTest::RecordingTable table;
        MemoryImage forced;
        Make(forced, 20, 16, 0xFF000000u);
        forced.SetImageMode(false, false);
        forced.BltMatrix(&src, 10, 8, identity, Rect(0, 0, 20, 16), Color(255, 255, 255, 128), 0, Rect(0, 0, 4, 2), true);
        ASSERT_EQ(RasterTest::RecordingTable::Calls().size(), 2u);
        // 0x888, textured, texel alpha (filtered), modulated, filtered.
        EXPECT_EQ(RasterTest::RecordingTable::Calls()[0].index, 32 + 16 + 8 + 2 + 1);
    }
    // Drawn for real: the identity blit of an opaque white source covers 4 × 2 pixels.
    dest.BltMatrix(&src, 10, 8, identity, Rect(0, 0, 20, 16), Color::White, 0, Rect(0, 0, 4, 2), false);
    EXPECT_EQ(At(dest, 8, 7), 0xFFFFFFFFu);
    EXPECT_EQ(At(dest, 11, 8), 0xFFFFFFFFu);
    EXPECT_EQ(At(dest, 12, 8), 0xFF000000u);
    EXPECT_TRUE(src.mDrawn);

    Kit::Matrix3 broken(NAN, 0, 0, 0, 1, 0, 0, 0, 1);
    RasterTest::RecordingTable table;
    dest.BltMatrix(&src, 10, 8, broken, Rect(0, 0, 20, 16), Color::White, 0, Rect(0, 0, 4, 2), false);
    EXPECT_TRUE(RasterTest::RecordingTable::Calls().empty());
}

TEST(BltTrianglesTex, VertexColoursAndTextureChoice)
{
    MemoryImage texture;
    Make(texture, 4, 4, 0x80FFFFFFu);
    MemoryImage dest;
    Make(dest, 20, 16, 0xFF000000u);
    const Kit::TriangleVertex triangles[2][3] = {
        {{1, 1, 0, 0, 0}, {5, 1, 1, 0, 0}, {1, 5, 0, 1, 0}},
        {{1, 1, 0, 0, 0}, {5, 1, 1, 0, 0xFF00FF00u}, {1, 5, 0, 1, 0}},
    };
    RasterTest::RecordingTable table;
    dest.BltTrianglesTex(&texture, triangles, 2, Rect(0, 0, 20, 16), Color::White, 0, 2.5f, 3, false);
    const auto& calls = RasterTest::RecordingTable::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].index, 16 + 8);      // translucent texture, no vertex colours
    EXPECT_EQ(calls[1].index, 16 + 8 + 4);  // one colour not zero: vertex colours on
    EXPECT_EQ(calls[0].vertices[0].x, 3 * 65536 + 32768);
    EXPECT_EQ(calls[0].vertices[0].y, 4 * 65536);
    EXPECT_TRUE(texture.mDrawn);

    // A texture that is not a memory image draws the triangles untextured.
    RasterTest::RecordingTable::Calls().clear();
    Kit::Image plain;
    dest.BltTrianglesTex(&plain, triangles, 2, Rect(0, 0, 20, 16), Color::White, 0, 0, 0, false);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[1].index, 4);
}

}  // namespace

namespace {

// Random resampling blits with the clip inside the destination: no pixel outside the clip and not
// the guard word after the last row changes, and no read leaves the source (the sanitizer build
// checks that).
TEST(ResamplingBlits, RandomCallsWriteOnlyInsideTheClip)
{
    std::mt19937 rng(4242);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    MemoryImage src;
    std::vector<uint32_t> texels(7 * 5);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 0x2468ACE1u) | (i % 3 == 0 ? 0xFF000000u : 0u);
    src.SetBits(texels.data(), 7, 5);
    MemoryImage palettised;
    palettised.SetBits(texels.data(), 7, 5);
    ASSERT_TRUE(palettised.Palletize());

    int callsThatDrew = 0;
    for (int i = 0; i < 400; ++i) {
        MemoryImage dest;
        Make(dest, 24, 18, 0x5A5A5A5Au);
        const Rect clip(pick(0, 8), pick(0, 6), pick(i % 9 == 0 ? 0 : 4, 16), pick(i % 9 == 0 ? 0 : 4, 12));
        const int32_t sx = pick(0, 4), sy = pick(0, 2);
        const Rect srcRect(sx, sy, pick(i % 7 == 0 ? 0 : 2, 7 - sx), pick(i % 7 == 0 ? 0 : 2, 5 - sy));
        MemoryImage& source = (i & 1) ? src : palettised;
        const Color color = (i & 2) ? Color::White : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
        switch (i % 4) {
        case 0:
            dest.StretchBlt(&source, Rect(pick(-10, 14), pick(-10, 12), pick(0, 40), pick(0, 30)), srcRect, clip, color, 0,
                            (i & 4) != 0);
            break;
        case 1:
            dest.BltRotated(&source, static_cast<float>(uniform(-4, 20)), static_cast<float>(uniform(-4, 16)), srcRect,
                            clip, color, pick(0, 1), uniform(-100, 100), static_cast<float>(uniform(-5, 10)),
                            static_cast<float>(uniform(-5, 10)));
            break;
        case 2: {
            Kit::Matrix3 m(static_cast<float>(uniform(-3, 3)), static_cast<float>(uniform(-3, 3)), 0,
                           static_cast<float>(uniform(-3, 3)), static_cast<float>(uniform(-3, 3)), 0, 0, 0, 1);
            dest.BltMatrix(&source, static_cast<float>(uniform(-10, 30)), static_cast<float>(uniform(-10, 25)), m, clip,
                           color, 0, srcRect, (i & 4) != 0);
            break;
        }
        default: {
            Kit::TriangleVertex tri[1][3];
            for (auto& v : tri[0])
                v = {static_cast<float>(uniform(-20, 40)), static_cast<float>(uniform(-20, 35)),
                     static_cast<float>(uniform(-1, 2)), static_cast<float>(uniform(-1, 2)), static_cast<uint32_t>(rng())};
            dest.BltTrianglesTex(&source, tri, 1, clip, color, 0, 0.5f, -0.5f, (i & 4) != 0);
            break;
        }
        }
        const uint32_t* bits = dest.GetBits();
        bool drew = false;
        for (int32_t y = 0; y < 18; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                if (!clip.Contains(x, y)) {
                    ASSERT_EQ(bits[y * 24 + x], 0x5A5A5A5Au) << "call " << i << " at " << x << "," << y;
                }
                drew = drew || bits[y * 24 + x] != 0x5A5A5A5Au;
            }
        ASSERT_EQ(bits[24 * 18], Kit::kMemoryImageGuard) << "call " << i;
        callsThatDrew += drew;
    }
    EXPECT_GT(callsThatDrew, 50);
}

}  // namespace

TEST(BltRotated, FallingSourceRowDrawsDownToItsFirstRow)
{
    // Turned by -0.3 about (2, 2) at (6, 5): along destination row 5 the source row coordinate
    // falls by 0.2955 per pixel, reaching 0.385 at column 7 and 0.089 at column 8 (both inside
    // source row 0), then -0.206 at column 9.
    MemoryImage src;
    Make(src, 4, 4, 0xFFFFFFFFu);
    MemoryImage dest;
    Make(dest, 16, 16, 0x00000000u);
    dest.BltRotated(&src, 6, 5, Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, -0.3, 2, 2);
    EXPECT_NE(At(dest, 7, 5), 0u);
    EXPECT_NE(At(dest, 8, 5), 0u);
    EXPECT_EQ(At(dest, 9, 5), 0u);
}
