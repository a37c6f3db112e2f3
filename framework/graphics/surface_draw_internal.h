// Pixel addressing, per-depth dispatch and the spread forms of 16-bit pixels shared by the surface
// fill, line and blit routines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/graphics/surface_draw.h"

namespace Kit::SurfaceDraw::Detail {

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

}  // namespace Kit::SurfaceDraw::Detail
