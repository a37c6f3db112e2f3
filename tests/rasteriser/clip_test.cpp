// The front end: strip decomposition, clipping against the clip rectangle, fixed-point conversion,
// fan drawing, the choice of filler and the inputs it drops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace RasterTest;
using Kit::TriangleVertex;

// Fixed-point values are coordinates, texels and colour channels times 65536, so x = 1.5 becomes
// 98304, which is 3 * kFix / 2.
constexpr int32_t kFix = 65536;

// Draws the strip into a static 64 × 64 buffer of 32-bit pixels with a pitch of 64 * 4 bytes. The
// buffer is shared by every call and never checked. The tests read what the recording table saw
// instead. The default clip rectangle (0, 0, 11, 11) gives clip planes from 0 to 10 on both axes.
void Submit(const std::vector<TriangleVertex>& strip, const DrawArgs& args = {}, Kit::Rect clip = Kit::Rect(0, 0, 11, 11))
{
    static uint32_t scratch[64 * 64];
    Kit::RasterizeTriangleStripSource(clip, args.color, strip.data(), static_cast<int32_t>(strip.size()), args.texture,
                                      scratch, 64 * 4, args.format, args.filter, args.vertexColors);
}

// fillerCalls counts the triangles handed to the filler. A clipped polygon of n vertices is drawn
// as a fan of n - 2 triangles, so a quadrilateral makes 2 calls and the seven-sided corner case
// makes 5.
struct ClipCase {
    const char* name;
    std::vector<TriangleVertex> strip;
    size_t fillerCalls;
};

TEST(TriangleClip, PolygonSizesAndFanCalls)
{
    // Clip planes x = 0 .. 10 and y = 0 .. 10 (rectangle 0, 0, 11, 11).
    const ClipCase cases[] = {
        {"inside", {V(1, 1), V(8, 2), V(3, 9)}, 1},
        {"vertices on the planes", {V(0, 0), V(10, 0), V(0, 10)}, 1},
        {"one vertex beyond the right edge", {V(1, 1), V(14, 5), V(1, 9)}, 2},
        {"two vertices beyond the right edge", {V(1, 5), V(14, 1), V(14, 9)}, 1},
        {"across a corner", {V(-4, 6), V(6, -4), V(16, 16)}, 5},
        {"wholly outside", {V(12, 1), V(20, 2), V(15, 9)}, 0},
        {"too few vertices", {V(1, 1), V(8, 2)}, 0},
        {"a strip of four", {V(1, 1), V(8, 1), V(1, 8), V(8, 8)}, 2},
    };
    // A new RecordingTable is made for each case before its strip is submitted, and its calls are
    // read while it still exists.
    for (const auto& c : cases) {
        RecordingTable table;
        Submit(c.strip);
        EXPECT_EQ(RecordingTable::Calls().size(), c.fillerCalls) << c.name;
    }
}

// The triangle (-4, 6), (6, -4), (16, 16) crosses the top-left corner and the right and bottom
// edges. Clipping leaves seven vertices, which are drawn as five fan triangles.
TEST(TriangleClip, CornerClipMakesSevenVerticesAsAFan)
{
    RecordingTable table;
    Submit({V(-4, 6), V(6, -4), V(16, 16)});
    const auto& calls = RecordingTable::Calls();
    ASSERT_EQ(calls.size(), 5u);
    // Fan: every call shares the first vertex; consecutive calls share an edge; seven distinct vertices.
    std::vector<std::pair<int32_t, int32_t>> polygon = {{calls[0].vertices[0].x, calls[0].vertices[0].y}};
    // The first call gives all three of its vertices. Each later call gives only its third,
    // because its second must equal the previous call's third. That makes 3 + 4 = 7 points.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].vertices[0].x, calls[0].vertices[0].x);
        EXPECT_EQ(calls[i].vertices[0].y, calls[0].vertices[0].y);
        if (i == 0)
            polygon.emplace_back(calls[i].vertices[1].x, calls[i].vertices[1].y);
        else
            EXPECT_EQ(calls[i].vertices[1].x, calls[i - 1].vertices[2].x);
        polygon.emplace_back(calls[i].vertices[2].x, calls[i].vertices[2].y);
    }
    ASSERT_EQ(polygon.size(), 7u);
    // Every clipped vertex must lie on or inside the planes, that is from 0 to 655360 in fixed
    // point.
    for (auto [x, y] : polygon) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 10 * kFix);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 10 * kFix);
    }
}

