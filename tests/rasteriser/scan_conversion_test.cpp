// Which pixels a triangle covers and what values reach them: the fill rule, spans, sub-pixel
// presteps, shared edges and interpolation from the long edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace RasterTest;
using Kit::TriangleVertex;

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Draws untextured opaque white triangles into a cleared 0x888 canvas and returns the covered
// pixels as rows of '#' and '.'. The clip is one pixel wider and taller than what is returned,
// since the last column and row of a clip rectangle are never filled.
std::vector<std::string> Coverage(const std::vector<TriangleVertex>& strip, int32_t w = 8, int32_t h = 6)
{
    Canvas canvas(w + 1, h + 1, 4);
    std::vector<TriangleVertex> s = strip;
    for (auto& v : s)
        v.color = kOpaqueWhite;
    Draw(canvas, s, DrawArgs{Kit::Color::White, nullptr, Kit::RASTER_FORMAT_RGB888, false, true});
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x)
            row += canvas.Get(x, y) == 0 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

struct CoverageCase {
    const char* name;
    std::vector<TriangleVertex> strip;
    std::vector<std::string> expected;
};

TEST(ScanConversion, CoverageFollowsTheFillRule)
{
    const CoverageCase cases[] = {
        {"ten pixels", {V(0, 0), V(4, 0), V(0, 4)}, {"####....", "###.....", "##......", "#.......", "........", "........"}},
        {"six pixels at half offsets",
         {V(0.5f, 0.5f), V(4.5f, 0.5f), V(0.5f, 4.5f)},
         {"........", ".###....", ".##.....", ".#......", "........", "........"}},
        {"between two rows", {V(0, 2.25f), V(6, 2.25f), V(0, 2.75f)}, {"........", "........", "........", "........", "........", "........"}},
        {"rows 2 and 3", {V(0, 2), V(6, 2), V(0, 4), V(6, 4)}, {"........", "........", "######..", "######..", "........", "........"}},
        {"span 5.0 to 9.0", {V(5, 0), V(9, 0), V(5, 1), V(9, 1)}, {".....####.", ".........."}},
        {"span 5.5 to 9.5", {V(5.5f, 0), V(9.5f, 0), V(5.5f, 1), V(9.5f, 1)}, {"......####", ".........."}},
        {"middle on the long edge", {V(0, 0), V(2, 2), V(4, 4)}, {"........", "........", "........", "........", "........", "........"}},
        {"flat bottom", {V(2, 0), V(0, 3), V(4, 3)}, {"........", "..#.....", ".###....", "........", "........", "........"}},
    };
    for (const auto& c : cases) {
        int32_t w = static_cast<int32_t>(c.expected[0].size());
        int32_t h = static_cast<int32_t>(c.expected.size());
        EXPECT_EQ(Coverage(c.strip, w, h), c.expected) << c.name;
    }
}

// Draws the triangle with vertex red channels and returns the red byte of each pixel (-1 where
// nothing was drawn).
std::vector<std::vector<int>> RedValues(const std::vector<TriangleVertex>& strip, int32_t w, int32_t h)
{
    Canvas canvas(w + 1, h + 1, 4);
    Draw(canvas, strip, DrawArgs{Kit::Color::White, nullptr, Kit::RASTER_FORMAT_RGB888, false, true});
    std::vector<std::vector<int>> out(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w), -1));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (canvas.Get(x, y) != 0)
                out[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<int>((canvas.Get(x, y) >> 16) & 0xFF);
    return out;
}

TEST(ScanConversion, InterpolantsStepFromTheLongEdge)
{
    // Long edge on the left: 0, 63.75, 127.5, 191.25 along row 0, repeating from column 0 below.
    auto left = RedValues({V(0, 0, 0, 0, 0xFF000000u), V(4, 0, 0, 0, 0xFFFF0000u), V(0, 4, 0, 0, 0xFF000000u)}, 4, 4);
    std::vector<std::vector<int>> expectLeft = {{0, 63, 127, 191}, {0, 63, 127, -1}, {0, 63, -1, -1}, {0, -1, -1, -1}};
    EXPECT_EQ(left, expectLeft);

    // Long edge on the right (x = 4): values carried leftward from it, 63.75 per column.
    auto right = RedValues({V(4, 0, 0, 0, 0xFF000000u), V(0, 0, 0, 0, 0xFFFF0000u), V(4, 4, 0, 0, 0xFF000000u)}, 4, 4);
    std::vector<std::vector<int>> expectRight = {{255, 191, 127, 63}, {-1, 191, 127, 63}, {-1, -1, 127, 63}, {-1, -1, -1, 63}};
    EXPECT_EQ(right, expectRight);
}

