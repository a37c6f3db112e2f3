// The scalar pixel formulas pinned by tables of hand-computed cases, the look-up tables and
// pixel-format conversions checked against them, and the row copy and fill against the library's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/blend_tables.h"
#include "framework/graphics/pixel_format.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/row_fill.h"

namespace {

using namespace Kit::PixelOps;

struct SatTable {
    uint8_t t[kSaturatingAddSize];
    SatTable() { FillSaturatingAddTable(t); }
};
const SatTable gSat;

TEST(PixelOps, SaturatingTable)
{
    EXPECT_EQ(gSat.t[0], 0);
    EXPECT_EQ(gSat.t[255], 255);
    EXPECT_EQ(gSat.t[256], 255);
    EXPECT_EQ(gSat.t[511], 255);
    EXPECT_EQ(gSat.t[100], 100);
}

TEST(PixelOps, OverBlendCases)
{
    const Channels c10 = ClampColor(Kit::Color(10, 20, 30, 128));
    struct Case {
        const char* name;
        uint32_t got;
        uint32_t want;
    } cases[] = {
        // Alpha 128 over alpha 0: A' = 128, w = 255, each channel (c * 255) >> 8.
        {"F1 over transparent", BlendF1(0x00000000, c10.r, c10.g, c10.b, 128), 0x8009131Du},
        {"F1 weight 0 unchanged", BlendF1(0x12345678, 1, 2, 3, 0), 0x12345678u},
        // Over an opaque pixel: A' = 255, w = a.
        {"F1 over opaque", BlendF1(0xFF000000, 255, 255, 255, 255), 0xFFFEFEFEu},
        // dA 128, sA 128: A' = 191, w = 170; blue rounds its two products apart.
        {"F2 translucent over translucent", BlendF2(0x806432C8, 0x80C8640A), 0xBFA65349u},
        {"F2 transparent source", BlendF2(0x806432C8, 0x00FFFFFF), 0x806432C8u},
        {"F3 half over opaque", BlendF3(0xFF6432C8, 0x80C8640A), 0xFF964B69u},
        // Grey colour (255, 255, 255, 128): m = 128, w = 128 over an opaque destination.
        {"F5 white at half alpha", BlendF5(0xFF6432C8, 0xFFC8640A, 255, 128), 0xFF954A68u},
        {"F5 m = 0 unchanged", BlendF5(0xFF6432C8, 0x01C8640A, 255, 128), 0xFF6432C8u},
        // Colour (255, 0, 128, 255) on an opaque source over opaque black: w = 255.
        {"F4 coloured", BlendF4(0xFF000000, 0xFFC8640A, ClampColor(Kit::Color(255, 0, 128, 255))), 0xFFC60004u},
        // A1 ignores the source alpha, saturates and keeps the destination alpha.
        {"A1 saturating", AddA1(0x80C86432, 0x00808080, gSat.t), 0x80FFE4B2u},
        {"A2 alpha-weighted", AddA2(0x80C86432, 0x80808080, gSat.t), 0x80FFA472u},
        {"A3 premultiplied colour",
         AddA3(0x10000000, 0xFFFFFFFF, Premultiply(ClampColor(Kit::Color(255, 128, 0, 128))), gSat.t), 0x107F3F00u},
        {"A4 coloured with alpha",
         AddA4(0x10000000, 0x80FFFFFF, Premultiply(ClampColor(Kit::Color(255, 128, 0, 128))), gSat.t), 0x103F1F00u},
        {"line opaque white stores 254", LinePixelNormal(0x00000000, ClampColor(Kit::Color::White)), 0xFFFEFEFEu},
        {"line additive saturates", LinePixelAdditive(0x12C80000, ClampColor(Kit::Color(100, 0, 0, 255)), gSat.t),
         0xFFFF0000u},
        // (d * 128 + 127) >> 8 + (((c * 128 + 128) >> 8) * 255 + 127) >> 8 = 50 + 50.
        {"line translucent", LinePixelNormal(0x006464C8, ClampColor(Kit::Color(100, 100, 0, 128))), 0xFF646464u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name << std::hex << " got 0x" << c.got << " want 0x" << c.want;
}

TEST(PixelOps, ColourChannelsAreClampedIntoTableRange)
{
    Channels c = ClampColor(Kit::Color(-40, 300, 128, 999));
    EXPECT_EQ(c.r, 0u);
    EXPECT_EQ(c.g, 255u);
    EXPECT_EQ(c.b, 128u);
    EXPECT_EQ(c.a, 255u);
    // The worst additive index stays inside the 512-entry table.
    EXPECT_EQ(LinePixelAdditive(0xFFFFFFFF, ClampColor(Kit::Color(5000, 5000, 5000, 5000)), gSat.t), 0xFFFFFFFFu);
}

TEST(PixelOps, CoverageWeights)
{
    EXPECT_EQ(LineCoverageWeight(255, 200), 200u);
    EXPECT_EQ(LineCoverageWeight(127, 255), 127u);  // (128 * 255) >> 8
    EXPECT_EQ(LineCoverageWeight(0, 255), 0u);
    EXPECT_EQ(FillCoverageWeight(255, 0), 0u);  // (255 * 1) >> 8
    EXPECT_EQ(FillCoverageWeight(255, 255), 255u);
    EXPECT_EQ(FillCoverageWeight(128, 127), 64u);
}

TEST(PixelOps, BlendTablesHoldTheFormulaForEveryPair)
{
    const BlendTables& bt = GetBlendTables();
    for (uint32_t dA = 0; dA < 256; ++dA) {
        // Weight 0: the identity blend (alpha unchanged, source weight 0).
        ASSERT_EQ(bt.mAlpha[dA << 8], dA);
        ASSERT_EQ(bt.mWeight[dA << 8], 0);
        for (uint32_t a = 1; a < 256; ++a) {
            ASSERT_EQ(bt.mAlpha[(dA << 8) | a], OverAlpha(dA, a)) << dA << " " << a;
            ASSERT_EQ(bt.mWeight[(dA << 8) | a], OverWeight(dA, a)) << dA << " " << a;
        }
    }
}

#if KIT_SIMD_SSE2
// What the vector kernels' divisions give for every operand they take: x / 255 of every 16-bit x
// (byFactor[x]), and the weight and alpha of the "over" blend for every destination alpha dA and
// weight a (weights[(dA << 8) | a], the weight in the low byte, the alpha above it).
struct LaneDivisions {
    std::vector<uint32_t> byFactor = std::vector<uint32_t>(1 << 16);
    std::vector<uint32_t> weights = std::vector<uint32_t>(1 << 16);
};

LaneDivisions Sse2Divisions()
{
    using S = Lanes::Sse2;
    LaneDivisions out;
    for (int32_t x = 0; x < (1 << 16); x += S::kLanes) {
        const S::V v = S::Ramp(x, 1);
        S::Store(&out.byFactor[size_t(x)], OverSse2::DivideBy255(v));
        const OverSse2::Weight32 q = OverSse2::OverWeight32(S::Shl<16>(v), S::And(v, S::Set1(255)));
        S::Store(&out.weights[size_t(x)], S::Or(q.w, S::Shr<16>(q.alpha)));
    }
    return out;
}

#if KIT_SIMD_AVX2
KIT_TARGET_AVX2 LaneDivisions Avx2Divisions()
{
    using S = Lanes::Avx2;
    LaneDivisions out;
    for (int32_t x = 0; x < (1 << 16); x += S::kLanes) {
        const S::V v = S::Ramp(x, 1);
        S::Store(&out.byFactor[size_t(x)], OverAvx2::DivideBy255(v));
        const OverAvx2::Weight32 q = OverAvx2::OverWeight32(S::Shl<16>(v), S::And(v, S::Set1(255)));
        S::Store(&out.weights[size_t(x)], S::Or(q.w, S::Shr<16>(q.alpha)));
    }
    return out;
}
#endif

TEST(PixelOps, LaneDivisionsAreExactForEveryOperand)
{
    std::vector<std::pair<const char*, LaneDivisions>> sets;
    sets.emplace_back("SSE2", Sse2Divisions());
#if KIT_SIMD_AVX2
    if (Avx2Enabled())
        sets.emplace_back("AVX2", Avx2Divisions());
#endif
    for (const auto& [name, got] : sets) {
        for (uint32_t x = 0; x < (1u << 16); ++x)
            ASSERT_EQ(got.byFactor[x], x / 255) << name << " x " << x;
        for (uint32_t dA = 0; dA < 256; ++dA)
            for (uint32_t a = 0; a < 256; ++a) {
                const uint32_t want = a == 0 ? dA << 8 : OverWeight(dA, a) | OverAlpha(dA, a) << 8;
                ASSERT_EQ(got.weights[(dA << 8) | a], want) << name << " dA " << dA << " a " << a;
            }
    }
}
#endif

TEST(PixelFormat, NativeRoundTripWithinRounding)
{
    struct Case {
        const char* name;
        Kit::PixelFormat format;
    } formats[] = {{"32-bit", Kit::PixelFormat::Argb8888()}, {"565", Kit::PixelFormat::Rgb565()}};
    for (const Case& f : formats) {
        for (uint32_t a : {0u, 1u, 64u, 128u, 200u, 254u, 255u}) {
            for (uint32_t c : {0u, 1u, 7u, 100u, 128u, 254u, 255u}) {
                uint32_t p = Pack(a, c, 255 - c, c / 2);
                uint32_t native = ToNative(p, f.format);
                uint32_t back = FromNative(native, f.format);
                EXPECT_EQ(back >> 24, a);
                // Premultiplying drops the low bits (c * (a + 1)) >> (16 - n); undoing it loses at
                // most one step of 256 / (a + 1) at the channel's precision.
                for (uint32_t shift : {16u, 8u, 0u}) {
                    int bits = shift == 8 ? f.format.mGreenBits : (shift == 16 ? f.format.mRedBits : f.format.mBlueBits);
                    int step = 1 << (8 - bits);
                    int orig = static_cast<int>((p >> shift) & 0xFF);
                    int got = static_cast<int>((back >> shift) & 0xFF);
                    int tolerance = (256 * step) / static_cast<int>(a + 1) + step;
                    EXPECT_LE(got, orig) << f.name << " a=" << a << " c=" << orig;
                    EXPECT_LE(orig - got, tolerance) << f.name << " a=" << a << " c=" << orig;
                }
            }
        }
    }
    // Opaque pixels of a 32-bit display come back exactly; 565 keeps the top bits of each channel.
    EXPECT_EQ(FromNative(ToNative(0xFF123456, Kit::PixelFormat::Argb8888()), Kit::PixelFormat::Argb8888()),
              0xFF123456u);
    EXPECT_EQ(ToNative(0xFF123456, Kit::PixelFormat::Argb8888()), 0xFF123456u);
    EXPECT_EQ(FromNative(ToNative(0xFF123456, Kit::PixelFormat::Rgb565()), Kit::PixelFormat::Rgb565()), 0xFF103450u);
    // 32-bit native data is premultiplied: (c * (a + 1)) >> 8.
    EXPECT_EQ(ToNative(0x80FF8040, Kit::PixelFormat::Argb8888()), 0x80804020u);
    // 565: the colour in the low 16 bits, the alpha byte on top.
    EXPECT_EQ(ToNative(0xFFFFFFFF, Kit::PixelFormat::Rgb565()), 0xFF00FFFFu);
}

// The row copy at every length up to past its register form, from every word offset and onto
// rows that overlap its source either way (a self-blit), against memmove; the words around the
// row stay as they were.
TEST(PixelRows, CopyMatchesMemmoveAtEveryLengthAndOverlap)
{
    struct Placing {
        const char* name;
        int32_t from, to;  // word offsets into one buffer
    } placings[] = {
        {"apart", 3, 90},       {"apart, odd offsets", 1, 84}, {"onto itself", 8, 8},
        {"overlap, forwards", 8, 9}, {"overlap, backwards", 9, 8},  {"overlap by half", 10, 30},
        {"backwards by half", 30, 10},
    };
    for (const Placing& p : placings)
        for (int32_t n = 0; n <= 72; ++n) {
            std::vector<uint32_t> got(200), want;
            for (size_t i = 0; i < got.size(); ++i)
                got[i] = uint32_t(i * 2654435761u);
            want = got;
            std::memmove(want.data() + p.to, want.data() + p.from, size_t(n) * sizeof(uint32_t));
            CopyRow(got.data() + p.to, got.data() + p.from, n);
            ASSERT_EQ(got, want) << p.name << ", " << n << " pixels";
        }
}

// The row fill of 16- and 32-bit pixels at every length across its short, long and AVX2 forms and
// from every alignment, one row and two rows a pitch apart, against a plain loop; the pixels around
// the rows stay as they were.
template <typename P>
void CheckFillRow(P value)
{
    constexpr int32_t kPitch = 320;
    for (int32_t offset = 0; offset < 8; ++offset)
        for (int32_t n = 0; n <= 300; ++n)
            for (int32_t rows : {1, 2}) {
                std::vector<P> got(2 * kPitch + 16, P(0x5A5A5A5Au)), want = got;
                for (int32_t y = 0; y < rows; ++y)
                    for (int32_t i = 0; i < n; ++i)
                        want[size_t(y * kPitch + offset + i)] = value;
                if (rows == 1)
                    FillRow(got.data() + offset, n, value);
                else
                    FillRows(got.data() + offset, kPitch, n, rows, value);
                ASSERT_EQ(got, want) << sizeof(P) * 8 << "-bit, offset " << offset << ", " << n << " pixels, "
                                     << rows << " rows";
            }
}

TEST(PixelRows, FillMatchesThePlainLoopAtEveryLengthAndAlignment)
{
    CheckFillRow<uint16_t>(0xF81Fu);
    CheckFillRow<uint32_t>(0xFF10C81Eu);
}

}  // namespace
