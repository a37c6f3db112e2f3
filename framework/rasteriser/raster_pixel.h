// Per-pixel arithmetic of the triangle fillers: texel fetch, bilinear sample, shading and the pixel
// writers of the four destination formats. Internal to the rasteriser (and its tests).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "framework/rasteriser/rasteriser.h"

namespace Kit::RasterPixel {

// Point-sampled texel at (u, v) in texels × 65536. The index wraps modulo 2^32 and is checked only
// against the texel count, so a negative coordinate reads 0 and u past the row end reads on into
// the next row.
inline uint32_t FetchTexel(const RasterTexture& tex, uint32_t u, uint32_t v)
{
    uint32_t index = (v >> 16) * static_cast<uint32_t>(tex.width) + (u >> 16);
    return index < static_cast<uint32_t>(tex.texelCount) ? tex.bits[index] : 0u;
}

inline uint32_t FetchIndex(const RasterTexture& tex, uint32_t index)
{
    return index < static_cast<uint32_t>(tex.texelCount) ? tex.bits[index] : 0u;
}

// Bilinear sample at the already half-texel-shifted point (u', v'). Returns the premultiplied
// colour in bits 0..23 and the coverage fa (0..254) in bits 24..31, laid out like a texel. The
// four weights always sum to 0xFFFE; texels outside the texture count as transparent black.
inline uint32_t BilinearSample(const RasterTexture& tex, uint32_t u, uint32_t v)
{
    // Floor in texels, one lower when the coordinate is at or below zero; fractions forced odd so
    // that 0x10000 - f stays within 16 bits and each weight is one 32-bit product.
    int32_t x0 = static_cast<int32_t>(u & 0xFFFF0000u) >> 16;
    if (static_cast<int32_t>(u) <= 0)
        x0 -= 1;
    int32_t y0 = static_cast<int32_t>(v & 0xFFFF0000u) >> 16;
    if (static_cast<int32_t>(v) <= 0)
        y0 -= 1;
    uint32_t fu = (u & 0xFFFEu) + 1;
    uint32_t fv = (v & 0xFFFEu) + 1;

    uint32_t width = static_cast<uint32_t>(tex.width);
    uint32_t i = static_cast<uint32_t>(y0) * width + static_cast<uint32_t>(x0);
    uint32_t t00, t10, t01, t11;
    const uint32_t count = static_cast<uint32_t>(tex.texelCount);
    if (i < count && i + width + 1 < count) {
        // All four inside the texture (the common case): one test instead of four.
        const uint32_t* p = tex.bits + i;
        t00 = p[0];
        t10 = p[1];
        t01 = p[width];
        t11 = p[width + 1];
    } else {
        t00 = FetchIndex(tex, i);
        t10 = FetchIndex(tex, i + 1);
        t01 = FetchIndex(tex, i + width);
        t11 = FetchIndex(tex, i + width + 1);
    }

    uint32_t w00 = ((0x10000u - fu) * (0x10000u - fv)) >> 16;
    uint32_t w10 = ((0x10000u - fv) * fu) >> 16;
    uint32_t w01 = ((0x10000u - fu) * fv) >> 16;
    uint32_t w11 = (fu * fv) >> 16;

    uint32_t a00 = (w00 * (t00 >> 24)) >> 16;
    uint32_t a10 = (w10 * (t10 >> 24)) >> 16;
    uint32_t a01 = (w01 * (t01 >> 24)) >> 16;
    uint32_t a11 = (w11 * (t11 >> 24)) >> 16;
    uint32_t fa = a00 + a10 + a01 + a11;

    // Red and blue summed in one word under the mask 0x00FF00FF, green in another: a channel sum
    // is at most 255 × fa < 2^16, so blue never carries into red and red stays below 2^32.
    uint32_t redBlue = (t00 & 0x00FF00FFu) * a00 + (t10 & 0x00FF00FFu) * a10 + (t01 & 0x00FF00FFu) * a01 +
                       (t11 & 0x00FF00FFu) * a11;
    uint32_t green = (t00 & 0xFF00u) * a00 + (t10 & 0xFF00u) * a10 + (t01 & 0xFF00u) * a01 + (t11 & 0xFF00u) * a11;
    return (fa << 24) | ((redBlue >> 8) & 0x00FF00FFu) | ((green >> 8) & 0xFF00u);
}

// (c × a) >> 8 for each channel of a 0x00RRGGBB colour, two channels per multiplication.
inline uint32_t ScaleChannels(uint32_t rgb, uint32_t a)
{
    uint32_t rb = (((rgb & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    uint32_t g = (((rgb & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return rb | g;
}

// (c × m.c) >> 8 per channel, with a separate factor (0..255) for each channel.
inline uint32_t ModulateChannels(uint32_t rgb, uint32_t mr, uint32_t mg, uint32_t mb)
{
    uint32_t r = ((((rgb >> 16) & 0xFFu) * mr) >> 8) << 16;
    uint32_t g = ((((rgb >> 8) & 0xFFu) * mg) >> 8) << 8;
    uint32_t b = ((rgb & 0xFFu) * mb) >> 8;
    return r | g | b;
}

// Source terms of an untextured blend into 32-bit ARGB, taken from the 16.16 channel interpolants
// (0..0xFFFFFF): red keeps 16 fraction bits, green 8, blue none.
inline uint32_t GouraudArgbTerms(uint32_t r, uint32_t g, uint32_t b, uint32_t s)
{
    uint32_t sr = (r * s) >> 24;
    uint32_t sg = (((g >> 8) * s) >> 16) & 0xFFu;
    uint32_t sb = (((b >> 16) * s) >> 8) & 0xFFu;
    return (sr << 16) | (sg << 8) | sb;
}

// The pixel writers. Opaque stores the colour; Blend mixes the source term (the straight colour
// already scaled by the coverage, or a premultiplied colour as it is) with coverage s.
template <int Group>
struct Dest;

// ceil(2^32 / a) for a = 1 .. 256: (x × kReciprocal[a]) >> 32 equals x / a for every x below 2^17
// (the error stays below x × a / 2^32 < 1 / a), which covers every blend dividend below.
inline constexpr auto kReciprocal = [] {
    std::array<uint64_t, 257> table{};
    for (uint64_t a = 1; a <= 256; ++a)
        table[a] = ((uint64_t{1} << 32) + a - 1) / a;
    return table;
}();

inline uint32_t DivideSmall(uint32_t x, uint32_t a)
{
    return static_cast<uint32_t>((x * kReciprocal[a]) >> 32);
}

// 32-bit ARGB: composites over the destination's own alpha and stores the combined alpha.
template <>
struct Dest<0> {
    using Pixel = uint32_t;
    static void Opaque(Pixel* p, uint32_t rgb) { *p = 0xFF000000u | rgb; }
    static void Blend(Pixel* p, uint32_t term, uint32_t s)
    {
        uint32_t d = *p;
        uint32_t da = d >> 24;
        uint32_t a = 256 - (((256 - da) * (256 - s)) >> 8);
        if (a == 0)
            return;  // coverage 0 over alpha 0: neither side contributes, keep the pixel
        uint32_t inv = 256 - s;
        uint32_t er = (((d >> 16) & 0xFFu) * da) >> 8;
        uint32_t eg = (((d >> 8) & 0xFFu) * da) >> 8;
        uint32_t eb = ((d & 0xFFu) * da) >> 8;
        // Dividends stay below 254 × 256 + 256 × 255 < 2^17.
        uint32_t r = DivideSmall(er * inv + 256 * ((term >> 16) & 0xFFu), a) & 0xFFu;
        uint32_t g = DivideSmall(eg * inv + 256 * ((term >> 8) & 0xFFu), a) & 0xFFu;
        uint32_t b = DivideSmall(eb * inv + 256 * (term & 0xFFu), a) & 0xFFu;
        *p = ((a - 1) << 24) | (r << 16) | (g << 8) | b;
    }
};

// 32-bit RGB: the alpha byte is never read and always written as 0xFF.
template <>
struct Dest<1> {
    using Pixel = uint32_t;
    static void Opaque(Pixel* p, uint32_t rgb) { *p = 0xFF000000u | rgb; }
    static void Blend(Pixel* p, uint32_t term, uint32_t s)
    {
        *p = 0xFF000000u | (term + ScaleChannels(*p & 0x00FFFFFFu, 255 - s));
    }
};

// 16-bit 5-6-5 (Green6) and 5-5-5: fields hold the top bits of each channel, no rounding or
// dithering; the destination weighs ((255 - s) >> 3) / 32.
template <bool Green6>
struct Dest16 {
    using Pixel = uint16_t;
    static constexpr uint32_t kRedBlueMask = Green6 ? 0xF81Fu : 0x7C1Fu;
    static constexpr uint32_t kGreenMask = Green6 ? 0x07E0u : 0x03E0u;

    static uint32_t Pack(uint32_t rgb)
    {
        uint32_t r = (rgb >> 16) & 0xFFu;
        uint32_t g = (rgb >> 8) & 0xFFu;
        uint32_t b = rgb & 0xFFu;
        if constexpr (Green6)
            return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        else
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
    static void Opaque(Pixel* p, uint32_t rgb) { *p = static_cast<uint16_t>(Pack(rgb)); }
    static void Blend(Pixel* p, uint32_t term, uint32_t s)
    {
        uint32_t d = *p;
        uint32_t k = (255 - s) >> 3;
        uint32_t dst = ((((d & kRedBlueMask) * k) >> 5) & kRedBlueMask) |
                       ((((d & kGreenMask) * k) >> 5) & kGreenMask);
        *p = static_cast<uint16_t>(dst + Pack(term));
    }
};

template <>
struct Dest<2> : Dest16<true> {};
template <>
struct Dest<3> : Dest16<false> {};

// Clamps a 16.16 channel interpolant into 0 .. 0xFFFFFF: at a triangle's fringe the rounding of the
// walk can carry it a little below 0 or above 255.
inline uint32_t ClampChannel(uint32_t q)
{
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(q), 0, 0xFFFFFF));
}

}  // namespace Kit::RasterPixel
