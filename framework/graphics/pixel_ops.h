// Scalar reference formulas of the software pixel arithmetic on 0xAARRGGBB words: the blends,
// the additive blends, the line pixels and the coverage weights. Every faster path is measured
// against these.
#pragma once

#include <cstdint>

#include "framework/graphics/value_types.h"

namespace Kit::PixelOps {

constexpr uint32_t Alpha(uint32_t p) { return p >> 24; }
constexpr uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
constexpr uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
constexpr uint32_t Blue(uint32_t p) { return p & 0xFF; }
constexpr uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A channel of a caller's colour forced into 0..255, so that table look-ups with d + s stay
// inside the 512-entry saturating table and no product overflows.
constexpr uint32_t ClampChannel(int32_t c) { return c < 0 ? 0u : c > 255 ? 255u : static_cast<uint32_t>(c); }

// The colour's channels as unsigned 0..255 values.
struct Channels {
    uint32_t r, g, b, a;
};
constexpr Channels ClampColor(const Color& c)
{
    return {ClampChannel(c.mRed), ClampChannel(c.mGreen), ClampChannel(c.mBlue), ClampChannel(c.mAlpha)};
}
constexpr bool IsWhite(const Channels& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// Resulting alpha A' = dA + ((255 - dA) * a) / 255 of an "over" with weight a (1..255).
constexpr uint32_t OverAlpha(uint32_t dA, uint32_t a) { return dA + ((255 - dA) * a) / 255; }
// Source weight w = (a * 255) / A' (0..255) of that "over".
constexpr uint32_t OverWeight(uint32_t dA, uint32_t a) { return (a * 255) / OverAlpha(dA, a); }

// The saturating-add table: T[i] = min(i, 255) for i in 0..511.
constexpr uint32_t kSaturatingAddSize = 512;
void FillSaturatingAddTable(uint8_t* table);  // table of kSaturatingAddSize bytes

// F1: the colour (r, g, b) over the destination with weight a; weight 0 leaves it unchanged.
constexpr uint32_t BlendF1(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (a == 0)
        return d;
    uint32_t dA = Alpha(d);
    uint32_t na = OverAlpha(dA, a);
    uint32_t w = (a * 255) / na;
    uint32_t iw = 256 - w;
    return Pack(na, (r * w + Red(d) * iw) >> 8, (g * w + Green(d) * iw) >> 8, (b * w + Blue(d) * iw) >> 8);
}

// F2: source pixel s over a destination with alpha, white colour.
constexpr uint32_t BlendF2(uint32_t d, uint32_t s)
{
    uint32_t sA = Alpha(s);
    if (sA == 0)
        return d;
    uint32_t na = OverAlpha(Alpha(d), sA);
    uint32_t w = (sA * 255) / na;
    uint32_t iw = 256 - w;
    return Pack(na, (Red(d) * iw + Red(s) * w) >> 8, (Green(s) * w + Green(d) * iw) >> 8,
                ((Blue(d) * iw) >> 8) + ((Blue(s) * w) >> 8));
}

// F3: translucent source pixel s over an opaque destination, white colour; the result is opaque.
constexpr uint32_t BlendF3(uint32_t d, uint32_t s)
{
    uint32_t sA = Alpha(s);
    uint32_t iA = 256 - sA;
    return Pack(255, (Red(d) * iA + Red(s) * sA) >> 8, (Green(d) * iA + Green(s) * sA) >> 8,
                ((Blue(d) * iA) >> 8) + ((Blue(s) * sA) >> 8));
}

// F4: source pixel s modulated by a colour that is not grey, over the destination.
constexpr uint32_t BlendF4(uint32_t d, uint32_t s, const Channels& c)
{
    uint32_t m = (c.a * Alpha(s)) / 255;
    if (m == 0)
        return d;
    uint32_t na = OverAlpha(Alpha(d), m);
    uint32_t w = (m * 255) / na;
    uint32_t iw = 256 - w;
    uint32_t r = ((Red(s) * w * c.r + Red(d) * iw * 256) >> 16) & 255;
    uint32_t g = ((((Green(s) * w * c.g) >> 8) + Green(d) * iw) >> 8) & 255;
    uint32_t b = (((Blue(s) * w * c.b) >> 16) + ((Blue(d) * iw) >> 8)) & 255;
    return Pack(na, r, g, b);
}

// F5: source pixel s modulated by a grey colour (grey level g, alpha cA), over the destination.
constexpr uint32_t BlendF5(uint32_t d, uint32_t s, uint32_t grey, uint32_t cA)
{
    uint32_t m = (cA * Alpha(s)) / 255;
    if (m == 0)
        return d;
    uint32_t na = OverAlpha(Alpha(d), m);
    uint32_t w = (m * 255) / na;
    uint32_t iw = 256 - w;
    uint32_t r = (Red(s) * grey) >> 8;
    uint32_t b = (Blue(s) * grey) >> 8;
    return Pack(na, (r * w + Red(d) * iw) >> 8, (((Green(s) * w * grey) >> 8) + Green(d) * iw) >> 8,
                ((b * w) >> 8) + ((Blue(d) * iw) >> 8));
}

// A1: additive, white colour, source without alpha of its own; the destination alpha stays.
constexpr uint32_t AddA1(uint32_t d, uint32_t s, const uint8_t* t)
{
    return Pack(Alpha(d), t[Red(d) + Red(s)], t[Green(d) + Green(s)], t[Blue(d) + Blue(s)]);
}

// A2: additive, white colour, source channels weighted by the source alpha.
constexpr uint32_t AddA2(uint32_t d, uint32_t s, const uint8_t* t)
{
    uint32_t sA = Alpha(s);
    return Pack(Alpha(d), t[Red(d) + ((Red(s) * sA) >> 8)], t[Green(d) + ((Green(s) * sA) >> 8)],
                t[Blue(d) + ((Blue(s) * sA) >> 8)]);
}

// The colour premultiplied by its alpha, per channel (cA * c) / 255, used by A3 and A4.
constexpr Channels Premultiply(const Channels& c)
{
    return {(c.a * c.r) / 255, (c.a * c.g) / 255, (c.a * c.b) / 255, c.a};
}

// A3: additive, coloured (p = premultiplied colour), source without alpha of its own.
constexpr uint32_t AddA3(uint32_t d, uint32_t s, const Channels& p, const uint8_t* t)
{
    return Pack(Alpha(d), t[Red(d) + ((Red(s) * p.r) >> 8)], t[Green(d) + ((Green(s) * p.g) >> 8)],
                t[Blue(d) + ((Blue(s) * p.b) >> 8)]);
}

// A4: additive, coloured (p = premultiplied colour), source with alpha.
constexpr uint32_t AddA4(uint32_t d, uint32_t s, const Channels& p, const uint8_t* t)
{
    uint32_t sA = Alpha(s);
    return Pack(Alpha(d), t[Red(d) + ((Red(s) * p.r * sA) >> 16)], t[Green(d) + ((Green(s) * p.g * sA) >> 16)],
                t[Blue(d) + ((sA * ((Blue(s) * p.b) >> 8)) >> 8)]);
}

// Pixel of the normal (aliased) line. An opaque colour stores (c * 255 + 127) >> 8 per channel,
// so 255 becomes 254; a translucent one mixes with the destination. The result is opaque.
constexpr uint32_t LinePixelNormal(uint32_t d, const Channels& c)
{
    if (c.a == 255)
        return Pack(255, (c.r * 255 + 127) >> 8, (c.g * 255 + 127) >> 8, (c.b * 255 + 127) >> 8);
    uint32_t ia = 256 - c.a;
    auto mix = [&](uint32_t dc, uint32_t cc) {
        return ((dc * ia + 127) >> 8) + ((((cc * c.a + 128) >> 8) * 255 + 127) >> 8);
    };
    return Pack(255, mix(Red(d), c.r), mix(Green(d), c.g), mix(Blue(d), c.b));
}

// Pixel of the additive line: k = (c * cA) / 255 added with saturation; the result is opaque.
constexpr uint32_t LinePixelAdditive(uint32_t d, const Channels& c, const uint8_t* t)
{
    return Pack(255, t[Red(d) + (c.r * c.a) / 255], t[Green(d) + (c.g * c.a) / 255], t[Blue(d) + (c.b * c.a) / 255]);
}

// F1 weight of an anti-aliased line pixel with coverage k (0..255).
constexpr uint32_t LineCoverageWeight(uint32_t cA, uint32_t k) { return cA == 255 ? k : ((cA + 1) * k) >> 8; }

// F1 weight of a coverage-map byte (0..255) in the scan-line fill.
constexpr uint32_t FillCoverageWeight(uint32_t cA, uint32_t coverage) { return (cA * (coverage + 1)) >> 8; }

}  // namespace Kit::PixelOps
