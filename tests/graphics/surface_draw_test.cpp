// The surface fills, lines and blitters on plain buffers laid out like locked surfaces: 32-bit RGB
// and BGR, 5-6-5 and 5-5-5, with and without pitch padding, guard bytes around every buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/pixel_format.h"
#include "framework/graphics/run_length.h"
#include "framework/graphics/surface_draw.h"

namespace {

using Kit::Color;
using Kit::PixelFormat;
using Kit::Rect;
namespace SD = Kit::SurfaceDraw;

constexpr PixelFormat kBgr32{{32, 0xFF, 0xFF00, 0xFF0000}, 8, 8, 8, 0, 8, 16};

struct NamedFormat {
    const char* name;
    PixelFormat format;
};
const NamedFormat kFormats[] = {
    {"rgb32", PixelFormat::Argb8888()},
    {"bgr32", kBgr32},
    {"565", PixelFormat::Rgb565()},
    {"555", PixelFormat::Rgb555()},
};

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

// A surface-like buffer: rows pitch bytes apart (row pixels plus padding), guard bytes before the
// first row and after the last; padding and guards hold kGuard and must keep it.
class Buffer {
public:
    // Pitch is the row's pixel bytes plus padding, and the store adds kGuardBytes on each side,
    // all set to kGuard. Fill(0) then clears only pixel bytes, so padding and guards keep kGuard.
    // Example: 565, width 5, padding 8 gives 2-byte pixels, pitch 18 and a store of 128 + 18 * 3 =
    // 182 bytes.
    Buffer(const PixelFormat& f, int32_t w, int32_t h, int32_t padding)
        : mFormat(f), mW(w), mH(h), mBytes(f.mBitsPerPixel / 8), mPitch(w * mBytes + padding),
          mStore(kGuardBytes * 2 + size_t(mPitch) * h, kGuard)
    {
        Fill(0);
    }
    // The target starts at the first pixel, not at the store's start, and gets the same pitch, so
    // any write into padding or past either end changes a kGuard byte.
    SD::Target T() { return SD::Target::FromBuffer(Bits(), mPitch, mW, mH, mFormat); }
    uint8_t* Bits() { return mStore.data() + kGuardBytes; }
    // Reads 2 or 4 bytes with memcpy, so pixel alignment does not matter; 16-bit values come back
    // zero-extended.
    uint32_t Get(int32_t x, int32_t y)
    {
        uint8_t* p = Bits() + ptrdiff_t(y) * mPitch + ptrdiff_t(x) * mBytes;
        if (mBytes == 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    // For 2-byte formats only the low 16 bits of v are stored, so a 32-bit test value loses its
    // high half. That is why the tests mask destination values with 0xFFFF on 16-bit targets.
    void Set(int32_t x, int32_t y, uint32_t v)
    {
        uint8_t* p = Bits() + ptrdiff_t(y) * mPitch + ptrdiff_t(x) * mBytes;
        if (mBytes == 2) {
            uint16_t s = uint16_t(v);
            std::memcpy(p, &s, 2);
        } else {
            std::memcpy(p, &v, 4);
        }
    }
    // Writes pixel bytes only, leaving padding and guards as kGuard.
    void Fill(uint32_t v)
    {
        for (int32_t y = 0; y < mH; ++y)
            for (int32_t x = 0; x < mW; ++x)
                Set(x, y, v);
    }
    // True when no byte outside the image's pixels changed.
    bool GuardsIntact() const
    {
        // Checks the leading and trailing guard blocks together, one byte from each end per step.
        for (size_t i = 0; i < kGuardBytes; ++i)
            if (mStore[i] != kGuard || mStore[mStore.size() - 1 - i] != kGuard)
                return false;
        // Each row's padding runs from the last pixel byte (mW * mBytes) up to the pitch.
        for (int32_t y = 0; y < mH; ++y)
            for (int32_t b = mW * mBytes; b < mPitch; ++b)
                if (mStore[kGuardBytes + size_t(y) * mPitch + b] != kGuard)
                    return false;
        return true;
    }
    // Compares through Get, so on 16-bit formats the background must be given as the zero-extended
    // 16-bit value.
    std::set<std::pair<int32_t, int32_t>> Changed(uint32_t background)
    {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t y = 0; y < mH; ++y)
            for (int32_t x = 0; x < mW; ++x)
                if (Get(x, y) != background)
                    out.insert({x, y});
        return out;
    }

private:
    PixelFormat mFormat;
    int32_t mW, mH, mBytes, mPitch;
    std::vector<uint8_t> mStore;
};

// Unknown names fall through to a default-constructed format.
PixelFormat FormatNamed(const std::string& name)
{
    for (const NamedFormat& f : kFormats)
        if (name == f.name)
            return f.format;
    return PixelFormat();
}

// A source of native values and run lengths built from 0xAARRGGBB pixels for the given format.
struct NativeSource {
    std::vector<uint32_t> native;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> runs;
    int32_t w, h;
    // Each pixel is converted to its native value. It is then classed either by whether its native
    // colour bits are nonzero (additive) or by Kit::AlphaClass of the ARGB value. BuildRunLengths
    // turns those classes into one run byte per pixel.
    NativeSource(const std::vector<uint32_t>& px, int32_t width, int32_t height, const PixelFormat& f, bool additive)
        : argb(px), runs(px.size()), w(width), h(height)
    {
        std::vector<uint8_t> classes(px.size());
        for (size_t i = 0; i < px.size(); ++i) {
            native.push_back(Kit::PixelOps::ToNative(px[i], f));
            // The 0xFFFFFF mask ignores a 32-bit native alpha byte, so an opaque black pixel is
            // classed the same as a transparent one for additive drawing.
            classes[i] = additive ? ((native[i] & 0xFFFFFF) == 0 ? 0 : 1) : Kit::AlphaClass(px[i]);
        }
        Kit::BuildRunLengths(classes.data(), w, h, runs.data());
    }
    // Native() hands the blitters native values with run lengths; Argb() hands over the raw ARGB
    // pixels with no runs, as BltVolatile takes them.
    SD::Source Native() const { return {native.data(), nullptr, runs.data(), w, h}; }
    SD::Source Argb() const { return {argb.data(), nullptr, nullptr, w, h}; }
};

// ---- fills ----

struct FillCase {
    const char* what;
    const char* format;
    // Value every pixel holds before drawing; expected is the value required inside the rectangle
    // afterwards.
    uint32_t dest;
    Color color;
    bool additive;
    uint32_t expected;
};

// Additive 16-bit terms use a channel's top bits. For 565 red 100, 100 >> 3 = 12 and 12 << 11 =
// 0x6000. For 555 green at alpha 128 the term is 128 >> 3 = 16, and adding the destination's green
// 1 gives 17 << 5 = 0x220.
const FillCase kFillCases[] = {
    {"565 opaque white rounds up to full", "565", 0, Color(255, 255, 255), false, 0xFFFF},
    {"555 opaque white", "555", 0, Color(255, 255, 255), false, 0x7FFF},
    {"32-bit opaque white stays below full", "rgb32", 0, Color(255, 255, 255), false, 0x00FEFEFE},
    {"bgr32 opaque red lands in the low byte", "bgr32", 0, Color(255, 0, 0), false, 0x000000FE},
    {"32-bit alpha 128 white over black", "rgb32", 0, Color(255, 255, 255, 128), false, 0x007F7F7F},
    {"565 alpha 128 white over black", "565", 0, Color(255, 255, 255, 128), false, 0x7BEF},
    {"565 alpha 128 black over white", "565", 0xFFFF, Color(0, 0, 0, 128), false, 0x7BEF},
    {"565 additive white onto white saturates", "565", 0xFFFF, Color(255, 255, 255), true, 0xFFFF},
    {"32-bit additive saturates and drops the alpha byte", "rgb32", 0xFF808080, Color(255, 255, 255), true,
     0x00FFFFFF},
    {"565 additive red uses the top 5 bits of the term", "565", 0, Color(100, 0, 0), true, 0x6000},
    {"555 additive half-alpha green", "555", 0x0020, Color(0, 255, 0, 128), true, 0x0220},
};

TEST(SurfaceFill, CasesOverAllFormats)
{
    for (const FillCase& c : kFillCases) {
        // Each case runs unpadded and with 8 padding bytes per row, so a fill that ignores the
        // pitch shows up as wrong pixels or broken guards.
        for (int32_t padding : {0, 8}) {
            Buffer b(FormatNamed(c.format), 5, 3, padding);
            b.Fill(c.dest);
            // Covers x 1 to 3 and y 1 to 2 of the 5 by 3 buffer. The checks take one interior
            // pixel from each covered row and two pixels outside.
            const Rect r(1, 1, 3, 2);
            if (c.additive)
                SD::FillAdditive(b.T(), r, c.color);
            else
                SD::FillNormal(b.T(), r, c.color);
            EXPECT_EQ(b.Get(2, 1), c.expected) << c.what << " padding " << padding;
            EXPECT_EQ(b.Get(3, 2), c.expected) << c.what;
            // The destination is masked like Set masks it: 0xFF808080 on rgb32 keeps its alpha
            // byte outside the rectangle, while 0xFFFF stays whole on 565.
            EXPECT_EQ(b.Get(0, 0), c.dest & (b.T().Is16() ? 0xFFFF : 0xFFFFFFFF)) << c.what << ": outside the rectangle";
            EXPECT_EQ(b.Get(4, 1), c.dest & (b.T().Is16() ? 0xFFFF : 0xFFFFFFFF)) << c.what;
            EXPECT_TRUE(b.GuardsIntact()) << c.what;
        }
    }
}

// Only the guards are checked: both rectangles overrun the 4 by 4 image, and the first also starts
// above and left of it.
TEST(SurfaceFill, RectanglesReachingPastTheImageStopAtItsEdge)
{
    for (const NamedFormat& f : kFormats) {
        Buffer b(f.format, 4, 4, 4);
        SD::FillNormal(b.T(), Rect(-2, -2, 10, 10), Color(255, 255, 255));
        SD::FillAdditive(b.T(), Rect(2, 2, 10, 10), Color(10, 10, 10));
        EXPECT_TRUE(b.GuardsIntact()) << f.name;
    }
}

// The translucent 32-bit fill over random pixels and widths against the formula: the colour terms
// ((k * m) >> 8) & m plus ((d & m) * (256 - a)) >> 8 & m per mask, k = ((a * c + 127) >> 8) + 1.
TEST(SurfaceFill, TranslucentByteChannelFillMatchesTheFormula)
{
    // A fixed seed makes every round repeatable. The alpha is drawn modulo 255, so it never
    // reaches 255 and every fill is translucent.
    std::mt19937 rng(11);
    for (const PixelFormat& f : {PixelFormat::Argb8888(), kBgr32}) {
        for (int round = 0; round < 40; ++round) {
            const int32_t w = 1 + int32_t(rng() % 11);
            const Color c(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 255));
            Buffer b(f, w, 1, 4);
            std::vector<uint32_t> expected(static_cast<size_t>(w));
            // ia is 256 - a rather than 255 - a, matching the destination term in the formula
            // above.
            const uint32_t a = uint32_t(c.mAlpha), ia = 256 - a;
            auto k = [&](int ch) { return ((a * uint32_t(ch) + 127) >> 8) + 1; };
            auto term = [](uint32_t kk, uint32_t m) { return ((kk * m) >> 8) & m; };
            for (int32_t x = 0; x < w; ++x) {
                // The random destination includes an alpha byte, but the expected value sums only
                // the three channel masks, so the fill must leave that byte 0.
                const uint32_t d = rng();
                b.Set(x, 0, d);
                uint32_t v = term(k(c.mRed), f.mRedMask) + term(k(c.mGreen), f.mGreenMask) + term(k(c.mBlue), f.mBlueMask);
                for (uint32_t m : {f.mRedMask, f.mGreenMask, f.mBlueMask})
                    v += (((d & m) * ia) >> 8) & m;
                expected[size_t(x)] = v;
            }
            SD::FillNormal(b.T(), Rect(0, 0, w, 1), c);
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(b.Get(x, 0), expected[size_t(x)]) << x << " round " << round;
        }
    }
}

// ---- lines ----

TEST(SurfaceLine, BresenhamLineIsExact)
{
    // The line is x-major, 10 columns across and 3 rows down, so each column from 0 to 10 gets
    // exactly one pixel. Changed(0) also proves nothing else was touched.
    Buffer b(PixelFormat::Argb8888(), 12, 5, 0);
    SD::LineNormal(b.T(), 0.5, 0.5, 10.5, 3.5, Color(255, 255, 255));
    const std::set<std::pair<int32_t, int32_t>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                                            {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
    EXPECT_EQ(b.Changed(0), expected);
    // Opaque line pixels: (c * m + m / 2) >> 8 per channel, so white is 0xFE per byte.
    EXPECT_EQ(b.Get(0, 0), 0x00FEFEFEu);
}

// Every line starts at 0.2, 0.2, which truncates to pixel (0,0), so only that pixel's value is
// checked for each format.
TEST(SurfaceLine, LineValuesOverAllFormats)
{
    struct Case {
        const char* format;
        uint32_t dest;
        Color color;
        bool additive;
        uint32_t expected;
    };
    // The 565 white value traced through the opaque formula, masking each channel: red (255 *
    // 0xF800 + 0x7C00) >> 8 = 0xF784 gives 0xF000; green gives 0x7C0; blue (255 * 31 + 15) >> 8 =
    // 30 gives 0x1E. Together they make 0xF7DE.
    const Case cases[] = {
        {"565", 0, Color(255, 255, 255), false, 0xF7DE},
        {"555", 0, Color(255, 255, 255), false, 0x7BDE},
        {"bgr32", 0, Color(255, 0, 0), false, 0x000000FE},
        // k = (255 * 128 + 128) >> 8 = 128; (128 * 0xFF0000 + 0x7F8000) >> 8 & 0xFF0000 = 0x7F0000.
        {"rgb32", 0, Color(255, 255, 255, 128), false, 0x007F7F7F},
        {"565", 0x0000, Color(255, 255, 255), true, 0xFFFF},
        {"rgb32", 0x00101010, Color(16, 32, 48), true, 0x00203040},
    };
    for (const Case& c : cases) {
        Buffer b(FormatNamed(c.format), 8, 8, 4);
        b.Fill(c.dest);
        if (c.additive)
            SD::LineAdditive(b.T(), 0.2, 0.2, 6.7, 5.1, c.color);
        else
            SD::LineNormal(b.T(), 0.2, 0.2, 6.7, 5.1, c.color);
        EXPECT_EQ(b.Get(0, 0), c.expected) << c.format;
        EXPECT_TRUE(b.GuardsIntact()) << c.format;
    }
}

// Both ends truncate to (1,1), and that single pixel must still be plotted.
TEST(SurfaceLine, EqualTruncatedEndsPlotTheStartAndStop)
{
    Buffer b(PixelFormat::Rgb565(), 4, 4, 0);
    SD::LineNormal(b.T(), 1.2, 1.1, 1.7, 1.4, Color(255, 255, 255));
    EXPECT_EQ(b.Changed(0), (std::set<std::pair<int32_t, int32_t>>{{1, 1}}));
}

// One call gets a NaN end and the other an infinite end; neither may change any pixel.
TEST(SurfaceLine, NonFiniteEndsDrawNothing)
{
    Buffer b(PixelFormat::Argb8888(), 4, 4, 0);
    SD::LineNormal(b.T(), 0, 0, std::nan(""), 3, Color(255, 255, 255));
    SD::LineAA(b.T(), 0, 0, 3, INFINITY, Color(255, 255, 255));
    EXPECT_TRUE(b.Changed(0).empty());
}

TEST(SurfaceLineAA, StaysInsideTheImageAtBothEdges)
{
    // Leftward y-major lines reaching column 0 and rightward ones reaching the last column, over
    // every format with padding: the neighbour pixel must land in neither the padding nor the guard.
    for (const NamedFormat& f : kFormats) {
        for (int32_t padding : {0, 8}) {
            // Column 0 and column 9 are the image's edges. With padding 8, an anti-aliased
            // neighbour written one pixel too far right lands in padding, and one written too far
            // left lands in the previous row's padding or the front guard.
            Buffer b(f.format, 10, 12, padding);
            SD::LineAA(b.T(), 3.7, 0.3, 0.2, 11.6, Color(255, 255, 255));
            SD::LineAA(b.T(), 0.9, 0.6, 0.1, 11.2, Color(255, 255, 255));
            SD::LineAA(b.T(), 6.2, 0.4, 9.8, 11.7, Color(255, 255, 255));
            SD::LineAA(b.T(), 9.1, 0.5, 9.9, 11.5, Color(200, 100, 50, 120));
            SD::LineAA(b.T(), 0.5, 11.5, 9.5, 10.2, Color(255, 255, 255));
            EXPECT_TRUE(b.GuardsIntact()) << f.name << " padding " << padding;
            // Also required to draw something, so the guard check is not passed merely by drawing
            // nothing.
            EXPECT_FALSE(b.Changed(0).empty());
        }
    }
}

TEST(SurfaceLineAA, BlendsByFormat)
{
    // A single-pixel line blends its pixel twice with weight 255 (fractions 0): the result is the
    // colour weighted 255/256 twice over the destination.
    struct Case {
        const char* format;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        // 32 bits: white converts to 0xFE; (d * 1 + 0xFE * 255) >> 8 = 0xFD after either pass.
        {"rgb32", 0, 0x00FDFDFD},
        // 16 bits: the spread colour times 255 >> 3 = 31, >> 5; the destination weighs 1 >> 3 = 0.
        {"565", 0, 0xEF9D},
        {"555", 0, 0x77BD},
    };
    for (const Case& c : cases) {
        Buffer b(FormatNamed(c.format), 3, 3, 0);
        b.Fill(c.dest);
        // Start and end are the same point on pixel (1,1).
        SD::LineAA(b.T(), 1.0, 1.0, 1.0, 1.0, Color(255, 255, 255));
        EXPECT_EQ(b.Get(1, 1), c.expected) << c.format;
    }
}

// ---- coverage fill ----

TEST(SurfaceCoverage, WeightsByCoverageAndKeepsToTheMap)
{
    // Padding 4 puts guard bytes after each 6-pixel row, so a span that overruns the image is
    // caught.
    Buffer b(PixelFormat::Argb8888(), 6, 3, 4);
    const uint8_t coverage[2 * 3] = {255, 0, 127, 255, 255, 255};
    const Kit::Span spans[2] = {{1, 0, 6}, {2, 2, 3}};  // reach past the map and the image
    // Judging by the expectations, the 3 by 2 coverage map starts at column 1, row 1: coverage
    // 255, 0 and 127 land on (1,1), (2,1) and (3,1).
    SD::FillCoverage(b.T(), spans, 2, Color(255, 255, 255), coverage, 1, 1, 3, 2);
    // w = ((255 + 1) * 255) >> 8 = 255: the destination still weighs 1.
    EXPECT_EQ(b.Get(1, 1), 0x00FDFDFDu);
    EXPECT_EQ(b.Get(2, 1), 0u);           // coverage 0 gives weight 0
    EXPECT_EQ(b.Get(3, 1), 0x007E7E7Eu);  // w = (128 * 255) >> 8 = 127
    // Column 4 is inside the first span but right of the 3-wide map, so it must stay 0.
    EXPECT_EQ(b.Get(4, 1), 0u);           // outside the map
    EXPECT_EQ(b.Get(0, 1), 0u);
    EXPECT_TRUE(b.GuardsIntact());
}

// ---- blitters ----

struct BltCase {
    const char* what;
    const char* format;
    // Overrides the target's mRGBOrdered flag, which lets a case send a 565 target down the
    // per-channel path.
    bool rgbOrdered;
    uint32_t dest;
    // ARGB value of every source pixel; it is converted to native form except on the volatile
    // path.
    uint32_t src;
    Color color;
    enum { kPremultiplied, kVolatile, kCopy, kCopyKeyed, kAdditive } path;
    uint32_t expected;
};

// In the additive coloured case the colour's green is 0, so green keeps the destination's 0x10
// while red and blue rise.
const BltCase kBltCases[] = {
    {"565 white under alpha 128 black is scaled to 0x7BEF", "565", true, 0xFFFF, 0x80000000, Color::White,
     BltCase::kPremultiplied, 0x7BEF},
    {"32-bit white under alpha 128 black keeps the source alpha byte", "rgb32", true, 0x00FFFFFF, 0x80000000,
     Color::White, BltCase::kPremultiplied, 0x807F7F7F},
    {"other 16-bit masks blend per channel", "565", false, 0xFFFF, 0x80000000, Color::White, BltCase::kPremultiplied,
     0x7BEF},
    {"565 opaque copy run", "565", true, 0x1234, 0xFFFFFFFF, Color::White, BltCase::kPremultiplied, 0xFFFF},
    {"alpha 0 run is skipped", "rgb32", true, 0xAB123456, 0x00FFFFFF, Color::White, BltCase::kPremultiplied,
     0xAB123456},
    {"unequal factors take the per-channel path on 565", "565", true, 0, 0xFFFFFFFF, Color(255, 128, 0),
     BltCase::kPremultiplied, 0xF3E0},
    {"grey colour on 565 uses the spread form", "565", true, 0, 0xFFFFFFFF, Color(128, 128, 128),
     BltCase::kPremultiplied, 0x7BEF},
    {"grey colour on 32 bits", "rgb32", true, 0, 0xFFFFFFFF, Color(128, 128, 128), BltCase::kPremultiplied,
     0x007F7F7F},
    {"translucent colour over white on 32 bits", "bgr32", false, 0x00FFFFFF, 0xFF000000, Color(255, 255, 255, 128),
     BltCase::kPremultiplied, 0x007F7F7F},
    {"volatile 32-bit RGB blend", "rgb32", true, 0, 0x80FF0000, Color::White, BltCase::kVolatile, 0x007F0000},
    {"volatile 565 spread blend", "565", true, 0, 0x80FF0000, Color::White, BltCase::kVolatile, 0x7800},
    {"volatile 555 spread blend", "555", true, 0, 0x80FF0000, Color::White, BltCase::kVolatile, 0x3C00},
    // ((((255 * 255) >> 8) * 0xFF) + 0x7F) >> 8 = 0xFD: the 32-bit form shifts before the mask product.
    {"volatile BGR 32-bit per-channel blend", "bgr32", false, 0, 0xFFFF0000, Color::White, BltCase::kVolatile,
     0x000000FD},
    {"copy writes the native value", "565", true, 0, 0xFF00FF00, Color::White, BltCase::kCopy, 0x07E0},
    {"keyed copy skips transparent pixels", "565", true, 0x1234, 0x00FFFFFF, Color::White, BltCase::kCopyKeyed,
     0x1234},
    {"keyed copy writes opaque pixels", "rgb32", true, 0x1234, 0xFF0000FF, Color::White, BltCase::kCopyKeyed,
     0xFF0000FF},
    {"additive black run leaves the destination (and its alpha byte) alone", "rgb32", true, 0xAB123456, 0xFF000000,
     Color::White, BltCase::kAdditive, 0xAB123456},
    {"additive white saturates", "565", true, 0x8410, 0xFFFFFFFF, Color::White, BltCase::kAdditive, 0xFFFF},
    {"additive coloured", "rgb32", true, 0x00101010, 0xFF808080, Color(255, 0, 255, 255), BltCase::kAdditive,
     0x008F108F},
};

TEST(SurfaceBlt, CasesOverFormatsAndPaths)
{
    for (const BltCase& c : kBltCases) {
        // Padding 4 on a 4-pixel-wide buffer leaves guard bytes right after column 3, the last
        // column the blit covers.
        for (int32_t padding : {0, 4}) {
            const PixelFormat f = FormatNamed(c.format);
            // The 3 by 2 source is placed at (1,0), covering columns 1 to 3 of both rows. The
            // checks read the top-left and bottom-right covered pixels and column 0.
            Buffer b(f, 4, 2, padding);
            b.Fill(c.dest);
            const std::vector<uint32_t> px(6, c.src);
            // Additive sources are classed by colour, the others by alpha, as each blitter's runs
            // expect.
            NativeSource src(px, 3, 2, f, c.path == BltCase::kAdditive);
            SD::Target t = b.T();
            t.mRGBOrdered = c.rgbOrdered;
            const SD::Placement at{1, 0, Rect(0, 0, 3, 2), false};
            switch (c.path) {
            case BltCase::kPremultiplied:
                SD::BltPremultiplied(t, src.Native(), at, c.color);
                break;
            case BltCase::kVolatile:
                SD::BltVolatile(t, src.Argb(), at);
                break;
            case BltCase::kCopy:
            case BltCase::kCopyKeyed:
                SD::BltCopy(t, src.Native(), at, c.path == BltCase::kCopyKeyed);
                break;
            case BltCase::kAdditive:
                SD::BltAdditive(t, src.Native(), at, c.color);
                break;
            }
            EXPECT_EQ(b.Get(1, 0), c.expected) << c.what << " padding " << padding;
            EXPECT_EQ(b.Get(3, 1), c.expected) << c.what;
            // Column 0 must keep the fill value, masked as Set stored it.
            EXPECT_EQ(b.Get(0, 0), c.dest & (t.Is16() ? 0xFFFFu : 0xFFFFFFFFu)) << c.what << ": column 0 untouched";
            EXPECT_TRUE(b.GuardsIntact()) << c.what;
        }
    }
}

TEST(SurfaceBlt, MirroredBlitsReverseEachRow)
{
    const PixelFormat f = PixelFormat::Argb8888();
    const std::vector<uint32_t> px = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    NativeSource src(px, 3, 2, f, false);
    Buffer b(f, 5, 2, 0);
    // Mirrored at x 1, source row 0 (low bytes 1, 2, 3) is written right to left, so column 1 gets
    // 3 and column 3 gets 1. Row 1 likewise starts with 6.
    SD::BltPremultiplied(b.T(), src.Native(), SD::Placement{1, 0, Rect(0, 0, 3, 2), true}, Color::White);
    EXPECT_EQ(b.Get(1, 0) & 0xFF, 3u);
    EXPECT_EQ(b.Get(3, 0) & 0xFF, 1u);
    EXPECT_EQ(b.Get(1, 1) & 0xFF, 6u);

    // A one-pixel-wide rectangle lands in the same column mirrored or not.
    Buffer plain(f, 5, 2, 0), mirrored(f, 5, 2, 0);
    // Source column 1 only, placed at x 2. Mirroring a one-pixel-wide rectangle must not shift it,
    // so both buffers must differ from 0 at the same pixels with the same values.
    SD::BltPremultiplied(plain.T(), src.Native(), SD::Placement{2, 0, Rect(1, 0, 1, 2), false}, Color::White);
    SD::BltPremultiplied(mirrored.T(), src.Native(), SD::Placement{2, 0, Rect(1, 0, 1, 2), true}, Color::White);
    EXPECT_EQ(plain.Changed(0), mirrored.Changed(0));
    EXPECT_EQ(plain.Get(2, 1), mirrored.Get(2, 1));

    // Additive mirrored.
    Buffer add(f, 5, 2, 0);
    NativeSource addSrc(px, 3, 2, f, true);
    // On a black destination the additive result's low byte equals the source's, so mirrored row 1
    // (4, 5, 6) must read 6 at column 0 and 4 at column 2.
    SD::BltAdditive(add.T(), addSrc.Native(), SD::Placement{0, 0, Rect(0, 0, 3, 2), true}, Color::White);
    EXPECT_EQ(add.Get(0, 1) & 0xFF, 6u);
    EXPECT_EQ(add.Get(2, 1) & 0xFF, 4u);
}

TEST(SurfaceBlt, PlacementsOutsideTheTargetAreCut)
{
    for (const NamedFormat& nf : kFormats) {
        // The 4 by 4 source is larger than the 3 by 3 target. Each placement runs past a different
        // side, so the guard check catches any part that is not cut.
        const std::vector<uint32_t> px(16, 0xFFFFFFFF);
        NativeSource src(px, 4, 4, nf.format, false);
        for (bool mirrored : {false, true}) {
            Buffer b(nf.format, 3, 3, 4);
            SD::BltPremultiplied(b.T(), src.Native(), SD::Placement{-2, 1, Rect(0, 0, 4, 4), mirrored}, Color::White);
            SD::BltCopy(b.T(), src.Native(), SD::Placement{2, -1, Rect(0, 0, 4, 4), mirrored}, false);
            SD::BltVolatile(b.T(), src.Argb(), SD::Placement{1, 1, Rect(0, 0, 4, 4), mirrored});
            // A source rectangle outside the source draws nothing.
            SD::BltCopy(b.T(), src.Native(), SD::Placement{0, 0, Rect(2, 2, 4, 4), mirrored}, false);
            EXPECT_TRUE(b.GuardsIntact()) << nf.name;
        }
    }
}

// The whole-run byte adds of 32-bit additive drawing against the per-channel table formula
// T[((d & m) >> s) + term] << s, over random pixels, sizes and both byte orders.
TEST(SurfaceAdditive, ByteAddPathsMatchTheTableFormula)
{
    std::mt19937 rng(7);
    for (const PixelFormat& f : {PixelFormat::Argb8888(), kBgr32}) {
        for (int round = 0; round < 20; ++round) {
            // Random sizes up to 13 by 4 give runs of many lengths. Padding 4 guards each row's
            // end.
            const int32_t w = 1 + int32_t(rng() % 13), h = 1 + int32_t(rng() % 4);
            std::vector<uint32_t> px(size_t(w) * h);
            for (uint32_t& p : px)
                p = rng() % 4 == 0 ? 0xFF000000u : (rng() | 0xFF000000u);
            NativeSource src(px, w, h, f, true);
            // expected is built only through Set and compared with Get, so it needs the same
            // format and layout as b.
            Buffer b(f, w, h, 4), expected(f, w, h, 4);
            const Color c(int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t d = rng();
                    b.Set(x, y, d);
                    const uint32_t p = src.native[size_t(y) * w + x];
                    // The channel sum is formed before shifting, then clamped to 255. Example:
                    // 0xF0 + 0x20 = 0x110 saturates to 0xFF.
                    auto ch = [&](uint32_t m, int s) { return std::min<uint32_t>(((d & m) + (p & m)) >> s, 255) << s; };
                    // Black source pixels leave the destination exactly, alpha byte included. All
                    // other pixels are rebuilt from the three channels only.
                    const uint32_t blitted =
                        (p & 0xFFFFFF) == 0 ? d : ch(f.mRedMask, f.mRedShift) | ch(f.mGreenMask, f.mGreenShift) |
                                                      ch(f.mBlueMask, f.mBlueShift);
                    // The fill's term per channel is alpha * colour / 255, added to the blitted
                    // channel and clamped. Since expected is built only from the channels, the
                    // fill must also clear the alpha byte.
                    auto fill = [&](uint32_t m, int s, int cc) {
                        return std::min<uint32_t>(((blitted & m) >> s) + uint32_t(c.mAlpha * cc / 255), 255) << s;
                    };
                    expected.Set(x, y, fill(f.mRedMask, f.mRedShift, c.mRed) | fill(f.mGreenMask, f.mGreenShift, c.mGreen) |
                                           fill(f.mBlueMask, f.mBlueShift, c.mBlue));
                }
            // The blit runs with Color::White before the coloured additive fill, and the pair must
            // match expected, which was computed in the same order.
            SD::BltAdditive(b.T(), src.Native(), SD::Placement{0, 0, Rect(0, 0, w, h), false}, Color::White);
            SD::FillAdditive(b.T(), Rect(0, 0, w, h), c);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(b.Get(x, y), expected.Get(x, y)) << x << "," << y << " round " << round;
            EXPECT_TRUE(b.GuardsIntact());
        }
    }
}

// ---- stretch and rotation ----

TEST(SurfaceStretch, NearestPixelStretchAndMirror)
{
    const PixelFormat f = PixelFormat::Argb8888();
    const std::vector<uint32_t> px = {0xFF000010, 0xFF000020};
    NativeSource src(px, 2, 1, f, false);
    // Stretching 2 by 1 over 4 by 2 gives each source pixel two columns in both rows. Native
    // values are written whole, keeping the 0xFF alpha byte.
    Buffer b(f, 4, 2, 0);
    SD::StretchNearest(b.T(), src.Native(), Rect(0, 0, 4, 2), Kit::DoubleRect(0, 0, 2, 1), Color::White,
                       Kit::DRAWMODE_NORMAL, false);
    EXPECT_EQ(b.Get(0, 0), 0xFF000010u);
    EXPECT_EQ(b.Get(1, 1), 0xFF000010u);
    EXPECT_EQ(b.Get(2, 0), 0xFF000020u);
    // The mirrored stretch overwrites the same area, so column 0 now holds the second source pixel
    // and column 3 the first.
    SD::StretchNearest(b.T(), src.Native(), Rect(0, 0, 4, 2), Kit::DoubleRect(0, 0, 2, 1), Color::White,
                       Kit::DRAWMODE_NORMAL, true);
    EXPECT_EQ(b.Get(0, 0), 0xFF000020u);
    EXPECT_EQ(b.Get(3, 0), 0xFF000010u);
}

TEST(SurfaceRotate, ZeroRotationCopiesOpaqueTexelsOnEveryFormat)
{
    // An opaque source drawn at a whole-pixel position without rotation: the samples sit on texel
    // centres' left edges with weights summing to 255 or 256.
    for (const NamedFormat& nf : kFormats) {
        // An all-white 8 by 8 source, passed as raw ARGB texels with no runs.
        std::vector<uint32_t> px(8 * 8, 0xFFFFFFFF);
        SD::Source texels{px.data(), nullptr, nullptr, 8, 8};
        Buffer b(nf.format, 10, 10, 4);
        SD::Rotation r;
        r.mX = 1;
        r.mY = 1;
        // The whole source is drawn over an 8 by 8 area at (1,1) of the 10 by 10 target, leaving a
        // one-pixel margin on every side.
        r.mSource = Rect(0, 0, 8, 8);
        r.mArea = Kit::DoubleRect(1, 1, 8, 8);
        // Each mode is drawn with white and with a translucent colour, onto what earlier calls
        // left.
        for (int32_t mode : {Kit::DRAWMODE_NORMAL, Kit::DRAWMODE_ADDITIVE}) {
            SD::BltRotated(b.T(), texels, r, Color::White, mode);
            SD::BltRotated(b.T(), texels, r, Color(100, 200, 50, 180), mode);
        }
        // The rotated pass uses an area larger than the target on every side, so clipping is
        // exercised too. The test expects corner (0,0) to stay 0 and (3,3) to be drawn.
        r.mAngle = 0.7;
        r.mArea = Kit::DoubleRect(-3, -3, 20, 20);
        SD::BltRotated(b.T(), texels, r, Color::White, Kit::DRAWMODE_NORMAL);
        EXPECT_TRUE(b.GuardsIntact()) << nf.name;
        EXPECT_NE(b.Get(3, 3), 0u) << nf.name;
        EXPECT_EQ(b.Get(0, 0), 0u) << nf.name;
    }
}

}  // namespace
