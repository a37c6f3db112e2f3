// The span narrowing of rotated rows, and both rotated-blit pipelines (memory images and surface
// memory) drawing exactly the spans it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/pixel_format.h"
#include "framework/graphics/stretch_clip.h"
#include "framework/graphics/surface_draw.h"

namespace {

using Kit::Color;
using Kit::Rect;
using Kit::RotatedRow;
using Pixels = std::set<std::pair<int64_t, int64_t>>;

TEST(NarrowRotatedRow, KeepsSamplesAndTheirNeighboursInsideTheSource)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double u, v;
        int64_t stepU, stepV;
        bool drawn;
        int64_t first, last;
    };
    // An 8 x 6 source, rows of 20 pixels (0 .. 19).
    const Case cases[] = {
        // Unrotated at a whole position: the first pixel samples u = 0, which the rising u axis
        // leaves out; the last sample keeps its right neighbour inside (u <= 6.5).
        {"unrotated", 0.0, 2.0, 65536, 0, true, 1, 6},
        {"unrotated from the left", -3.0, 2.0, 65536, 0, true, 4, 9},
        {"row above the source", 0.0, -0.25, 65536, 0, false, 0, 0},
        {"row on the last source row", 0.0, 5.0, 65536, 0, false, 0, 0},
        {"u falling", 7.0, 2.0, -65536, 0, true, 1, 6},
        {"u starting left of the source", -0.5, 2.0, -65536, 0, false, 0, 0},
        {"steep: v rising narrows the end", 1.0, 0.0, 6554, 65536, true, 1, 4},
        {"v falling stops at row 0", 1.0, 4.0, 6554, -65536, true, 0, 4},
        {"column held still inside", 3.0, 1.0, 0, 65536, true, 0, 3},
        {"column held still outside", 7.0, 1.0, 0, 65536, false, 0, 0},
        // Far outside the 16.16 range, or not a number: skipped, never converted.
        {"u far right", 1.0e12, 2.0, -65536, 0, false, 0, 0},
        {"u far left", -1.0e12, 2.0, 1, 0, false, 0, 0},
        {"v not a number", 1.0, kNaN, 65536, 0, false, 0, 0},
        {"u infinite", -kInf, 2.0, 65536, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        RotatedRow row;
        const bool drawn = Kit::NarrowRotatedRow(c.u, c.v, c.stepU, c.stepV, 8, 6, 19, row);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        if (!drawn || !c.drawn)
            continue;
        EXPECT_EQ(row.mFirst, c.first) << c.what;
        EXPECT_EQ(row.mLast, c.last) << c.what;
        EXPECT_EQ(row.mU, static_cast<int64_t>(c.u * 65536) + c.first * c.stepU) << c.what;
        EXPECT_EQ(row.mV, static_cast<int64_t>(c.v * 65536) + c.first * c.stepV) << c.what;
        // Every sample of the span and its right and lower neighbours lie inside the source.
        for (int64_t i = row.mFirst; i <= row.mLast; ++i) {
            const int64_t u = row.mU + (i - row.mFirst) * c.stepU;
            const int64_t v = row.mV + (i - row.mFirst) * c.stepV;
            EXPECT_TRUE(u >= 0 && (u >> 16) <= 6 && v >= 0 && (v >> 16) <= 4) << c.what << " pixel " << i;
        }
    }
}

// A rotated blit of an opaque white 8 x 6 source into a 40 x 40 destination.
struct Placement {
    float x, y;
    double angle;
    float centerX, centerY;
};
constexpr int32_t kSize = 40;
const Rect kSource(0, 0, 8, 6);

// The pixels the narrowing says a rotated blit draws: every row of the destination area from its
// first pixel, with the source position of the memory image's blit.
Pixels ExpectedPixels(const Placement& p)
{
    const Kit::DoubleRect area =
        Kit::RotatedArea(p.x, p.y, kSource, Rect(0, 0, kSize, kSize), p.angle, p.centerX, p.centerY);
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    const int64_t x0 = static_cast<int64_t>(area.mX);
    Pixels out;
    for (int64_t n = 0; n < area.mHeight; ++n) {
        const int64_t y = static_cast<int64_t>(area.mY) + n;
        const float dx = static_cast<float>(x0) - p.centerX - p.x;
        const float dy = static_cast<float>(y) - p.centerY - p.y;
        RotatedRow row;
        if (!Kit::NarrowRotatedRow(c * dx - s * dy + p.centerX, p.centerY + s * dx + c * dy,
                                   static_cast<int64_t>(c * 65536), static_cast<int64_t>(s * 65536), kSource.mWidth,
                                   kSource.mHeight, static_cast<int64_t>(area.mWidth - 1), row))
            continue;
        for (int64_t i = row.mFirst; i <= row.mLast; ++i)
            out.insert({x0 + i, y});
    }
    return out;
}

TEST(NarrowRotatedRow, BothRotatedBlitPipelinesDrawExactlyItsSpans)
{
    const Placement placements[] = {
        {12, 14, 0.0, 0, 0},          {12.5f, 14.25f, 0.0, 0, 0},   {16, 16, std::numbers::pi / 2, 4, 3},
        {16, 16, -0.3, 4, 3},         {10, 12, 2.5, 1.5f, 2.5f},     {20, 9, -2.0, 4, 3},
        {15.3f, 17.8f, 3.9, 0, 0},    {14, 14, std::numbers::pi, 4, 3},
    };
    const std::vector<uint32_t> white(static_cast<size_t>(kSource.mWidth) * kSource.mHeight, 0xFFFFFFFFu);
    for (const Placement& p : placements) {
        const Pixels expected = ExpectedPixels(p);
        EXPECT_FALSE(expected.empty());

        Kit::MemoryImage source;
        source.SetBits(white.data(), kSource.mWidth, kSource.mHeight);
        Kit::MemoryImage memory;
        std::vector<uint32_t> clear(kSize * kSize, 0u);
        memory.SetBits(clear.data(), kSize, kSize);
        memory.BltRotated(&source, p.x, p.y, kSource, Rect(0, 0, kSize, kSize), Color::White, Kit::DRAWMODE_NORMAL,
                          p.angle, p.centerX, p.centerY);

        std::vector<uint32_t> surface(kSize * kSize, 0u);
        const Kit::SurfaceDraw::Source texels{white.data(), nullptr, nullptr, kSource.mWidth, kSource.mHeight};
        Kit::SurfaceDraw::Rotation r{p.x, p.y, kSource, p.angle, p.centerX, p.centerY,
                                     Kit::RotatedArea(p.x, p.y, kSource, Rect(0, 0, kSize, kSize), p.angle,
                                                      p.centerX, p.centerY)};
        Kit::SurfaceDraw::BltRotated(
            Kit::SurfaceDraw::Target::FromBuffer(surface.data(), kSize * 4, kSize, kSize, Kit::PixelFormat::Argb8888()),
            texels, r, Color::White, Kit::DRAWMODE_NORMAL);

        Pixels drawnInMemory, drawnOnSurface;
        for (int64_t y = 0; y < kSize; ++y)
            for (int64_t x = 0; x < kSize; ++x) {
                if (memory.GetBits()[y * kSize + x] != 0)
                    drawnInMemory.insert({x, y});
                if (surface[y * kSize + x] != 0)
                    drawnOnSurface.insert({x, y});
            }
        EXPECT_EQ(drawnInMemory, expected) << "angle " << p.angle;
        EXPECT_EQ(drawnOnSurface, expected) << "angle " << p.angle;
    }
}

}  // namespace
