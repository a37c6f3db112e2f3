// Filling a row of 16- or 32-bit pixels with one value: 64 bytes per step in aligned vector stores.
// (32-byte AVX2 stores measured no faster: a full-screen fill is bound by the store bandwidth.)
#pragma once

#include <cstdint>

#include "framework/rasteriser/simd.h"

namespace Kit::PixelOps {

template <typename P>
inline void FillRow(P* d, int32_t n, P v)
{
    static_assert(sizeof(P) == 2 || sizeof(P) == 4);
    int32_t i = 0;
#if KIT_SIMD_SSE2
    constexpr int32_t kPerVector = 16 / int32_t(sizeof(P));
    if (SimdEnabled() && n >= 8 * kPerVector) {
        // Pixels one by one up to a 16-byte boundary (pixels sit on their own size's boundary).
        while ((reinterpret_cast<uintptr_t>(d + i) & 15) != 0)
            d[i++] = v;
        const __m128i pv =
            sizeof(P) == 4 ? _mm_set1_epi32(static_cast<int>(v)) : _mm_set1_epi16(static_cast<short>(v));
        for (; i + 4 * kPerVector <= n; i += 4 * kPerVector) {
            __m128i* p = reinterpret_cast<__m128i*>(d + i);
            _mm_store_si128(p, pv);
            _mm_store_si128(p + 1, pv);
            _mm_store_si128(p + 2, pv);
            _mm_store_si128(p + 3, pv);
        }
        for (; i + kPerVector <= n; i += kPerVector)
            _mm_store_si128(reinterpret_cast<__m128i*>(d + i), pv);
    }
#endif
    for (; i < n; ++i)
        d[i] = v;
}

}  // namespace Kit::PixelOps
