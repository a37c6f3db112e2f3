// Fills, lines and blits on pixel buffers: pixel-exact fixtures, and the fast blit paths against a
// per-pixel reference over random sizes, clips, colours and source kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/graphics/palette.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/run_length.h"
#include "framework/rasteriser/simd.h"
#include "framework/graphics/software_draw.h"
#include "platform/surface_test_hooks.h"

#include <filesystem>
#include <string>

namespace {

using namespace Kit::PixelOps;
using Kit::Color;
using Kit::Rect;
namespace SoftDraw = Kit::SoftDraw;

struct SatTable {
    uint8_t t[kSaturatingAddSize];
    SatTable() { FillSaturatingAddTable(t); }
};
const SatTable gSat;

// A small pixel buffer with a target view on it.
struct Canvas {
    int32_t w, h;
    std::vector<uint32_t> px;
    Canvas(int32_t width, int32_t height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    SoftDraw::Target T() { return {px.data(), w, h}; }
    uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
};

std::vector<uint8_t> RunLengthsOf(const std::vector<uint32_t>& px, int32_t w, int32_t h)
{
    std::vector<uint8_t> classes(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        classes[i] = Kit::AlphaClass(px[i]);
    Kit::BuildRunLengths(classes.data(), w, h, classes.data());
    return classes;
}

TEST(SoftDrawFill, PixelExactCases)
{
    struct Case {
        const char* name;
        uint32_t before;
        Color color;
        uint32_t after;
    } cases[] = {
        {"opaque stores the colour", 0x12345678, Color(10, 20, 30, 255), 0xFF0A141Eu},
        {"alpha 128 over alpha 0", 0x00000000, Color(10, 20, 30, 128), 0x8009131Du},
        {"alpha 0 changes nothing", 0x12345678, Color(10, 20, 30, 0), 0x12345678u},
        {"negative channels clamp to 0", 0x12345678, Color(-5, 300, 30, 255), 0xFF00FF1Eu},
    };
    for (const Case& c : cases) {
        Canvas cv(4, 3, c.before);
        SoftDraw::FillRect(cv.T(), Rect(1, 1, 2, 1), c.color);
        EXPECT_EQ(cv.At(1, 1), c.after) << c.name;
        EXPECT_EQ(cv.At(2, 1), c.after) << c.name;
        EXPECT_EQ(cv.At(0, 1), c.before) << c.name;
        EXPECT_EQ(cv.At(1, 0), c.before) << c.name;
        EXPECT_EQ(cv.At(3, 2), c.before) << c.name;
    }
    Canvas cv(3, 3, 0xFFFFFFFF);
    SoftDraw::ClearRect(cv.T(), Rect(0, 1, 3, 1));
    EXPECT_EQ(cv.At(1, 1), 0u);
    EXPECT_EQ(cv.At(1, 0), 0xFFFFFFFFu);
    SoftDraw::FillRect(cv.T(), Rect(0, 0, 0, 3), Color::White);  // empty: nothing
    EXPECT_EQ(cv.At(0, 1), 0u);
}

// The set of pixels a line changed, as "x,y" pairs in row order.
std::vector<std::pair<int, int>> Changed(const Canvas& cv, uint32_t background)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            if (cv.At(x, y) != background)
                out.emplace_back(x, y);
    return out;
}

TEST(SoftDrawLine, Cases)
{
    using Pixels = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int32_t mode;
        Pixels pixels;
    } cases[] = {
        {"(0,0)-(4,2)", 0, 0, 4, 2, Kit::DRAWMODE_NORMAL, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"reversed", 4, 2, 0, 0, Kit::DRAWMODE_NORMAL, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"additive (0,0)-(4,2)", 0, 0, 4, 2, Kit::DRAWMODE_ADDITIVE, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"y-major", 0, 0, 1, 3, Kit::DRAWMODE_NORMAL, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"diagonal", 0, 0, 3, 3, Kit::DRAWMODE_NORMAL, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"horizontal is a fill", 3.7, 1, 1.2, 1, Kit::DRAWMODE_NORMAL, {{1, 1}, {2, 1}, {3, 1}}},
        {"vertical is a fill", 2, 0.5, 2, 2.9, Kit::DRAWMODE_NORMAL, {{2, 0}, {2, 1}, {2, 2}}},
        {"other draw mode draws nothing", 0, 0, 4, 2, 7, {}},
        {"NaN draws nothing", 0, 0, 4, std::numeric_limits<double>::quiet_NaN(), Kit::DRAWMODE_NORMAL, {}},
    };
    for (const Case& c : cases) {
        Canvas cv(6, 5, 0xFF000000);
        SoftDraw::DrawLine(cv.T(), c.x1, c.y1, c.x2, c.y2, Color(100, 0, 0, 255), c.mode, gSat.t);
        EXPECT_EQ(Changed(cv, 0xFF000000), c.pixels) << c.name;
    }
}

TEST(SoftDrawLine, PixelValues)
{
    // An opaque white diagonal stores 254 per channel; horizontal lines (fills) store 255.
    Canvas cv(4, 4, 0);
    SoftDraw::DrawLine(cv.T(), 0, 0, 3, 3, Color::White, Kit::DRAWMODE_NORMAL, gSat.t);
    EXPECT_EQ(cv.At(2, 2), 0xFFFEFEFEu);
    SoftDraw::DrawLine(cv.T(), 0, 3, 3, 3, Color::White, Kit::DRAWMODE_NORMAL, gSat.t);
    EXPECT_EQ(cv.At(1, 3), 0xFFFFFFFFu);
    // Additive (100, 0, 0) over red 200 saturates and makes the pixel opaque.
    Canvas add(4, 4, 0x10C80000);
    SoftDraw::DrawLine(add.T(), 0, 0, 3, 2, Color(100, 0, 0, 255), Kit::DRAWMODE_ADDITIVE, gSat.t);
    EXPECT_EQ(add.At(0, 0), 0xFFFF0000u);
    // The normal line starts its error with the start point's fraction: from y 0.9 it steps at once.
    Canvas frac(6, 4, 0);
    SoftDraw::DrawLine(frac.T(), 0, 0.9, 4, 2.9, Color::White, Kit::DRAWMODE_NORMAL, gSat.t);
    EXPECT_EQ(Changed(frac, 0), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST(SoftDrawLine, AntiAliased)
{
    // White on opaque black: F1 at weight k over black gives (255 * k) >> 8.
    Canvas cv(5, 3, 0xFF000000);
    SoftDraw::DrawLineAA(cv.T(), 0, 0, 4, 2, Color::White, Kit::DRAWMODE_NORMAL);
    const uint32_t want[3][5] = {
        {0xFFFEFEFE, 0xFF7E7E7E, 0xFF000000, 0xFF000000, 0xFF000000},
        {0xFF000000, 0xFF7F7F7F, 0xFFFEFEFE, 0xFF7E7E7E, 0xFF000000},
        {0xFF000000, 0xFF000000, 0xFF000000, 0xFF7F7F7F, 0xFF7E7E7E},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(cv.At(x, y), want[y][x]) << x << "," << y;

    // The additive draw mode draws no anti-aliased diagonal.
    Canvas add(5, 3, 0xFF000000);
    SoftDraw::DrawLineAA(add.T(), 0, 0, 4, 2, Color::White, Kit::DRAWMODE_ADDITIVE);
    EXPECT_TRUE(Changed(add, 0xFF000000).empty());

    // A y-major line touches each row once plus its neighbour, never outside the buffer.
    Canvas tall(2, 6, 0xFF000000);
    SoftDraw::DrawLineAA(tall.T(), 1.5, 0, 0.2, 5.9, Color(0, 255, 0, 200), Kit::DRAWMODE_NORMAL);
    EXPECT_NE(tall.At(1, 0), 0xFF000000u);
    EXPECT_NE(tall.At(0, 5), 0xFF000000u);
}

TEST(SoftDrawFill, CoverageSpans)
{
    Canvas cv(4, 2, 0xFF000000);
    // Coverage map of 4 x 2 bytes at (0, 0); byte 0 weighs (255 * 1) >> 8 = 0: that pixel stays.
    const uint8_t coverage[8] = {255, 0, 127, 255, 0, 0, 0, 0};
    Kit::Span spans[1] = {{0, 0, 4}};
    SoftDraw::FillScanLinesWithCoverage(cv.T(), spans, 1, Color(200, 100, 0, 255), coverage, 0, 0, 4);
    EXPECT_EQ(cv.At(0, 0), BlendF1(0xFF000000, 200, 100, 0, 255));
    EXPECT_EQ(cv.At(1, 0), 0xFF000000u);
    EXPECT_EQ(cv.At(2, 0), BlendF1(0xFF000000, 200, 100, 0, 127));
    EXPECT_EQ(cv.At(3, 0), BlendF1(0xFF000000, 200, 100, 0, 255));
    EXPECT_EQ(cv.At(0, 1), 0xFF000000u);

    // A map that starts left of and above the spans.
    Canvas off(3, 3, 0xFF000000);
    const uint8_t cov2[4] = {0, 0, 0, 255};  // 2 x 2 at (1, 1): only (2, 2) is covered
    Kit::Span s2[2] = {{1, 1, 2}, {2, 1, 2}};
    SoftDraw::FillScanLinesWithCoverage(off.T(), s2, 2, Color(0, 0, 255, 128), cov2, 1, 1, 2);
    EXPECT_EQ(Changed(off, 0xFF000000), (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST(SoftDrawBlit, PixelExactCases)
{
    struct Case {
        const char* name;
        uint32_t dst;
        uint32_t src;
        bool destOpaque;
        Color color;
        int32_t mode;
        bool srcHasAlpha;
        uint32_t want;
    } cases[] = {
        {"F3 onto opaque", 0xFF6432C8, 0x80C8640A, true, Color::White, 0, true, 0xFF964B69u},
        {"opaque run copied", 0xFF6432C8, 0xFFC8640A, true, Color::White, 0, true, 0xFFC8640Au},
        {"transparent run skipped", 0xFF6432C8, 0x00C8640A, true, Color::White, 0, true, 0xFF6432C8u},
        {"F2 onto alpha", 0x806432C8, 0x80C8640A, false, Color::White, 0, true, 0xBFA65349u},
        {"F5 for (255,255,255,128)", 0xFF6432C8, 0xFFC8640A, true, Color(255, 255, 255, 128), 0, false, 0xFF954A68u},
        {"F4 coloured", 0xFF000000, 0xFFC8640A, true, Color(255, 0, 128, 255), 0, false, 0xFFC60004u},
        {"A1 adds a transparent pixel too", 0x80C86432, 0x00808080, false, Color::White, 1, false, 0x80FFE4B2u},
        {"A2 weighs by alpha", 0x80C86432, 0x80808080, false, Color::White, 1, true, 0x80FFA472u},
        {"other draw mode", 0x80C86432, 0x80808080, false, Color::White, 5, true, 0x80C86432u},
    };
    for (const Case& c : cases) {
        Canvas dst(1, 1, c.dst);
        std::vector<uint32_t> src{c.src};
        std::vector<uint8_t> runs = RunLengthsOf(src, 1, 1);
        SoftDraw::Source s;
        s.mBits = src.data();
        s.mWidth = s.mHeight = 1;
        s.mRunLengths = runs.data();
        s.mHasAlpha = c.srcHasAlpha;
        if (c.mode == Kit::DRAWMODE_NORMAL)
            SoftDraw::BltNormal(dst.T(), c.destOpaque, s, 0, 0, Rect(0, 0, 1, 1), c.color);
        else if (c.mode == Kit::DRAWMODE_ADDITIVE)
            SoftDraw::BltAdditive(dst.T(), s, 0, 0, Rect(0, 0, 1, 1), c.color, gSat.t);
        EXPECT_EQ(dst.At(0, 0), c.want) << c.name << std::hex << " got 0x" << dst.At(0, 0);
    }
}

// ---- Random comparison with the per-pixel reference ----
// scripts/test.sh runs these once more with KIT_NO_SIMD=1, so that the scalar paths meet the same
// reference.

TEST(SimdSwitch, FollowsTheBuildAndTheEnvironment)
{
    struct Case {
        const char* value;
        bool allowed;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"0", true}, Case{"1", false}, Case{"yes", false},
                          Case{"00", false}})
        EXPECT_EQ(SimdAllowedBy(c.value), c.allowed) << (c.value ? c.value : "(unset)");
    // The switch this run draws with: the differential tests below compare the kernels it selects.
    EXPECT_EQ(SimdEnabled(), kSimdBuilt && SimdAllowedBy(std::getenv("KIT_NO_SIMD")));
    EXPECT_EQ(SimdPixels(7), SimdEnabled() ? 7 : 0);
    // The AVX2 kernels never run with SIMD off or KIT_NO_AVX2 set.
    if (!SimdEnabled() || !SimdAllowedBy(std::getenv("KIT_NO_AVX2"))) {
        EXPECT_FALSE(Avx2Enabled());
    }
}

// The frame conversion in the platform layer and the drawing kernels take AVX2 by the same switch, whatever
// the environment says; each setting runs in a child process, as the switch is read once per run.
TEST(SimdSwitch, FrameConversionAndKernelsFollowOneSwitch)
{
    EXPECT_EQ(Platform::Row565UsesAvx2(), Avx2Enabled());
    if (std::getenv("KIT_SIMD_SWITCH_CHILD"))
        return;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const char* settings : {"KIT_NO_SIMD=1", "KIT_NO_SIMD=0", "KIT_NO_AVX2=0", "KIT_NO_AVX2=1",
                                 "KIT_NO_SIMD=1 KIT_NO_AVX2=0"}) {
        const std::string command = "env -u KIT_NO_SIMD -u KIT_NO_AVX2 -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " +
                                    std::string(settings) + " KIT_SIMD_SWITCH_CHILD=1 '" + self +
                                    "' --gtest_filter=SimdSwitch.FrameConversionAndKernelsFollowOneSwitch"
                                    " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << settings;
    }
}

struct RefSource {
    int32_t w, h;
    std::vector<uint32_t> px;
    bool hasAlpha;
};

void ReferenceBlt(std::vector<uint32_t>& dst, int32_t dw, bool destOpaque, const RefSource& s, int32_t x, int32_t y,
                  const Rect& r, const Color& color, int32_t mode)
{
    Channels c = ClampColor(color);
    Channels p = Premultiply(c);
    for (int32_t j = 0; j < r.mHeight; ++j) {
        for (int32_t i = 0; i < r.mWidth; ++i) {
            uint32_t sp = s.px[size_t(r.mY + j) * s.w + r.mX + i];
            uint32_t& d = dst[size_t(y + j) * dw + x + i];
            if (mode == Kit::DRAWMODE_ADDITIVE) {
                if (IsWhite(c))
                    d = s.hasAlpha ? AddA2(d, sp, gSat.t) : AddA1(d, sp, gSat.t);
                else
                    d = s.hasAlpha ? AddA4(d, sp, p, gSat.t) : AddA3(d, sp, p, gSat.t);
            } else if (IsWhite(c)) {
                if (destOpaque) {
                    uint8_t k = Kit::AlphaClass(sp);
                    if (k == Kit::RLCLASS_OPAQUE)
                        d = sp;
                    else if (k == Kit::RLCLASS_TRANSLUCENT)
                        d = BlendF3(d, sp);
                } else {
                    d = BlendF2(d, sp);
                }
            } else if (c.r == c.g && c.g == c.b) {
                d = BlendF5(d, sp, c.r, c.a);
            } else {
                d = BlendF4(d, sp, c);
            }
        }
    }
}

uint32_t RandomPixel(std::mt19937& rng, bool fewColours)
{
    std::uniform_int_distribution<uint32_t> any;
    uint32_t v = fewColours ? 0x01010101u * (any(rng) % 7) * 37 : any(rng);
    switch (any(rng) % 4) {
    case 0:
        return v & 0x00FFFFFF;  // transparent
    case 1:
        return v | 0xFF000000;  // opaque
    default:
        return v;
    }
}

Color RandomColor(std::mt19937& rng)
{
    std::uniform_int_distribution<int> ch(0, 255);
    switch (ch(rng) % 5) {
    case 0:
        return Color::White;
    case 1: {
        int g = ch(rng);
        return Color(g, g, g, ch(rng));
    }
    case 2:
        return Color(ch(rng), ch(rng), ch(rng), 255);
    default:
        return Color(ch(rng), ch(rng), ch(rng), ch(rng));
    }
}

TEST(SoftDrawBlit, FastPathsMatchReference)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int iter = 0; iter < 400; ++iter) {
        bool palettised = iter % 3 == 0;
        RefSource src;
        src.w = 1 + int(rng() % 300);
        src.h = 1 + int(rng() % 6);
        src.px.resize(size_t(src.w) * src.h);
        // Runs of equal pixels so that the run-length path sees long and short runs.
        for (size_t i = 0; i < src.px.size();) {
            uint32_t v = RandomPixel(rng, palettised);
            size_t len = 1 + rng() % 40;
            for (size_t k = 0; k < len && i < src.px.size(); ++k)
                src.px[i++] = v;
        }
        src.hasAlpha = coin(rng);
        std::vector<uint8_t> runs = RunLengthsOf(src.px, src.w, src.h);

        // Palettised form of the same pixels.
        std::vector<uint8_t> indices(src.px.size());
        uint32_t table[256];
        if (palettised) {
            ASSERT_TRUE(Kit::BuildPalette(src.px.data(), indices.data(), src.w, src.h, table));
        }

        int32_t dw = 1 + int(rng() % 320), dh = 1 + int(rng() % 8);
        bool destOpaque = coin(rng);
        std::vector<uint32_t> dst(size_t(dw) * dh);
        // Destinations with alpha get stretches of opaque pixels as well (the kernels treat four
        // opaque pixels in a row specially).
        for (size_t i = 0; i < dst.size(); ++i) {
            bool opaqueStretch = destOpaque || (i / 8) % 2 == 0;
            dst[i] = opaqueStretch ? (uint32_t(rng()) | 0xFF000000) : uint32_t(rng());
        }

        // A clipped source rectangle and a destination position where it fits.
        int32_t rw = 1 + int(rng() % std::min(src.w, dw)), rh = 1 + int(rng() % std::min(src.h, dh));
        Rect r(int(rng() % (src.w - rw + 1)), int(rng() % (src.h - rh + 1)), rw, rh);
        int32_t x = int(rng() % (dw - rw + 1)), y = int(rng() % (dh - rh + 1));
        Color color = RandomColor(rng);
        int32_t mode = coin(rng) ? Kit::DRAWMODE_ADDITIVE : Kit::DRAWMODE_NORMAL;

        std::vector<uint32_t> want = dst;
        ReferenceBlt(want, dw, destOpaque, src, x, y, r, color, mode);

        SoftDraw::Source s;
        if (palettised) {
            s.mIndices = indices.data();
            s.mTable = table;
        } else {
            s.mBits = src.px.data();
        }
        s.mWidth = src.w;
        s.mHeight = src.h;
        s.mRunLengths = runs.data();
        s.mHasAlpha = src.hasAlpha;
        SoftDraw::Target t{dst.data(), dw, dh};
        if (mode == Kit::DRAWMODE_ADDITIVE)
            SoftDraw::BltAdditive(t, s, x, y, r, color, gSat.t);
        else
            SoftDraw::BltNormal(t, destOpaque, s, x, y, r, color);

        ASSERT_EQ(dst, want) << "iteration " << iter << " mode " << mode << " palettised " << palettised
                             << " destOpaque " << destOpaque << " colour " << color.mRed << "," << color.mGreen << ","
                             << color.mBlue << "," << color.mAlpha;
    }
}

// Every channel value under every source alpha, through the additive and the normal kernels'
// paths: blocks of one alpha (transparent, opaque and translucent rows of the source) and of mixed
// alphas (its columns), narrow and wide rectangles whose rows end in every remainder, colours that
// take the white, grey, plain and zero-channel forms of the formulas, and destinations that are
// opaque throughout, opaque in stretches between pixels of any alpha, or of any alpha.
TEST(SoftDrawBlit, BlitsWithAlphaMatchTheFormulasOnEveryValue)
{
    constexpr int32_t kSide = 256;
    std::vector<uint32_t> src(size_t(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t v = uint32_t(x);
            src[size_t(y) * kSide + x] = Pack(uint32_t(y), v, (v + 85) & 255, (v + 170) & 255);
        }
    // The same pixels with value and alpha swapped: each row holds every alpha.
    std::vector<uint32_t> swapped(src.size());
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            swapped[size_t(y) * kSide + x] = src[size_t(x) * kSide + y];

    // Source columns x .. x + w - 1 of rows y .. 255.
    struct Area {
        int32_t x, w, y;
    } areas[] = {{0, kSide, 0}, {3, 70, 0},    {5, 64, 240},  {17, 63, 240}, {1, 40, 240},  {250, 6, 240},
                 {8, 1, 240},   {100, 23, 240}, {30, 2, 240}, {41, 3, 240},  {77, 12, 240}, {90, 13, 240}};
    const Color colours[] = {Color::White,           Color(255, 255, 255, 254), Color(128, 128, 128, 200),
                             Color(255, 128, 64, 200), Color(0, 255, 1, 255),     Color(9, 200, 255, 17)};
    const int32_t dw = kSide + 11;  // a destination pitch other than the source's
    // The destinations, pixel i of each: mostly any alpha, some opaque black; opaque throughout;
    // opaque in stretches of eight.
    enum class Dest { kAny, kOpaque, kStretches };
    struct Blend {
        const char* name;
        bool additive;
        Dest dest;
    } blends[] = {{"additive", true, Dest::kAny},
                  {"normal onto any alpha", false, Dest::kAny},
                  {"normal onto opaque", false, Dest::kOpaque},
                  {"normal onto opaque stretches", false, Dest::kStretches}};
    for (const Blend& blend : blends) {
        std::mt19937 rng(9);
        std::vector<uint32_t> background(size_t(dw) * kSide);
        for (size_t i = 0; i < background.size(); ++i) {
            uint32_t& d = background[i];
            switch (blend.dest) {
            case Dest::kAny:
                d = rng() % 4 == 0 ? 0xFF000000u : uint32_t(rng());
                break;
            case Dest::kOpaque:
                d = uint32_t(rng()) | 0xFF000000u;
                break;
            case Dest::kStretches:
                d = (i / 8) % 2 == 0 ? (uint32_t(rng()) | 0xFF000000u) : uint32_t(rng());
                break;
            }
        }
        for (const std::vector<uint32_t>* pixels : {&src, &swapped}) {
            SoftDraw::Source s;
            s.mBits = pixels->data();
            s.mWidth = s.mHeight = kSide;
            s.mHasAlpha = true;
            for (const Color& colour : colours) {
                const Channels c = ClampColor(colour);
                const Channels p = Premultiply(c);
                const bool grey = c.r == c.g && c.g == c.b;
                for (const Area& a : areas) {
                    const int32_t rows = kSide - a.y;
                    std::vector<uint32_t> dst(background.begin(), background.begin() + ptrdiff_t(dw) * rows);
                    std::vector<uint32_t> want = dst;
                    for (int32_t y = a.y; y < kSide; ++y)
                        for (int32_t x = 0; x < a.w; ++x) {
                            uint32_t& d = want[size_t(y - a.y) * dw + x + 2];
                            const uint32_t sp = (*pixels)[size_t(y) * kSide + a.x + x];
                            if (blend.additive)
                                d = IsWhite(c) ? AddA2(d, sp, gSat.t) : AddA4(d, sp, p, gSat.t);
                            else
                                d = IsWhite(c) ? BlendF2(d, sp) : grey ? BlendF5(d, sp, c.r, c.a) : BlendF4(d, sp, c);
                        }
                    const SoftDraw::Target t{dst.data(), dw, rows};
                    const Rect r(a.x, a.y, a.w, rows);
                    if (blend.additive)
                        SoftDraw::BltAdditive(t, s, 2, 0, r, colour, gSat.t);
                    else
                        SoftDraw::BltNormal(t, blend.dest == Dest::kOpaque, s, 2, 0, r, colour);
                    ASSERT_EQ(dst, want) << blend.name << " swapped " << (pixels == &swapped) << " area " << a.x
                                         << "+" << a.w << " colour " << colour.mRed << "," << colour.mGreen << ","
                                         << colour.mBlue << "," << colour.mAlpha;
                }
            }
        }
    }
}

TEST(SoftDrawFill, FastFillMatchesReference)
{
    std::mt19937 rng(777);
    for (int iter = 0; iter < 400; ++iter) {
        int32_t w = 1 + int(rng() % 50), h = 1 + int(rng() % 5);
        std::vector<uint32_t> px(size_t(w) * h);
        // Mixed destination alphas, and in every other round stretches of opaque pixels as well (the
        // kernels take a vector of opaque pixels the cheap way).
        const bool opaqueStretches = iter % 2 == 1;
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (opaqueStretches && (i / 8) % 2 == 0) ? (uint32_t(rng()) | 0xFF000000u)
                    : (rng() % 3 == 0)                    ? 0xFF102030u
                                                          : uint32_t(rng());
        Color color = RandomColor(rng);
        Rect r(int(rng() % w), int(rng() % h), 0, 0);
        r.mWidth = 1 + int(rng() % (w - r.mX));
        r.mHeight = 1 + int(rng() % (h - r.mY));
        std::vector<uint32_t> want = px;
        Channels c = ClampColor(color);
        for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int32_t x = r.mX; x < r.mX + r.mWidth; ++x) {
                uint32_t& d = want[size_t(y) * w + x];
                d = c.a == 255 ? Pack(255, c.r, c.g, c.b) : BlendF1(d, c.r, c.g, c.b, c.a);
            }
        SoftDraw::FillRect({px.data(), w, h}, r, color);
        ASSERT_EQ(px, want) << iter;
    }
}

TEST(SoftDrawFill, CoverageFillMatchesReference)
{
    std::mt19937 rng(4242);
    for (int iter = 0; iter < 100; ++iter) {
        int32_t w = 1 + int(rng() % 150), h = 1 + int(rng() % 4);
        std::vector<uint32_t> px(size_t(w) * h);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (i / 8) % 2 == 0 ? (uint32_t(rng()) | 0xFF000000) : uint32_t(rng());
        std::vector<uint8_t> coverage(px.size());
        for (uint8_t& c : coverage)
            c = uint8_t(rng() % 3 == 0 ? 0 : rng());
        std::vector<Kit::Span> spans;
        for (int32_t y = 0; y < h; ++y) {
            int32_t x = int(rng() % w);
            spans.push_back({y, x, 1 + int(rng() % (w - x))});
        }
        Color color = RandomColor(rng);
        Channels c = ClampColor(color);
        std::vector<uint32_t> want = px;
        for (const Kit::Span& s : spans)
            for (int32_t x = s.mX; x < s.mX + s.mWidth; ++x) {
                uint32_t& d = want[size_t(s.mY) * w + x];
                d = BlendF1(d, c.r, c.g, c.b, FillCoverageWeight(c.a, coverage[size_t(s.mY) * w + x]));
            }
        SoftDraw::FillScanLinesWithCoverage({px.data(), w, h}, spans.data(), int32_t(spans.size()), color,
                                            coverage.data(), 0, 0, w);
        ASSERT_EQ(px, want) << iter;
    }
}

}  // namespace
