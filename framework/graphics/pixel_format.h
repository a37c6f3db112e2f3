// The display's pixel layout as the software images see it (channel masks, bit counts and shifts),
// and the conversion of 0xAARRGGBB pixels to and from the premultiplied native form.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace Kit {

// One display pixel format: the surface layout (bit count and channel masks) and each channel's
// bit count and shift. The display fills it from its surface description; the memory images read
// it to build and undo their native alpha data, the surface routines to place channels.
struct PixelFormat : Platform::PixelFormat {
    int32_t mRedBits = 8;
    int32_t mGreenBits = 8;
    int32_t mBlueBits = 8;
    int32_t mRedShift = 16;
    int32_t mGreenShift = 8;
    int32_t mBlueShift = 0;

    static constexpr PixelFormat Argb8888() { return PixelFormat(); }
    static constexpr PixelFormat Rgb565() { return PixelFormat{Platform::PixelFormat::Rgb565(), 5, 6, 5, 11, 5, 0}; }
    static constexpr PixelFormat Rgb555() { return PixelFormat{Platform::PixelFormat::Rgb555(), 5, 5, 5, 10, 5, 0}; }
};

namespace PixelOps {

// Native premultiplied pixel of an 0xAARRGGBB pixel: each channel ((c * (a + 1)) >> (16 - n)) << s,
// masked, or-ed with a << 24 (the alpha byte stays on top even for 16-bit formats).
constexpr uint32_t ToNative(uint32_t p, const PixelFormat& f)
{
    uint32_t a = p >> 24;
    auto channel = [a](uint32_t c, uint32_t mask, int32_t bits, int32_t shift) {
        return (((c * (a + 1)) >> (16 - bits)) << shift) & mask;
    };
    return (a << 24) | channel((p >> 16) & 0xFF, f.mRedMask, f.mRedBits, f.mRedShift) |
           channel((p >> 8) & 0xFF, f.mGreenMask, f.mGreenBits, f.mGreenShift) |
           channel(p & 0xFF, f.mBlueMask, f.mBlueBits, f.mBlueShift);
}

// The 0xAARRGGBB pixel back from a native one: per channel
// c = ((M & ((t & M) * 256 / (a + 1))) * 256) >> (s + n), in unsigned 32-bit arithmetic.
constexpr uint32_t FromNative(uint32_t t, const PixelFormat& f)
{
    uint32_t a = t >> 24;
    auto channel = [t, a](uint32_t mask, int32_t bits, int32_t shift) {
        return ((mask & ((t & mask) * 256u / (a + 1))) * 256u) >> (shift + bits);
    };
    return (a << 24) | (channel(f.mRedMask, f.mRedBits, f.mRedShift) << 16) |
           (channel(f.mGreenMask, f.mGreenBits, f.mGreenShift) << 8) |
           channel(f.mBlueMask, f.mBlueBits, f.mBlueShift);
}

}  // namespace PixelOps
}  // namespace Kit