// A strip of four gives two triangles. The second takes the vertices in the order 1, 3, 2, so
// calls[1].vertices[0] is the vertex at y = 1.25, which becomes 81920 = 5 * kFix / 4.
TEST(TriangleClip, StripOrderAndConversion)
{
    RecordingTable table;
    // The pixel pointer only has to be non-null: a texture with a null pointer drops the draw (see
    // DroppedInput). Width 8 and height 4 scale u and v.
    Kit::RasterSource texture{reinterpret_cast<const uint32_t*>(&table), 8, 4, false};
    // The textured filler is never run here; only the recorder sees the vertices.
    DrawArgs args;
    args.texture = &texture;
    Submit({V(1.5f, 1, 0.25f, 0.5f), V(8, 1.25f, 1, 0), V(1, 8, 0, 1), V(8, 8, 1, 1)}, args);
    const auto& calls = RecordingTable::Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Triangles (0, 1, 2) and (1, 3, 2).
    EXPECT_EQ(calls[0].vertices[0].x, 3 * kFix / 2);
    EXPECT_EQ(calls[0].vertices[1].y, 5 * kFix / 4);
    EXPECT_EQ(calls[0].vertices[2].y, 8 * kFix);
    EXPECT_EQ(calls[1].vertices[0].y, 5 * kFix / 4);
    EXPECT_EQ(calls[1].vertices[1].x, 8 * kFix);
    EXPECT_EQ(calls[1].vertices[1].y, 8 * kFix);
    EXPECT_EQ(calls[1].vertices[2].x, 1 * kFix);
    // u and v in texels × 65536: 0.25 × 8 texels, 0.5 × 4 texels.
    EXPECT_EQ(calls[0].vertices[0].u, 2 * kFix);
    EXPECT_EQ(calls[0].vertices[0].v, 2 * kFix);
    // Index 16 is the same one FillerSelection expects for an opaque, unfiltered texture without
    // vertex colours.
    EXPECT_EQ(calls[0].index, 16);
}

// Three cases: a colour cut at t = 0.5, a colour cut where rounding and truncation differ, and
// vertex colours left off.
TEST(TriangleClip, ClippedColoursAreTruncatedAndIgnoredWhenOff)
{
    {
        // Alpha goes from 255 to 0, so at t = 0.5 it is 127.5 and truncates to 127. Red and blue
        // are the same at both ends, so they stay 0x20 and 0x60.
        RecordingTable table;
        DrawArgs args;
        args.vertexColors = true;
        // The left plane x = 0 cuts the edges from alpha 255 (x = -10) toward alpha 0 (x = 10) at t = 0.5.
        Submit({V(-10, 2, 0, 0, 0xFF204060u), V(10, 2, 0, 0, 0x00204060u), V(10, 8, 0, 0, 0x00204060u)}, args);
        const auto& calls = RecordingTable::Calls();
        ASSERT_FALSE(calls.empty());
        bool found = false;
        for (const auto& call : calls)
            for (const auto& v : call.vertices)
                if (v.x == 0) {
                    found = true;
                    EXPECT_EQ(v.a, 127 * kFix);
                    EXPECT_EQ(v.r, 0x20 * kFix);
                    EXPECT_EQ(v.b, 0x60 * kFix);
                }
        EXPECT_TRUE(found);
    }
    {
        RecordingTable table;
        DrawArgs args;
        args.vertexColors = true;
        // Cut at t = 0.7f (0.69999998...) from red 0 toward red 10: 6.9999998 truncates to 6,
        // though the product rounded to single precision would be 7.
        Submit({V(-7, 2, 0, 0, 0xFF000000u), V(3, 2, 0, 0, 0xFF0A0000u), V(3, 8, 0, 0, 0xFF0A0000u)}, args);
        int found = 0;
        for (const auto& call : RecordingTable::Calls())
            for (const auto& v : call.vertices)
                if (v.x == 0) {
                    ++found;
                    EXPECT_EQ(v.r, 6 * kFix);
                }
        EXPECT_GT(found, 0);
    }
    {
        // With vertexColors off, the vertex colours are not passed on. Every channel is zero, and
        // the index is 0, the same as the plain untextured case.
        RecordingTable table;
        Submit({V(1, 1, 0, 0, 0xFF204060u), V(8, 1, 0, 0, 0xFF204060u), V(1, 8, 0, 0, 0xFF204060u)});
        ASSERT_EQ(RecordingTable::Calls().size(), 1u);
        EXPECT_EQ(RecordingTable::Calls()[0].index, 0);
        for (const auto& v : RecordingTable::Calls()[0].vertices)
            EXPECT_EQ(v.a | v.r | v.g | v.b, 0);
    }
}

// The five fields from color to vertexColors build the DrawArgs in that order. textured chooses
// whether the 1 × 1 texture is passed, and index is the filler the draw must reach.
struct SelectionCase {
    const char* name;
    Kit::Color color;
    bool textured;
    bool translucent;
    int32_t format;
    bool filter;
    bool vertexColors;
    int index;
};

