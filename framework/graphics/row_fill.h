// Filling a row of 16- or 32-bit pixels with one value and copying a row of 32-bit pixels, in
// vector stores at every length: short rows in a few overlapping unaligned stores, long ones in
// aligned stores (fills; 32-byte AVX2 stores from 512 bytes on) or through the C library's memmove
// (copies).
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/rasteriser/simd.h"

namespace Kit::PixelOps {

// memmove of n 32-bit pixels, always a call of the library's routine: the compiler would otherwise
// expand a copy whose length it can bound into `rep movsq`, whose start-up costs more than a short
// row takes to copy and which runs slower than the library's vector loop on long ones.
void MovePixelsOutOfLine(uint32_t* d, const uint32_t* s, size_t n);

// d[0..n) = s[0..n); the two may overlap (a self-blit). Up to 32 pixels are read into registers
// before any is written, which makes the overlap harmless; longer rows go to the library.
inline void CopyRow(uint32_t* d, const uint32_t* s, int32_t n)
{
#if KIT_SIMD_SSE2
    if (n <= 32) {
        auto load = [&](int32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
        auto store = [&](int32_t at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), v); };
        if (n >= 16) {
            // The first sixteen and the last sixteen, overlapping in the middle.
            const __m128i a0 = load(0), a1 = load(4), a2 = load(8), a3 = load(12);
            const __m128i b0 = load(n - 16), b1 = load(n - 12), b2 = load(n - 8), b3 = load(n - 4);
            store(0, a0), store(4, a1), store(8, a2), store(12, a3);
            store(n - 16, b0), store(n - 12, b1), store(n - 8, b2), store(n - 4, b3);
        } else if (n >= 8) {
            const __m128i a0 = load(0), a1 = load(4), b0 = load(n - 8), b1 = load(n - 4);
            store(0, a0), store(4, a1), store(n - 8, b0), store(n - 4, b1);
        } else if (n >= 4) {
            const __m128i a = load(0), b = load(n - 4);
            store(0, a), store(n - 4, b);
        } else if (n >= 2) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), a);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 2), b);
        } else if (n == 1) {
            d[0] = s[0];
        }
        return;
    }
#endif
    if (n > 0)
        MovePixelsOutOfLine(d, s, static_cast<size_t>(n));
}

template <typename P>
inline void FillRow(P* d, int32_t n, P v)
{
    static_assert(sizeof(P) == 2 || sizeof(P) == 4);
    int32_t i = 0;
#if KIT_SIMD_SSE2
    constexpr int32_t kPerVector = 16 / int32_t(sizeof(P));
    if (SimdEnabled() && n >= kPerVector) {
        const __m128i pv =
            sizeof(P) == 4 ? _mm_set1_epi32(static_cast<int>(v)) : _mm_set1_epi16(static_cast<short>(v));
        auto storeU = [&](int32_t at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), pv); };
        if (n < 16 * kPerVector) {
            // Short rows: whole vectors from the start, the last one ending at the row's end (a
            // pixel written twice gets the same value).
            for (; i + kPerVector < n; i += kPerVector)
                storeU(i);
            storeU(n - kPerVector);
            return;
        }
        // One unaligned vector at the start, then aligned ones from the next 16-byte boundary
        // (pixels sit on their own size's boundary), the last one unaligned at the row's end.
        storeU(0);
        i = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15) / int32_t(sizeof(P));

        for (; i + 4 * kPerVector <= n; i += 4 * kPerVector) {
            __m128i* p = reinterpret_cast<__m128i*>(d + i);
            _mm_store_si128(p, pv);
            _mm_store_si128(p + 1, pv);
            _mm_store_si128(p + 2, pv);
            _mm_store_si128(p + 3, pv);
        }
        for (; i + kPerVector <= n; i += kPerVector)
            _mm_store_si128(reinterpret_cast<__m128i*>(d + i), pv);
        if (i < n)
            storeU(n - kPerVector);
        return;
    }
#endif
    for (; i < n; ++i)
        d[i] = v;
}

#if KIT_SIMD_AVX2
// FillRows of rows of at least 32 bytes in 32-byte stores: an unaligned one at each end of a row,
// aligned ones between them, four per step.
template <typename P>
KIT_TARGET_AVX2 void FillRowsAvx2(P* d, size_t pitch, int32_t n, int32_t h, P v)
{
    constexpr int32_t kPerVector = 32 / int32_t(sizeof(P));
    const __m256i pv =
        sizeof(P) == 4 ? _mm256_set1_epi32(static_cast<int>(v)) : _mm256_set1_epi16(static_cast<short>(v));
    for (int32_t y = 0; y < h; ++y, d += pitch) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pv);
        int32_t i = static_cast<int32_t>((32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31) / int32_t(sizeof(P));
        for (; i + 4 * kPerVector <= n; i += 4 * kPerVector) {
            __m256i* p = reinterpret_cast<__m256i*>(d + i);
            _mm256_store_si256(p, pv);
            _mm256_store_si256(p + 1, pv);
            _mm256_store_si256(p + 2, pv);
            _mm256_store_si256(p + 3, pv);
        }
        for (; i + kPerVector <= n; i += kPerVector)
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), pv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - kPerVector), pv);
    }
}
#endif

// h rows of n pixels, pitch pixels apart, filled with v. Rows of 512 bytes and more go to the AVX2
// stores where they run, all rows in one call (faster where the rows stay in the cache: a
// full-screen fill is bound by the store bandwidth either way).
template <typename P>
inline void FillRows(P* d, size_t pitch, int32_t n, int32_t h, P v)
{
#if KIT_SIMD_AVX2
    if (n * int32_t(sizeof(P)) >= 512 && Avx2Enabled()) {
        FillRowsAvx2(d, pitch, n, h, v);
        return;
    }
#endif
    for (int32_t y = 0; y < h; ++y, d += pitch)
        FillRow(d, n, v);
}

}  // namespace Kit::PixelOps
