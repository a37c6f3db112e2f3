// Whole spans of the untextured gouraud fillers into the 32-bit formats: the scalar pixel of
// raster_pixel.h, and SSE2 / AVX2 kernels that give the same pixels four or eight at a time.
// Internal to the rasteriser (and its tests).
#pragma once

#include <array>
#include <cstdint>

#include "framework/rasteriser/raster_pixel.h"
#include "framework/rasteriser/simd_lanes.h"

namespace Kit::RasterPixel {

// One untextured pixel from its 16.16 interpolants a, r, g, b (clamped here): opaque above alpha
// 240, blended above 8, otherwise left alone.
template <int Group>
inline void GouraudPixel(typename Dest<Group>::Pixel* p, int32_t qa, int32_t qr, int32_t qg, int32_t qb)
{
    using D = Dest<Group>;
    const uint32_t a = ClampChannel(static_cast<uint32_t>(qa));
    const uint32_t r = ClampChannel(static_cast<uint32_t>(qr));
    const uint32_t g = ClampChannel(static_cast<uint32_t>(qg));
    const uint32_t b = ClampChannel(static_cast<uint32_t>(qb));
    const uint32_t rgb = ((r >> 16) << 16) | ((g >> 16) << 8) | (b >> 16);
    if (a > 0xF00000u) {
        D::Opaque(p, rgb);
    } else if (a > 0x80000u) {
        const uint32_t s = a >> 16;
        if constexpr (Group == 0)
            D::Blend(p, GouraudArgbTerms(r, g, b, s), s);
        else
            D::Blend(p, ScaleChannels(rgb, s), s);
    }
}

// A shaded source term into a pixel: blended with coverage s (0..255), stored opaque for s = 256
// (kOpaqueTerm), left alone for a negative s (kNoTerm).
inline constexpr int32_t kOpaqueTerm = 256;
inline constexpr int32_t kNoTerm = -1;
template <int Group>
inline void WriteTerm(typename Dest<Group>::Pixel* p, uint32_t term, int32_t s)
{
    if (s == kOpaqueTerm)
        Dest<Group>::Opaque(p, term);
    else if (s >= 0)
        Dest<Group>::Blend(p, term, static_cast<uint32_t>(s));
}

// Interpolant i steps on: q + n × step, wrapping like the per-pixel additions.
inline int32_t StepOn(int32_t q, int32_t step, int32_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(q) + static_cast<uint32_t>(step) * static_cast<uint32_t>(n));
}

// The source term of a texel and its coverage as WriteTerm takes them. A filtered texel (a
// bilinear sample) holds a premultiplied colour and its coverage in the alpha byte; a point-sampled
// one a straight colour. The colour is modulated by k when Modulate, and then scaled by k's alpha
// (filtered) or by the coverage (point-sampled, unless opaque). The coverage is the texel alpha
// with TexelAlpha (none at 8 or below), 255 without, times k's alpha / 256 when Modulate; opaque at
// 240 and above.
template <bool Filter, bool TexelAlpha, bool Modulate>
inline int32_t TexelTerm(uint32_t texel, const RasterColor& k, uint32_t& term)
{
    const uint32_t t = TexelAlpha ? texel >> 24 : 255u;
    if (TexelAlpha && t <= 8) {
        term = 0;
        return kNoTerm;
    }
    uint32_t rgb = texel & 0x00FFFFFFu;
    uint32_t coverage = t;
    if constexpr (Modulate) {
        const uint32_t ma = static_cast<uint32_t>(k.a);
        rgb = ModulateChannels(rgb, static_cast<uint32_t>(k.r), static_cast<uint32_t>(k.g), static_cast<uint32_t>(k.b));
        if constexpr (Filter)
            rgb = ScaleChannels(rgb, ma);  // premultiplied: scaled by the alpha as well
        coverage = (t * ma) >> 8;
    }
    if (coverage >= 240) {
        term = rgb;
        return kOpaqueTerm;
    }
    term = Filter ? rgb : ScaleChannels(rgb, coverage);
    return static_cast<int32_t>(coverage);
}

// The texel at (u, v): a bilinear sample (Filter) or the point-sampled texel.
template <bool Filter>
inline uint32_t SampleTexel(const RasterTexture& tex, uint32_t u, uint32_t v)
{
    return Filter ? BilinearSample(tex, u, v) : FetchTexel(tex, u, v);
}

