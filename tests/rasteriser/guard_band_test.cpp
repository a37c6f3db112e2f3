// Random and near-degenerate triangles, non-finite vertices and raw fixed-point input straight into
// the fillers: nothing is ever written outside the clip rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace RasterTest;

// Destination format codes. RawFixedPointIntoEveryFiller picks kFormats[index >> 5], so fillers
// 0–31 draw into a canvas of the first format, 32–63 the second, 64–95 the third and 96–127 the
// fourth.
const int32_t kFormats[] = {0x8888, 0x888, 0x565, 0x555};

// One 15-texel buffer seen as a 5 × 3 opaque source and a 5 × 3 translucent one. Both sources
// point into texels, so they stay valid only while this object lives.
struct Sources {
    std::vector<uint32_t> texels;
    Kit::RasterSource opaque;
    Kit::RasterSource translucent;
    Sources() : texels(5 * 3)
    {
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint32_t>(i * 0x11223344u + 0x80000000u);
        opaque = {texels.data(), 5, 3, false};
        translucent = {texels.data(), 5, 3, true};
    }
};

float RandomCoordinate(std::mt19937& rng)
{
    // Kinds 4–9 (six in ten) land near the 64 × 48 canvas. The other four kinds give a huge value
    // of up to ±3e9, a far value, NaN or ±infinity.
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> near(-8.0f, 72.0f);
    std::uniform_real_distribution<float> far(-3000.0f, 3000.0f);
    switch (kind(rng)) {
    case 0:
        return far(rng) * 1e6f;
    case 1:
        return far(rng);
    case 2:
        return std::numeric_limits<float>::quiet_NaN();
    case 3:
        return std::numeric_limits<float>::infinity() * (rng() & 1 ? 1.0f : -1.0f);
    default:
        return near(rng);
    }
}

TEST(GuardBand, RandomStripsStayInsideTheClip)
{
    // A fixed seed makes every run draw the same strips, so a failure can be reproduced.
    std::mt19937 rng(12345);
    Sources sources;
    // Covers columns 5..54 and rows 4..40 of the 64 × 48 canvas, leaving canvas pixels on all four
    // sides that must not change.
    const Kit::Rect clip(5, 4, 50, 37);
    for (int32_t format : kFormats) {
        Canvas canvas(64, 48, BytesPerPixel(format));
        canvas.Fill(0x9C9C9C9Cu);
        // The snapshot includes the canary margins, so a write before, after or beside the canvas
        // also counts as a change.
        auto before = canvas.Bytes();
        for (int i = 0; i < 600; ++i) {
            std::vector<Kit::TriangleVertex> strip;
            // A strip of 3 to 6 vertices.
            int count = 3 + static_cast<int>(rng() % 4);
            for (int k = 0; k < count; ++k)
                strip.push_back(V(RandomCoordinate(rng), RandomCoordinate(rng), RandomCoordinate(rng) * 0.05f,
                                  RandomCoordinate(rng) * 0.05f, static_cast<uint32_t>(rng())));
            if (i % 3 == 0) {
                // Near-degenerate: 1/65536 of a pixel tall and about 700 pixels wide.
                float y = std::uniform_real_distribution<float>(0, 48)(rng);
                strip = {V(-300, y, 0, 0, 0xFFFFFFFFu), V(400, y + 1.0f / 65536, 1, 1, 0xFFFFFFFFu),
                         V(20.3f, y + 0.5f / 65536, 0, 1, 0xFFFFFFFFu)};
            }
            DrawArgs args;
            args.format = format;
            // About one draw in three is untextured; the rest split between the opaque and
            // translucent sources.
            args.texture = (rng() % 3 == 0) ? nullptr : ((rng() & 1) ? &sources.opaque : &sources.translucent);
            args.filter = rng() & 1;
            args.vertexColors = rng() & 1;
            args.color = (rng() & 1) ? Kit::Color::White : Kit::Color(200, 100, 50, static_cast<int32_t>(rng() % 256));
            Draw(canvas, strip, args, &clip);
        }
        EXPECT_EQ(canvas.ChangedOutside(before, clip), 0) << format;
        // An empty rectangle makes every changed byte count, so this fails if no filler wrote
        // anything at all.
        EXPECT_GT(canvas.ChangedOutside(before, Kit::Rect(0, 0, 0, 0)), 0) << "nothing drawn in " << format;
    }
}

TEST(GuardBand, RawFixedPointIntoEveryFiller)
{
    // Vertices that the clipper would never produce, handed straight to every filler: overflowing
    // slopes and spans are cut to the clip rectangle.
    std::mt19937 rng(777);
    Sources sources;
    Kit::RasterTexture tex{sources.texels.data(), 5, 15};
    Kit::RasterColor color{128, 200, 100, 50};
    const Kit::Rect clip(3, 2, 20, 15);
    // Half the values are in range, offset by a quarter so that some are negative: for 40 << 16
    // that is −10..30 pixels. A quarter are raw random words. The last quarter sit one 16.16 unit
    // below, on or above a whole pixel from 0 to 39.
    auto coordinate = [&](int32_t range) {
        switch (rng() % 4) {
        case 0:
            return static_cast<int32_t>(rng());
        case 1:
            return static_cast<int32_t>(rng() % 40) * 65536 + static_cast<int32_t>(rng() % 3) - 1;
        default:
            return static_cast<int32_t>(rng() % static_cast<uint32_t>(range)) - range / 4;
        }
    };
    // Walks all 128 table entries, each on a fresh zeroed canvas of its format's pixel size.
    for (int index = 0; index < 128; ++index) {
        int32_t format = kFormats[index >> 5];
        Canvas canvas(26, 20, BytesPerPixel(format));
        auto before = canvas.Bytes();
        for (int i = 0; i < 40; ++i) {
            Kit::RasterVertex v[3];
            for (auto& vertex : v) {
                // Every field after x and y gets a full random 32-bit value.
                vertex = {coordinate(40 << 16), coordinate(30 << 16), static_cast<int32_t>(rng()), static_cast<int32_t>(rng()),
                          static_cast<int32_t>(rng()), static_cast<int32_t>(rng()), static_cast<int32_t>(rng()),
                          static_cast<int32_t>(rng())};
            }
            if (i % 4 == 0) {
                // A sliver 1/65536 tall spanning 700 pixels.
                v[0].y = 10 << 16;
                v[1].y = (10 << 16) + 1;
                v[2].y = (10 << 16) + 1;
                v[0].x = -300 << 16;
                v[1].x = 400 << 16;
                v[2].x = 5 << 16;
            }
            // Calls the table entry directly, bypassing the clipper, so the filler itself must
            // keep its writes inside clip.
            Kit::gTriangleRasterizers[index](v, canvas.Bits(), canvas.Pitch(), &tex, &color, &clip);
        }
        ASSERT_EQ(canvas.ChangedOutside(before, clip), 0) << "filler " << index;
    }
}

}  // namespace