TEST(TriangleClip, FillerSelection)
{
    const Kit::Color white = Kit::Color::White;
    // The labels give the cases. With no texture, setting filter and vertexColors still changes
    // the index from 0 to 5. An alpha of 254 is enough to leave the white fast path.
    const SelectionCase cases[] = {
        {"untextured", white, false, false, 0x8888, false, false, 0},
        {"untextured, filter bit still set", white, false, false, 0x8888, true, true, 5},
        {"almost white modulates", Kit::Color(255, 255, 255, 254), false, false, 0x888, false, true, 32 + 6},
        {"opaque copy", white, true, false, 0x8888, false, false, 16},
        {"opaque copy into 888", white, true, false, 0x888, false, false, 48},
        {"filtered opaque texture takes texel alpha", white, true, false, 0x565, true, false, 64 + 25},
        {"filtered, modulated, vertex colours", Kit::Color(1, 2, 3, 4), true, false, 0x555, true, true, 96 + 31},
        {"translucent texture", white, true, true, 0x8888, false, false, 24},
        {"translucent, modulated", Kit::Color(255, 0, 255, 255), true, true, 0x888, false, false, 32 + 26},
        {"unknown format code uses ARGB", white, true, true, 0x1234, false, true, 28},
    };
    static const uint32_t texel = 0xFFFFFFFFu;
    for (const auto& c : cases) {
        // The single texel is all ones. Only the translucent flag changes between cases.
        Kit::RasterSource texture{&texel, 1, 1, c.translucent};
        RecordingTable table;
        Submit({V(1, 1), V(8, 1), V(1, 8)},
               DrawArgs{c.color, c.textured ? &texture : nullptr, c.format, c.filter, c.vertexColors});
        ASSERT_EQ(RecordingTable::Calls().size(), 1u) << c.name;
        EXPECT_EQ(RecordingTable::Calls()[0].index, c.index) << c.name;
    }
}

// A strip of five vertices makes three triangles. A NaN in vertex 0 drops only (0, 1, 2), which
// leaves (1, 3, 2) and (2, 3, 4), so 2 calls. An infinite coordinate drops its triangle. A NaN u
// matters only when a texture is sampled. A texture with null pixels drops the whole draw.
TEST(TriangleClip, DroppedInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    static const uint32_t texel = 0xFFFFFFFFu;
    Kit::RasterSource texture{&texel, 1, 1, false};
    Kit::RasterSource noPixels{nullptr, 4, 4, false};
    DrawArgs textured;
    textured.texture = &texture;
    DrawArgs missing;
    missing.texture = &noPixels;
    struct Case {
        const char* name;
        std::vector<TriangleVertex> strip;
        DrawArgs args;
        size_t calls;
    } cases[] = {
        {"NaN x drops only the triangle using it", {V(nan, 1), V(8, 1), V(1, 8), V(8, 8), V(9, 9)}, DrawArgs{}, 2},
        {"infinite y", {V(1, inf), V(8, 1), V(1, 8)}, DrawArgs{}, 0},
        {"negative infinite x", {V(-inf, 1), V(8, 1), V(1, 8)}, DrawArgs{}, 0},
        {"NaN u with a texture", {V(1, 1, nan), V(8, 1), V(1, 8)}, textured, 0},
        {"NaN u without a texture is unused", {V(1, 1, nan), V(8, 1), V(1, 8)}, DrawArgs{}, 1},
        {"texture without pixels", {V(1, 1), V(8, 1), V(1, 8)}, missing, 0},
    };
    for (const auto& c : cases) {
        RecordingTable table;
        Submit(c.strip, c.args);
        EXPECT_EQ(RecordingTable::Calls().size(), c.calls) << c.name;
    }
}

// The quad reaches far past the clip, and white vertex colours make every filled pixel non-zero.
// The clip (3, 2, 10, 8) covers columns 3 to 12 and rows 2 to 9, but only columns 3 to 11 and rows
// 2 to 8, the rectangle (3, 2, 9, 7), may change.
TEST(TriangleClip, LastColumnAndRowOfTheClipStayUntouched)
{
    for (int32_t format : {0x8888, 0x888, 0x565, 0x555}) {
        Canvas canvas(20, 16, BytesPerPixel(format));
        auto before = canvas.Bytes();
        const Kit::Rect clip(3, 2, 10, 8);
        DrawArgs args;
        args.format = format;
        args.vertexColors = true;
        Draw(canvas, Quad(-50, -40, 70, 60, 0xFFFFFFFFu), args, &clip);
        // Filled: columns 3..11 and rows 2..8; the clip's last column 12 and row 9 stay as they were.
        EXPECT_EQ(canvas.ChangedOutside(before, Kit::Rect(3, 2, 9, 7)), 0) << format;
        for (int32_t y = 2; y < 9; ++y)
            for (int32_t x = 3; x < 12; ++x)
                ASSERT_NE(canvas.Get(x, y), 0u) << format << " " << x << "," << y;
    }
}

}  // namespace