// The kernels, once for each instruction set: the AVX2 copy is compiled for AVX2 alone.
#if KIT_SIMD_SSE2
namespace SpanSse2 {
using S = PixelOps::Lanes::Sse2;
using PixelOps::Lanes::OnSse2::Divide;
#define KIT_SPAN_TARGET
#include "framework/rasteriser/raster_span_kernel.inc"
#undef KIT_SPAN_TARGET
}  // namespace SpanSse2
#if KIT_SIMD_AVX2
namespace SpanAvx2 {
using S = PixelOps::Lanes::Avx2;
using PixelOps::Lanes::OnAvx2::Divide;
#define KIT_SPAN_TARGET KIT_TARGET_AVX2
#include "framework/rasteriser/raster_span_kernel.inc"
#undef KIT_SPAN_TARGET
}  // namespace SpanAvx2
#endif
#endif

// Shades the n pixels of an untextured span into a 32-bit format (Group 0 or 1): whole vectors
// with SIMD where it is on, the rest pixel by pixel.
template <int Group>
inline void GouraudSpan32(uint32_t* p, int32_t n, const int32_t* q, const int32_t* step)
{
    static_assert(Group == 0 || Group == 1);
    int32_t i = 0;
#if KIT_SIMD_SSE2
    auto from = [&](int32_t first) {
        return std::array<int32_t, 4>{StepOn(q[0], step[0], first), StepOn(q[1], step[1], first),
                                      StepOn(q[2], step[2], first), StepOn(q[3], step[3], first)};
    };
    i = PixelOps::Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return SpanAvx2::GouraudSpan<Group>(p + first, count, from(first).data(), step);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return SpanSse2::GouraudSpan<Group>(p + first, count, from(first).data(), step);
        });
#endif
    int32_t qa = StepOn(q[0], step[0], i), qr = StepOn(q[1], step[1], i), qg = StepOn(q[2], step[2], i),
            qb = StepOn(q[3], step[3], i);
    for (; i < n; ++i) {
        GouraudPixel<Group>(p + i, qa, qr, qg, qb);
        qa = StepOn(qa, step[0], 1);
        qr = StepOn(qr, step[1], 1);
        qg = StepOn(qg, step[2], 1);
        qb = StepOn(qb, step[3], 1);
    }
}

// Writes n shaded terms into a 32-bit format (Group 0 or 1): whole vectors with SIMD where it is
// on, the rest pixel by pixel.
template <int Group>
inline void TermSpan32(uint32_t* p, const uint32_t* term, const int32_t* s, int32_t n)
{
    static_assert(Group == 0 || Group == 1);
    int32_t i = 0;
#if KIT_SIMD_SSE2
    i = PixelOps::Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return SpanAvx2::TermSpan<Group>(p + first, term + first, s + first, count);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) { return SpanSse2::TermSpan<Group>(p + first, term + first, s + first, count); });
#endif
    for (; i < n; ++i)
        WriteTerm<Group>(p + i, term[i], s[i]);
}

// The texels (SampleTexel) at (u + i × du, v + i × dv) for i = 0 .. n - 1, into out: whole vectors
// with SIMD where it is on, the rest pixel by pixel.
template <bool Filter>
inline void SampleSpan32(const RasterTexture& tex, int32_t u, int32_t v, int32_t du, int32_t dv, uint32_t* out,
                         int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    i = PixelOps::Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return SpanAvx2::SampleSpan<Filter>(tex, StepOn(u, du, first), StepOn(v, dv, first), du, dv, out + first,
                                                count);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return SpanSse2::SampleSpan<Filter>(tex, StepOn(u, du, first), StepOn(v, dv, first), du, dv, out + first,
                                                count);
        });
#endif
    for (; i < n; ++i)
        out[i] = SampleTexel<Filter>(tex, static_cast<uint32_t>(StepOn(u, du, i)), static_cast<uint32_t>(StepOn(v, dv, i)));
}

// The terms and coverages (TexelTerm) of n texels: whole vectors with SIMD where it is on, the rest
// pixel by pixel.
template <bool Filter, bool TexelAlpha, bool Modulate>
inline void TexelTerms32(const uint32_t* texel, const RasterColor& k, uint32_t* term, int32_t* cover, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    i = PixelOps::Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return SpanAvx2::TexelTerms<Filter, TexelAlpha, Modulate>(texel + first, k, term + first, cover + first, count);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return SpanSse2::TexelTerms<Filter, TexelAlpha, Modulate>(texel + first, k, term + first, cover + first, count);
        });
#endif
    for (; i < n; ++i)
        cover[i] = TexelTerm<Filter, TexelAlpha, Modulate>(texel[i], k, term[i]);
}

}  // namespace Kit::RasterPixel
