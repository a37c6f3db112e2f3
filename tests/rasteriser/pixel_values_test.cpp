// Value tables of the pixel arithmetic: the writers of the four destination formats and the
// bilinear sample.
#include <gtest/gtest.h>

#include <vector>

#include "framework/rasteriser/raster_pixel.h"

namespace {

using namespace Kit::RasterPixel;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Packs three 8-bit channels as 0x00RRGGBB.
    return (r << 16) | (g << 8) | b;
}

struct BlendCase {
    const char* name;
    uint32_t dest;
    uint32_t color;
    uint32_t coverage;
    bool premultiplied;
    uint32_t expected;
};

template <int Group>
uint32_t Blend(uint32_t dest, uint32_t color, uint32_t coverage, bool premultiplied)
{
    // The 16-bit groups truncate dest to their Pixel type, and the result converts back to
    // uint32_t on return.
    typename Dest<Group>::Pixel p = static_cast<typename Dest<Group>::Pixel>(dest);
    // A straight colour is first scaled by coverage through ScaleChannels. A premultiplied one
    // goes to Blend unchanged.
    Dest<Group>::Blend(&p, premultiplied ? color : ScaleChannels(color, coverage), coverage);
    return p;
}

TEST(PixelWriters, Argb8888)
{
    // Worked against the formula of ArgbBlendMatchesTheDivisionForEveryInput. For "over
    // half-transparent", a = 256 − ((128 × 128) >> 8) = 192, giving alpha byte 191 = 0xBF. For
    // "coverage 0 over alpha 200", a = 200 and red is ((100 × 200) >> 8) × 256 / 200 = 99 = 0x63.
    const BlendCase cases[] = {
        {"white at 128 over transparent", 0x00000000u, 0xFFFFFFu, 128, false, 0x7FFEFEFEu},
        {"white at 128 over opaque black", 0xFF000000u, 0xFFFFFFu, 128, false, 0xFF7F7F7Fu},
        {"black at 100 over opaque white", 0xFFFFFFFFu, 0x000000u, 100, false, 0xFF9A9A9Au},
        {"over half-transparent", 0x80000000u, 0x000000u, 128, false, 0xBF000000u},
        {"coverage 0 over alpha 0 keeps the pixel", 0x00123456u, 0xFFFFFFu, 0, false, 0x00123456u},
        {"coverage 0 over alpha 200", 0xC8646464u, 0xFFFFFFu, 0, false, 0xC7636363u},
        {"premultiplied term used as it is", 0xFF000000u, Rgb(100, 50, 25), 128, true, 0xFF643219u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blend<0>(c.dest, c.color, c.coverage, c.premultiplied), c.expected) << c.name;

    uint32_t p = 0x00112233u;
    // The alpha byte is forced to 0xFF whatever the destination held.
    Dest<0>::Opaque(&p, Rgb(1, 2, 3));
    EXPECT_EQ(p, 0xFF010203u);

    // Untextured blends take fraction bits from the interpolants: 101.99 at coverage 200 gives 79
    // for red and green but 78 for blue, which uses only the integer part.
    uint32_t q = static_cast<uint32_t>(101.99 * 65536);
    p = 0x00000000u;
    Dest<0>::Blend(&p, GouraudArgbTerms(q, q, q, 200), 200);
    // With destination alpha 0 and coverage 200, a = 256 − ((256 × 56) >> 8) = 200. Each channel
    // is then 256 × term / 200.
    uint32_t a = 200;
    EXPECT_EQ(p >> 24, a - 1);
    EXPECT_EQ((p >> 16) & 0xFF, (256 * 79) / a);
    EXPECT_EQ((p >> 8) & 0xFF, (256 * 79) / a);
    EXPECT_EQ(p & 0xFF, (256 * 78) / a);
}

TEST(PixelWriters, Rgb888)
{
    const BlendCase cases[] = {
        {"white over white at 128", 0xFFFFFFFFu, 0xFFFFFFu, 128, false, 0xFFFDFDFDu},
        {"straight colour at 100", 0xFF0A141Eu, Rgb(200, 100, 50), 100, false, 0xFF543325u},
        {"premultiplied at 128", 0xFFC8C8C8u, Rgb(100, 50, 25), 128, true, 0xFFC7957Cu},
        {"coverage 0 lowers each channel by one", 0xFF010080u, 0xFFFFFFu, 0, false, 0xFF00007Fu},
        {"alpha byte 0 reads like 0xFF", 0x00C8C8C8u, Rgb(100, 50, 25), 128, true, 0xFFC7957Cu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blend<1>(c.dest, c.color, c.coverage, c.premultiplied), c.expected) << c.name;
    uint32_t p = 0x00112233u;
    // Writes alpha 0xFF over the destination's alpha byte of 0x00.
    Dest<1>::Opaque(&p, Rgb(4, 5, 6));
    EXPECT_EQ(p, 0xFF040506u);
}

uint32_t Fields565(uint32_t r, uint32_t g, uint32_t b)
{
    // Places field values already narrowed to 5, 6 and 5 bits.
    return (r << 11) | (g << 5) | b;
}
uint32_t Fields555(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 10) | (g << 5) | b;
}

TEST(PixelWriters, Sixteen)
{
    uint16_t p = 0;
    // The top bits of each channel are kept. 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10 give
    // (2 << 11) | (13 << 5) | 10 = 0x11AA. In 555 form, green is 0x34 >> 3 = 6, giving 0x08CA.
    Dest<2>::Opaque(&p, Rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(p, 0x11AA);
    Dest<3>::Opaque(&p, Rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(p, 0x08CA);
    Dest<2>::Opaque(&p, 0xFFFFFF);
    EXPECT_EQ(p, 0xFFFF);
    Dest<3>::Opaque(&p, 0xFFFFFF);
    // Bit 15 stays clear in the 555 form even for full white.
    EXPECT_EQ(p, 0x7FFF);

    const BlendCase cases565[] = {
        {"straight colour at 28", 0x0F75u, Rgb(200, 100, 50), 28, false, 0x16B2u},
        {"white over white at 128", 0xFFFFu, 0xFFFFFFu, 128, false, Fields565(29, 60, 29)},
        {"coverage 0", 0xFFFFu, 0xFFFFFFu, 0, false, Fields565(30, 61, 30)},
        {"coverage 0, green below 33 drops by one", Fields565(1, 32, 0), 0, 0, false, Fields565(0, 31, 0)},
        {"coverage 239", 0xFFFFu, 0xFFFFFFu, 239, false, Fields565(30, 62, 30)},
        {"coverage 240", 0xFFFFu, 0xFFFFFFu, 240, false, Fields565(29, 60, 29)},
        {"black stays black", 0x0000u, 0x000000u, 0, false, 0x0000u},
    };
    for (const auto& c : cases565)
        EXPECT_EQ(Blend<2>(c.dest, c.color, c.coverage, c.premultiplied), c.expected) << c.name;

    const BlendCase cases555[] = {
        {"white over white at 128", 0x7FFFu, 0xFFFFFFu, 128, false, Fields555(29, 29, 29)},
        {"coverage 0", 0x7FFFu, 0xFFFFFFu, 0, false, Fields555(30, 30, 30)},
        {"bit 15 is ignored and cleared", 0xFFFFu, 0xFFFFFFu, 128, false, Fields555(29, 29, 29)},
        {"premultiplied narrowed as it is", 0x0000u, Rgb(100, 50, 25), 128, true, Fields555(12, 6, 3)},
    };
    for (const auto& c : cases555)
        EXPECT_EQ(Blend<3>(c.dest, c.color, c.coverage, c.premultiplied), c.expected) << c.name;
}

struct SampleCase {
    const char* name;
    uint32_t u;
    uint32_t v;
    // fa is the filtered alpha.
    uint32_t expected;  // fa << 24 | premultiplied colour
};

TEST(BilinearSample, ValueTable)
{
    // 4 × 3 texture: opaque white except two marked texels.
    std::vector<uint32_t> texels(12, 0xFFFFFFFFu);
    texels[3] = 0xFF000000u | Rgb(200, 0, 0);   // last of row 0
    texels[7] = 0xFF000000u | Rgb(0, 0, 200);   // last of row 1
    Kit::RasterTexture tex{texels.data(), 4, 12};
    // Subtracts half a texel (0x8000 in 16.16), so a texel centre such as 1.5 passes in as
    // 0x10000.
    auto shifted = [](uint32_t x) { return x - 0x8000u; };
    const SampleCase cases[] = {
        {"centre of texel (1, 1)", shifted(0x18000), shifted(0x18000), 0xFEFDFDFDu},
        {"between four white texels", shifted(0x20000), shifted(0x20000), 0xFCFBFBFBu},
        {"first column takes the last texels of the rows above", shifted(0x8000), shifted(0x20000), 0xFE630063u},
        {"top edge fades to nothing", shifted(0x18000), shifted(0x8000), 0x00000000u},
        {"wholly outside", shifted(0x100000), shifted(0x100000), 0x00000000u},
        {"rows above the first", shifted(0x18000), shifted(0u - 0x30000u), 0x00000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BilinearSample(tex, c.u, c.v), c.expected) << c.name << std::hex << " got " << BilinearSample(tex, c.u, c.v);
}

TEST(BilinearSample, FourOpaqueTexelsStayWithinTheirRange)
{
    // Weights sum to 0xFFFE: over opaque white fa stays 251..254 and the colour 250..253.
    std::vector<uint32_t> texels(9, 0xFFFFFFFFu);
    Kit::RasterTexture tex{texels.data(), 3, 9};
    // fu takes 18 values from 0 to 0xFFFF (17 × 0x0F0F = 0xFFFF) and fv takes 19. The base of
    // 0x10000 keeps all four neighbours inside the 3 × 3 texture.
    for (uint32_t fu = 0; fu < 0x10000; fu += 0x0F0F) {
        for (uint32_t fv = 0; fv < 0x10000; fv += 0x0E0F) {
            uint32_t s = BilinearSample(tex, 0x10000 + fu, 0x10000 + fv);
            uint32_t fa = s >> 24;
            EXPECT_GE(fa, 251u);
            EXPECT_LE(fa, 254u);
            for (int shift : {0, 8, 16}) {
                uint32_t c = (s >> shift) & 0xFF;
                EXPECT_GE(c, 250u);
                EXPECT_LE(c, 253u);
                // The premultiplied colour must stay strictly below its alpha.
                EXPECT_LT(c, fa);
            }
        }
    }
}

TEST(TexelFetch, IndexWrapsIntoTheNextRowAndNotPastTheEnd)
{
    std::vector<uint32_t> texels = {1, 2, 3, 4, 5, 6};
    Kit::RasterTexture tex{texels.data(), 3, 6};
    // The index is v × width + u = 1 × 3 + 1 = 4, and texels[4] holds 5.
    EXPECT_EQ(FetchTexel(tex, 0x10000, 0x10000), 5u);
    EXPECT_EQ(FetchTexel(tex, 0x3FFFF, 0), 4u);          // u >> 16 = width: next row's first texel
    EXPECT_EQ(FetchTexel(tex, 0x30000, 0x10000), 0u);    // past the last texel
    EXPECT_EQ(FetchTexel(tex, 0u - 1u, 0), 0u);          // negative u
    EXPECT_EQ(FetchTexel(tex, 0, 0u - 0x10000u), 0u);    // negative v
}

}  // namespace

namespace {

TEST(PixelWriters, ArgbBlendMatchesTheDivisionForEveryInput)
{
    // Every destination alpha and channel, every coverage and source term, against the plain
    // formula with its three divisions; channel values sampled in steps to keep the test short.
    for (uint32_t da = 0; da < 256; ++da) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t c : {0u, 1u, 77u, 128u, 254u, 255u}) {
                // a is the combined alpha before the −1 stored in the alpha byte. It reaches 0
                // only when da = 0 and s = 0, since only then is (256 × 256) >> 8 = 256.
                uint32_t a = 256 - (((256 - da) * (256 - s)) >> 8);
                // The channels c, 255 − c and c / 2 give three different destination values per
                // step.
                uint32_t d = (da << 24) | (c << 16) | ((255 - c) << 8) | (c / 2);
                // The source term is passed straight to Blend, unscaled, with blue fixed at 255.
                uint32_t term = ((255 - c) << 16) | (c << 8) | 255;
                uint32_t p = d;
                Dest<0>::Blend(&p, term, s);
                if (a == 0) {
                    // Zero combined alpha must leave the pixel untouched.
                    ASSERT_EQ(p, d);
                    continue;
                }
                auto channel = [&](uint32_t shift) {
                    // e is the destination channel weighted by its own alpha.
                    uint32_t e = (((d >> shift) & 0xFF) * da) >> 8;
                    return ((e * (256 - s) + 256 * ((term >> shift) & 0xFF)) / a) & 0xFF;
                };
                ASSERT_EQ(p, ((a - 1) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0)) << da << " " << s << " " << c;
            }
        }
    }
}

}  // namespace

namespace {

TEST(PixelWriters, ReciprocalDivisionIsExactBelowTwoToTheSeventeen)
{
    // The largest channel numerator of the previous test's formula is 254 × 256 + 256 × 255 =
    // 130304, below 2^17, so this range covers it.
    for (uint32_t a = 1; a <= 256; ++a) {
        uint32_t wrong = 0;
        for (uint32_t x = 0; x < (1u << 17); ++x)
            wrong += Kit::RasterPixel::DivideSmall(x, a) != x / a;
        ASSERT_EQ(wrong, 0u) << a;
    }
}

}  // namespace
