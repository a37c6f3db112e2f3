// Pixel addressing, per-depth dispatch and the spread forms of 16-bit pixels shared by the surface
// fill, line and blit routines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/rasteriser/simd.h"
#include "framework/graphics/surface_draw.h"

namespace Kit::SurfaceDraw {
class IDrawRecorder;
}

namespace Kit::SurfaceDraw::Detail {

// The recorder of the drawing routines (surface_draw_test_hooks.h); null while nothing records.
extern IDrawRecorder* gDrawRecorder;

using PixelOps::SimdPixels;

template <typename P>
inline P* RowOf(const Target& t, int32_t y)
{
    return reinterpret_cast<P*>(t.mBits + static_cast<ptrdiff_t>(y) * t.mPitch);
}

// Runs f with a value of the pixel type (uint16_t or uint32_t); other depths run nothing.
template <typename F>
inline void ByDepth(const Target& t, F&& f)
{
    if (t.mBits == nullptr)
        return;
    if (t.Is16())
        f(uint16_t{});
    else if (t.Is32())
        f(uint32_t{});
}

// The part of a rectangle inside the target.
inline Rect InsideTarget(const Target& t, const Rect& r) { return r.Intersection(Rect(0, 0, t.mWidth, t.mHeight)); }

// min(i, 2^bits - 1): the display's saturation tables, entry by entry.
inline uint32_t Saturate(uint32_t i, int32_t bits)
{
    uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    return std::min(i, max);
}

constexpr uint32_t kM565 = 0x07E0F81Fu;
constexpr uint32_t kM555 = 0x03E07C1Fu;
// The 16-bit pixel with its green field moved to the upper half.
constexpr uint32_t Spread(uint32_t v, uint32_t m) { return (v * 0x10001u) & m; }
// The spread form folded back into 16 bits.
constexpr uint32_t Fold(uint32_t v) { return (v | (v >> 16)) & 0xFFFFu; }
// An 0xAARRGGBB colour in spread 5-6-5 and 5-5-5 form.
constexpr uint32_t Color565(uint32_t c) { return ((c & 0xFC00u) << 11) | ((c >> 3) & 0x1Fu) | ((c >> 8) & 0xF800u); }
constexpr uint32_t Color555(uint32_t c) { return ((c >> 3) & 0x1Fu) | ((c >> 9) & 0x7C00u) | ((c & 0xF800u) << 10); }
// A native 16-bit value in spread form.
constexpr uint32_t Native565(uint32_t p) { return ((p & 0x7E0u) << 16) | (p & 0xF81Fu); }
constexpr uint32_t Native555(uint32_t p) { return ((p & 0x3E0u) << 16) | (p & 0x7C1Fu); }

// True for 32-bit pixels whose three channels are whole bytes: the saturation tables then amount to
// a saturating byte add.
inline bool HasByteChannels(const Target& t)
{
    return t.Is32() && t.mRedBits == 8 && t.mGreenBits == 8 && t.mBlueBits == 8 && (t.mRedShift & 7) == 0 &&
           (t.mGreenShift & 7) == 0 && (t.mBlueShift & 7) == 0 &&
           (t.mRedMask | t.mGreenMask | t.mBlueMask) == (0xFFu << t.mRedShift | 0xFFu << t.mGreenShift | 0xFFu << t.mBlueShift);
}

#if KIT_SIMD_AVX2
// AddSaturateBytes eight pixels at a time up to the last whole eight of n; returns the pixels done.
template <bool kConstant>
KIT_TARGET_AVX2 inline int32_t AddSaturateBytesAvx2(uint32_t* d, const uint32_t* add, uint32_t constant,
                                                    uint32_t colourMask, int32_t n)
{
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(colourMask));
    const __m256i c = _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(constant)), keep);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), keep);
        const __m256i av =
            kConstant ? c : _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + i)), keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(dv, av));
    }
    return i;
}
#endif

// d[i] = the three channel bytes (colourMask) of d[i] plus add[i] (or plus the constant when add is
// null), each saturated at 255; the other byte becomes 0. The same as T[ch(d) + ch(add)] << s per
// channel for 8-bit channels.
inline void AddSaturateBytes(uint32_t* d, const uint32_t* add, uint32_t constant, uint32_t colourMask, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_AVX2
    if (PixelOps::Avx2Enabled())
        i = add ? AddSaturateBytesAvx2<false>(d, add, constant, colourMask, n)
                : AddSaturateBytesAvx2<true>(d, add, constant, colourMask, n);
#endif
#if KIT_SIMD_SSE2
    const __m128i keep = _mm_set1_epi32(static_cast<int>(colourMask));
    const __m128i c = _mm_and_si128(_mm_set1_epi32(static_cast<int>(constant)), keep);
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i dv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), keep);
        __m128i av = add ? _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i)), keep) : c;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dv, av));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = (add ? add[i] : constant) & colourMask;
        const uint32_t v = d[i] & colourMask;
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= std::min<uint32_t>(((v >> s) & 0xFF) + ((a >> s) & 0xFF), 255u) << s;
        d[i] = out;
    }
}

}  // namespace Kit::SurfaceDraw::Detail