TEST(ScanConversion, SharedEdgesAreFilledExactlyOnce)
{
    // A fan of translucent triangles around an off-grid centre: every pixel is blended once or
    // not at all, and every pixel well inside the polygon is blended.
    const float cx = 10.3f, cy = 9.7f;
    std::vector<std::pair<float, float>> ring;
    for (int i = 0; i < 9; ++i) {
        double angle = i * 2 * M_PI / 9 + 0.1;
        ring.emplace_back(static_cast<float>(cx + 8.6 * std::cos(angle)), static_cast<float>(cy + 7.9 * std::sin(angle)));
    }
    Canvas canvas(24, 24, 4);
    canvas.Fill(0xFF000000u);
    for (size_t i = 0; i < ring.size(); ++i) {
        auto [ax, ay] = ring[i];
        auto [bx, by] = ring[(i + 1) % ring.size()];
        std::vector<TriangleVertex> tri = {V(cx, cy, 0, 0, 0x80FFFFFFu), V(ax, ay, 0, 0, 0x80FFFFFFu), V(bx, by, 0, 0, 0x80FFFFFFu)};
        Draw(canvas, tri, DrawArgs{Kit::Color::White, nullptr, Kit::RASTER_FORMAT_RGB888, false, true});
    }
    const uint32_t once = 0xFF7F7F7Fu;  // white at coverage 128 over black
    int inside = 0;
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            uint32_t p = canvas.Get(x, y);
            ASSERT_TRUE(p == once || p == 0xFF000000u) << x << "," << y << " " << std::hex << p;
            // Distance of (x, y) inside every edge of the polygon.
            double minDist = 1e9;
            for (size_t i = 0; i < ring.size(); ++i) {
                auto [ax, ay] = ring[i];
                auto [bx, by] = ring[(i + 1) % ring.size()];
                double ex = bx - ax, ey = by - ay;
                double cross = (ex * (y - ay) - ey * (x - ax)) / std::hypot(ex, ey);
                minDist = std::min(minDist, cross);
            }
            if (minDist > 0.01) {
                EXPECT_EQ(p, once) << x << "," << y;
                ++inside;
            } else if (minDist < -0.01) {
                EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 150);

    // The two triangles of a quad strip: the diagonal is shared, the quad has no gap.
    std::vector<std::string> quad = Coverage({V(0.3f, 0.6f), V(6.7f, 0.6f), V(0.3f, 4.2f), V(6.7f, 4.2f)});
    EXPECT_EQ(quad, (std::vector<std::string>{"........", ".######.", ".######.", ".######.", ".######.", "........"}));
}

}  // namespace

namespace {

TEST(ScanConversion, OddSixteenBitPitchActsAsTheEvenOneBelow)
{
    // Rows 17 bytes apart address 8 pixels per row, as 16 bytes do.
    std::vector<uint8_t> odd(17 * 8 + 32, 0);
    std::vector<uint8_t> even(17 * 8 + 32, 0);
    const Kit::Rect clip(0, 0, 8, 8);
    const std::vector<TriangleVertex> quad = Quad(0.5f, 0.5f, 6.5f, 6.5f, 0xFFFFFFFFu);
    Kit::RasterizeTriangleStripSource(clip, Kit::Color::White, quad.data(), 4, nullptr, odd.data(), 17, 0x565, false, true);
    Kit::RasterizeTriangleStripSource(clip, Kit::Color::White, quad.data(), 4, nullptr, even.data(), 16, 0x565, false, true);
    EXPECT_EQ(odd, even);
    EXPECT_EQ(even[16 * 1 + 2], 0xFF);  // row 1, pixel 1
}

}  // namespace
