// Row kernels of the "over" blend shared by the fills and the blits, with an SSE2 body that gives
// exactly the results of the scalar formulas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/graphics/blend_tables.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/rasteriser/simd_lanes.h"

namespace Kit::PixelOps {

#if KIT_SIMD_SSE2
inline __m128i LoadU(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each pixel's alpha copied into all four 16-bit lanes of that pixel (two pixels per register).
inline __m128i BroadcastAlpha16(__m128i px16)
{
    __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

// The blue lane of each of the two pixels held as 16-bit lanes.
inline __m128i BlueLanes16() { return _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1); }

#endif

// The channel fields of a 16-bit pixel format for the vector kernels: each field's mask, shift and
// largest value. Usable() when every mask is one run of at most 8 bits.
struct Fields16 {
    struct Field {
        uint32_t mMask = 0;
        int mShift = 0;
        uint32_t mMax = 0;
    };
    Field mFields[3];
    Fields16(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
    {
        const uint32_t masks[3] = {redMask, greenMask, blueMask};
        for (int i = 0; i < 3; ++i) {
            Field& f = mFields[i];
            f.mMask = masks[i];
            if (f.mMask == 0)
                continue;
            f.mShift = __builtin_ctz(f.mMask);
            f.mMax = f.mMask >> f.mShift;
        }
    }
    bool Usable() const
    {
        for (const Field& f : mFields)
            if (f.mMask > 0xFFFFu || f.mMax > 0xFFu || (f.mMax & (f.mMax + 1)) != 0)
                return false;
        return true;
    }
};

// h rows of n pixels for the kernels that run over a whole blit or fill at once (their set-up done
// once): the destination's and the source's first pixels, each row dPitch and sPitch pixels after
// the one before.
struct Rows {
    uint32_t* d = nullptr;
    size_t dPitch = 0;
    const uint32_t* s = nullptr;
    size_t sPitch = 0;
    int32_t n = 0;
    int32_t h = 0;
    // The same rows from pixel first on, count pixels each.
    Rows From(int32_t first, int32_t count) const { return {d + first, dPitch, s + first, sPitch, count, h}; }
};

#if KIT_SIMD_SSE2
// The first n pixels of p (n below the vector's lanes) in the low lanes of a vector, the other lanes 0
// (LoadFirst), and the low n lanes of a vector stored over them (StoreFirst): a row's last pixels in one
// vector, touching no pixel past them. The unused third argument picks the instruction set.
inline __m128i LoadFirst(const uint32_t* p, int32_t n, __m128i)
{
    __m128i v = n >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                       : _mm_cvtsi32_si128(static_cast<int32_t>(p[0]));
    if (n == 3)
        v = _mm_unpacklo_epi64(v, _mm_cvtsi32_si128(static_cast<int32_t>(p[2])));
    return v;
}
inline void StoreFirst(uint32_t* p, __m128i v, int32_t n)
{
    if (n >= 2)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    else
        p[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    if (n == 3)
        p[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}
#if KIT_SIMD_AVX2
KIT_TARGET_AVX2 inline __m256i FirstLanes(int32_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
KIT_TARGET_AVX2 inline __m256i LoadFirst(const uint32_t* p, int32_t n, __m256i)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
}
KIT_TARGET_AVX2 inline void StoreFirst(uint32_t* p, __m256i v, int32_t n)
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
}
#endif

// The over kernels, once for each instruction set: the AVX2 copy is compiled for AVX2 alone.
namespace OverSse2 {
using S = Lanes::Sse2;
using Lanes::OnSse2::Divide;
#define KIT_OVER_TARGET
#include "framework/graphics/over_lanes.inc"
#undef KIT_OVER_TARGET
}  // namespace OverSse2
#if KIT_SIMD_AVX2
namespace OverAvx2 {
using S = Lanes::Avx2;
using Lanes::OnAvx2::Divide;
#define KIT_OVER_TARGET KIT_TARGET_AVX2
#include "framework/graphics/over_lanes.inc"
#undef KIT_OVER_TARGET
}  // namespace OverAvx2
#endif
#endif

// Source pixels s over destination pixels d, the source alpha being the weight: A' and w come from
// the blend tables (computed in the lanes by the vector kernels), red and green are (s * w + d * (256 - w)) >> 8, blue the same (F1) or with its
// two products rounded apart (F2, kBlueApart). A source alpha of 0 leaves the pixel unchanged.
template <bool kBlueApart>
void OverRow(const BlendTables& bt, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    i = Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return OverAvx2::OverVectors<kBlueApart>(Rows{d + first, 0, s + first, 0, count, 1});
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return OverSse2::OverVectors<kBlueApart>(Rows{d + first, 0, s + first, 0, count, 1});
        });
#endif
    for (; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        size_t at = ((dp >> 24) << 8) | (sp >> 24);
        uint32_t w = bt.mWeight[at];
        uint32_t iw = 256 - w;
        uint32_t blue = kBlueApart ? ((Blue(dp) * iw) >> 8) + ((Blue(sp) * w) >> 8) : (Blue(sp) * w + Blue(dp) * iw) >> 8;
        d[i] = Pack(bt.mAlpha[at], (Red(sp) * w + Red(dp) * iw) >> 8, (Green(sp) * w + Green(dp) * iw) >> 8, blue);
    }
}

}  // namespace Kit::PixelOps
