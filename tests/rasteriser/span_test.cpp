// The vector span kernels against the per-pixel formulas over random interpolants, steps, source
// terms and destinations (the scalar, SSE2 and AVX2 paths: KIT_NO_SIMD and KIT_NO_AVX2 pick them).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "framework/rasteriser/raster_span.h"

namespace {

using namespace Kit::RasterPixel;

// Interpolants that cross the clamps and the alpha thresholds inside a span, and plain random
// words that wrap.
int32_t RandomStart(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0:
        return static_cast<int32_t>(rng());
    case 1:
        return static_cast<int32_t>(rng() % 0x1200000) - 0x100000;  // around 0 .. 0xFFFFFF
    case 2:
        return static_cast<int32_t>(0x80000 + rng() % 0x20000) - 0x10000;  // about alpha 8
    default:
        return static_cast<int32_t>(0xF00000 + rng() % 0x20000) - 0x10000;  // about alpha 240
    }
}

int32_t RandomStep(std::mt19937& rng)
{
    switch (rng() % 3) {
    case 0:
        return static_cast<int32_t>(rng());
    case 1:
        return static_cast<int32_t>(rng() % 0x40000) - 0x20000;
    default:
        return static_cast<int32_t>(rng() % 0x400) - 0x200;
    }
}

template <int Group>
void CheckGouraudSpans(uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 3000; ++round) {
        const int32_t n = static_cast<int32_t>(rng() % 40);
        const int32_t q[4] = {RandomStart(rng), RandomStart(rng), RandomStart(rng), RandomStart(rng)};
        const int32_t step[4] = {RandomStep(rng), RandomStep(rng), RandomStep(rng), RandomStep(rng)};
        // One pixel past each end shows a kernel that writes outside the span.
        std::vector<uint32_t> dest(static_cast<size_t>(n) + 2);
        for (uint32_t& d : dest) {
            d = rng();
            if (rng() % 4 == 0)
                d &= 0x00FFFFFFu;  // alpha 0 destinations
        }
        std::vector<uint32_t> expected = dest;
        for (int32_t i = 0; i < n; ++i)
            GouraudPixel<Group>(&expected[static_cast<size_t>(i) + 1], StepOn(q[0], step[0], i),
                                StepOn(q[1], step[1], i), StepOn(q[2], step[2], i), StepOn(q[3], step[3], i));
        GouraudSpan32<Group>(dest.data() + 1, n, q, step);
        ASSERT_EQ(dest, expected) << "group " << Group << " round " << round << " n " << n;
    }
}

template <int Group>
void CheckTermSpans(uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 3000; ++round) {
        const int32_t n = static_cast<int32_t>(rng() % 40);
        std::vector<uint32_t> terms(static_cast<size_t>(n));
        std::vector<int32_t> cover(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            // Terms as the shading makes them (channels no larger than the coverage allows) and
            // plain random colours; coverage 0 and 255, the opaque and the skipped marks.
            const uint32_t kind = rng() % 6;
            cover[i] = kind == 0 ? kOpaqueTerm : kind == 1 ? kNoTerm : kind == 2 ? static_cast<int32_t>(rng() % 2) * 255
                                                                                 : static_cast<int32_t>(rng() % 256);
            const uint32_t rgb = rng() & 0x00FFFFFFu;
            terms[i] = cover[i] >= 0 && cover[i] < 256 && rng() % 2 ? ScaleChannels(rgb, static_cast<uint32_t>(cover[i])) : rgb;
        }
        std::vector<uint32_t> dest(static_cast<size_t>(n) + 2);
        for (uint32_t& d : dest) {
            d = rng();
            if (rng() % 4 == 0)
                d &= 0x00FFFFFFu;
        }
        std::vector<uint32_t> expected = dest;
        for (int32_t i = 0; i < n; ++i)
            WriteTerm<Group>(&expected[static_cast<size_t>(i) + 1], terms[static_cast<size_t>(i)], cover[static_cast<size_t>(i)]);
        TermSpan32<Group>(dest.data() + 1, terms.data(), cover.data(), n);
        ASSERT_EQ(dest, expected) << "group " << Group << " round " << round << " n " << n;
    }
}

// A coordinate in texels × 65536 mostly within a texel or two of the texture (size texels wide),
// sometimes anywhere; and a step of up to a quarter or two texels a pixel, or any.
int32_t RandomCoordinate(std::mt19937& rng, int32_t size)
{
    if (rng() % 8 == 0)
        return static_cast<int32_t>(rng());
    return static_cast<int32_t>(rng() % static_cast<uint32_t>((size + 4) << 16)) - (2 << 16);
}

