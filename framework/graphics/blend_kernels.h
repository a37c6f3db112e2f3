// Row kernels of the "over" blend shared by the fills and the blits, with an SSE2 body that gives
// exactly the results of the scalar formulas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/graphics/blend_tables.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/rasteriser/simd.h"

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

// The blend tables' weight w and result alpha A' of four pixels, from each destination pixel's
// alpha and the weight a[k] of the pixel over it: w in the four 16-bit lanes of its pixel (pixels
// 0 and 1 in wLo, 2 and 3 in wHi), A' in the alpha byte of alpha.
struct QuadWeights {
    __m128i wLo, wHi, alpha;
};
inline QuadWeights TableWeights(const BlendTables& bt, const uint32_t* d, const uint32_t* a)
{
    uint16_t w[4];
    uint32_t na[4];
    for (int k = 0; k < 4; ++k) {
        size_t at = ((d[k] >> 24) << 8) | a[k];
        w[k] = bt.mWeight[at];
        na[k] = uint32_t(bt.mAlpha[at]) << 24;
    }
    return {_mm_set_epi16(short(w[1]), short(w[1]), short(w[1]), short(w[1]), short(w[0]), short(w[0]), short(w[0]),
                          short(w[0])),
            _mm_set_epi16(short(w[3]), short(w[3]), short(w[3]), short(w[3]), short(w[2]), short(w[2]), short(w[2]),
                          short(w[2])),
            _mm_set_epi32(int(na[3]), int(na[2]), int(na[1]), int(na[0]))};
}
#endif

// Source pixels s over destination pixels d, the source alpha being the weight: A' and w come from
// the blend tables, red and green are (s * w + d * (256 - w)) >> 8, blue the same (F1) or with its
// two products rounded apart (F2, kBlueApart). A source alpha of 0 leaves the pixel unchanged.
template <bool kBlueApart>
void OverRow(const BlendTables& bt, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i c256 = _mm_set1_epi16(256);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i sv = LoadU(s + i);
        // Four transparent source pixels change nothing.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_andnot_si128(colourMask, sv), zero)) == 0xFFFF)
            continue;
        __m128i dv = LoadU(d + i);
        __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
        __m128i wlo, whi, alpha;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_andnot_si128(colourMask, dv), alphaMask)) == 0xFFFF) {
            // Onto four opaque pixels: A' = 255 and w = (a * 255) / 255 = a, the source alpha.
            wlo = BroadcastAlpha16(sLo);
            whi = BroadcastAlpha16(sHi);
            alpha = alphaMask;
        } else {
            const uint32_t a[4] = {s[i] >> 24, s[i + 1] >> 24, s[i + 2] >> 24, s[i + 3] >> 24};
            QuadWeights q = TableWeights(bt, d + i, a);
            wlo = q.wLo;
            whi = q.wHi;
            alpha = q.alpha;
        }
        auto half = [&](__m128i d16, __m128i s16, __m128i w16) {
            // s * w + d * (256 - w) <= 255 * 256: the sum fits 16 bits.
            __m128i dp = _mm_mullo_epi16(d16, _mm_sub_epi16(c256, w16));
            __m128i sp = _mm_mullo_epi16(s16, w16);
            __m128i joint = _mm_srli_epi16(_mm_add_epi16(dp, sp), 8);
            if (!kBlueApart)
                return joint;
            __m128i apart = _mm_add_epi16(_mm_srli_epi16(dp, 8), _mm_srli_epi16(sp, 8));
            return _mm_or_si128(_mm_and_si128(BlueLanes16(), apart), _mm_andnot_si128(BlueLanes16(), joint));
        };
        __m128i lo = half(_mm_unpacklo_epi8(dv, zero), sLo, wlo);
        __m128i hi = half(_mm_unpackhi_epi8(dv, zero), sHi, whi);
        StoreU(d + i, _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colourMask), alpha));
    }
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
