// Shading of covered pixels through whole draws: texel alpha thresholds, modulation by the
// constant colour and the vertex colours, untextured alpha thresholds, and filtered sampling.
#include <gtest/gtest.h>

#include <vector>

#include "raster_fixture.h"

namespace {

using namespace RasterTest;

struct ShadeCase {
    const char* name;
    uint32_t texel;        // one-texel texture; 0 = untextured
    bool translucent;
    Kit::Color color;
    uint32_t vertexColor;  // 0 = vertex colours off
    int32_t format;
    uint32_t dest;
    uint32_t expected;
    float u = 0;           // texture coordinate of every vertex
};

// Draws a quad covering only pixel (1, 1) and returns that pixel.
uint32_t ShadeOnePixel(const ShadeCase& c)
{
    Canvas canvas(3, 3, BytesPerPixel(c.format));
    canvas.Fill(c.dest);
    auto quad = Quad(1, 1, 2, 2, c.vertexColor);
    for (auto& v : quad) {
        v.u = c.u;
        v.v = 0;
    }
    Kit::RasterSource texture{&c.texel, 1, 1, c.translucent};
    Draw(canvas, quad, DrawArgs{c.color, c.texel ? &texture : nullptr, c.format, false, c.vertexColor != 0});
    EXPECT_EQ(canvas.CountNot(c.dest), canvas.Get(1, 1) != c.dest ? 1 : 0) << c.name;
    return canvas.Get(1, 1);
}

TEST(Shading, TexturedAndUntexturedThresholds)
{
    const Kit::Color white = Kit::Color::White;
    const uint32_t d = 0xFF102030u;
    const ShadeCase cases[] = {
        {"texel alpha 8 is skipped", 0x08FFFFFFu, true, white, 0, 0x888, d, d},
        {"texel alpha 9 blends with 9", 0x09FFFFFFu, true, white, 0, 0x888, d, 0xFF172636u},
        {"texel alpha 239 blends", 0xEFFFFFFFu, true, white, 0, 0x888, d, 0xFFEFF0F1u},
        {"texel alpha 240 is opaque, unscaled", 0xF0123456u, true, white, 0, 0x888, d, 0xFF123456u},
        {"texel alpha 200 with K.a 10 still blends with 7", 0xC8FFFFFFu, true, Kit::Color(255, 255, 255, 10), 0, 0x888, d, 0xFF152534u},
        {"opaque texture, K.a 241 is opaque", 0xFF808080u, false, Kit::Color(255, 255, 255, 241), 0, 0x888, d, 0xFF7F7F7Fu},
        {"opaque texture, K.a 240 blends with 239", 0xFFFFFFFFu, false, Kit::Color(255, 255, 255, 240), 0, 0x888, d, 0xFFEFF0F1u - 0x00010101u},
        {"opaque texture, K.a 0 blends with 0", 0xFFFFFFFFu, false, Kit::Color(255, 255, 255, 0), 0, 0x888, d, 0xFF0F1F2Fu},
        {"K channel 255 turns 255 into 254", 0xFFFFFFFFu, false, Kit::Color(255, 0, 255, 255), 0, 0x888, d, 0xFFFE00FEu},
        {"vertex alpha 255 makes 254, opaque", 0xFF808080u, false, white, 0xFFFFFFFFu, 0x888, d, 0xFF7F7F7Fu},
        {"vertex colours modulate", 0xFFFFFFFFu, false, white, 0xFF804020u, 0x888, d, 0xFF7F3F1Fu},
        {"vertex colours and constant colour", 0xFFFFFFFFu, false, Kit::Color(128, 255, 255, 255), 0xFFFF4020u, 0x888, d, 0xFF7E3E1Eu},
        {"negative u with texel alpha is skipped", 0xFFFFFFFFu, true, white, 0, 0x888, d, d, -0.5f},
        {"negative u without texel alpha is black", 0xFFFFFFFFu, false, white, 0, 0x888, d, 0xFF000000u, -0.5f},
        {"ARGB copy keeps nothing of the destination", 0xFF123456u, false, white, 0, 0x8888, 0x00ABCDEFu, 0xFF123456u},
        {"ARGB texel alpha 128 over transparent", 0x80FFFFFFu, true, white, 0, 0x8888, 0x00000000u, 0x7FFEFEFEu},
        {"untextured alpha 240 blends in 565", 0, false, white, 0xF0FFFFFFu, 0x565, 0xFFFF, (29u << 11) | (60u << 5) | 29u},
        {"untextured alpha 241 is opaque in 565", 0, false, white, 0xF1FFFFFFu, 0x565, 0x0000, 0xFFFF},
        {"untextured alpha 8 is skipped", 0, false, white, 0x08FFFFFFu, 0x565, 0x1234, 0x1234},
        {"untextured alpha 9 blends with 9", 0, false, white, 0x09FFFFFFu, 0x888, 0xFF000000u, 0xFF080808u},
        {"untextured, K.a 8 over alpha 255 is skipped", 0, false, Kit::Color(255, 255, 255, 8), 0xFFFFFFFFu, 0x888, d, d},
        {"untextured, K.a 9 over alpha 255 blends with 8", 0, false, Kit::Color(255, 255, 255, 9), 0xFFFFFFFFu, 0x888, 0xFF000000u, 0xFF070707u},
        {"555 keeps bit 15 of a skipped pixel", 0x05FFFFFFu, true, white, 0, 0x555, 0x8001, 0x8001},
        {"555 clears bit 15 on a write", 0xFFFFFFFFu, true, white, 0, 0x555, 0x8001, 0x7FFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShadeOnePixel(c), c.expected) << c.name << std::hex << " got " << ShadeOnePixel(c);
}

TEST(Shading, FilteredQuadOnTexelCentres)
{
    // A filtered quad placed so that pixel (c, r) samples the centre of texel (c, r), as the matrix
    // blit places it: interior texels come out alone, scaled by 65534/65536 (255 gives 253); the
    // first row fades out through its coverage and is skipped.
    std::vector<uint32_t> texels(16, 0xFFFFFFFFu);
    texels[5] = 0xFF804020u;
    Kit::RasterSource texture{texels.data(), 4, 4, false};
    for (int32_t format : {0x8888, 0x888}) {
        Canvas canvas(5, 5, 4);
        canvas.Fill(0xFF000000u);
        Draw(canvas, Quad(-0.5f, -0.5f, 3.5f, 3.5f), DrawArgs{Kit::Color::White, &texture, format, true, false});
        EXPECT_EQ(canvas.Get(2, 2), 0xFFFDFDFDu);
        EXPECT_EQ(canvas.Get(1, 1), 0xFF7F3F1Fu);  // (0x80, 0x40, 0x20) × 254 >> 8
        EXPECT_EQ(canvas.Get(2, 0), 0xFF000000u);
    }
}

TEST(Shading, ModulatedVertexColoursAreAppliedOncePerFanTriangle)
{
    // A triangle clipped into a polygon of several fan triangles, with one vertex colour for all
    // vertices: every pixel gets the same once-modulated colour.
    Canvas canvas(20, 20, 4);
    std::vector<Kit::TriangleVertex> tri = {V(-5, 8, 0, 0, 0xFFC86432u), V(8, -6, 0, 0, 0xFFC86432u), V(30, 30, 0, 0, 0xFFC86432u)};
    Draw(canvas, tri, DrawArgs{Kit::Color(128, 255, 64, 255), nullptr, 0x888, false, true});
    // (200 × 128) >> 8, 100, (50 × 64) >> 8 on the 16.16 values.
    const uint32_t expected = 0xFF000000u | (100u << 16) | (99u << 8) | 12u;
    int drawn = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            if (canvas.Get(x, y) != 0) {
                ++drawn;
                EXPECT_EQ(canvas.Get(x, y), expected) << x << "," << y;
            }
    EXPECT_GT(drawn, 150);
}

}  // namespace