int32_t RandomTexelStep(std::mt19937& rng)
{
    switch (rng() % 8) {
    case 0:
        return static_cast<int32_t>(rng());
    case 1:
    case 2:
        return static_cast<int32_t>(rng() % 0x40000) - 0x20000;
    default:
        return static_cast<int32_t>(rng() % 0x8000) - 0x4000;  // magnified, as most sprites are
    }
}

template <bool Filter>
void CheckSampleSpans(uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 3000; ++round) {
        // Textures down to one texel, with every alpha (opaque, clear and between).
        const int32_t width = 1 + static_cast<int32_t>(rng() % 24), height = 1 + static_cast<int32_t>(rng() % 24);
        std::vector<uint32_t> texels(static_cast<size_t>(width * height));
        for (uint32_t& t : texels) {
            t = rng();
            if (rng() % 3 == 0)
                t |= 0xFF000000u;
        }
        const Kit::RasterTexture tex{texels.data(), width, width * height};
        const int32_t u = RandomCoordinate(rng, width), v = RandomCoordinate(rng, height);
        const int32_t du = RandomTexelStep(rng), dv = RandomTexelStep(rng);
        const int32_t n = static_cast<int32_t>(rng() % 40);
        std::vector<uint32_t> expected(static_cast<size_t>(n) + 1, 0xDEADBEEFu), out = expected;
        for (int32_t i = 0; i < n; ++i)
            expected[static_cast<size_t>(i)] = SampleTexel<Filter>(tex, static_cast<uint32_t>(StepOn(u, du, i)),
                                                                   static_cast<uint32_t>(StepOn(v, dv, i)));
        SampleSpan32<Filter>(tex, u, v, du, dv, out.data(), n);
        ASSERT_EQ(out, expected) << "filter " << Filter << " round " << round << " n " << n;
    }
}

TEST(RasterSpan, SampleSpansMatchTheTexelFormulas)
{
    CheckSampleSpans<true>(53);
    CheckSampleSpans<false>(56);
}

template <bool Filter, bool TexelAlpha, bool Modulate>
void CheckTexelTerms(uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 1000; ++round) {
        const Kit::RasterColor k{static_cast<int32_t>(rng() % 256), static_cast<int32_t>(rng() % 256),
                                 static_cast<int32_t>(rng() % 256), static_cast<int32_t>(rng() % 256)};
        const int32_t n = static_cast<int32_t>(rng() % 40);
        std::vector<uint32_t> texels(static_cast<size_t>(n));
        for (uint32_t& t : texels) {
            // Alphas about the skip and the opaque thresholds as often as anywhere else.
            const uint32_t kind = rng() % 3;
            const uint32_t alpha = kind == 0 ? rng() % 16 : kind == 1 ? 232 + rng() % 24 : rng() % 256;
            t = (alpha << 24) | (rng() & 0x00FFFFFFu);
        }
        std::vector<uint32_t> terms(static_cast<size_t>(n) + 1, 0xDEADBEEFu), expectedTerms = terms;
        std::vector<int32_t> cover(static_cast<size_t>(n) + 1, 12345), expectedCover = cover;
        for (size_t i = 0; i < texels.size(); ++i)
            expectedCover[i] = TexelTerm<Filter, TexelAlpha, Modulate>(texels[i], k, expectedTerms[i]);
        TexelTerms32<Filter, TexelAlpha, Modulate>(texels.data(), k, terms.data(), cover.data(), n);
        ASSERT_EQ(terms, expectedTerms) << "filter " << Filter << " texel alpha " << TexelAlpha << " modulate "
                                        << Modulate << " round " << round;
        ASSERT_EQ(cover, expectedCover) << "filter " << Filter << " texel alpha " << TexelAlpha << " modulate "
                                        << Modulate << " round " << round;
    }
}

TEST(RasterSpan, TexelTermsMatchThePixelFormula)
{
    // Every combination the fillers shade in vectors.
    CheckTexelTerms<true, true, false>(54);
    CheckTexelTerms<true, true, true>(55);
    CheckTexelTerms<false, true, false>(57);
    CheckTexelTerms<false, true, true>(58);
    CheckTexelTerms<false, false, true>(59);
}

TEST(RasterSpan, TermSpansMatchThePixelWriters)
{
    CheckTermSpans<0>(51);
    CheckTermSpans<1>(52);
}

TEST(RasterSpan, GouraudSpansMatchThePixelFormula)
{
    CheckGouraudSpans<0>(49);
    CheckGouraudSpans<1>(50);
}

}  // namespace
