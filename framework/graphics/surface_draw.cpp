// Fills, aliased and anti-aliased lines and the coverage fill on memory laid out like a locked
// surface, in the surface's own 16- or 32-bit pixel format.
#include "framework/graphics/surface_draw.h"

#include <cmath>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/line_walk.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/row_fill.h"
#include "framework/graphics/surface_draw_internal.h"
#include "framework/graphics/surface_draw_test_hooks.h"

namespace Kit::SurfaceDraw {

// Null at start. The fills in this file report each call here before drawing when it is set; null
// records nothing.
IDrawRecorder* Detail::gDrawRecorder = nullptr;

// Only the pointer is stored, so the recorder has to stay alive while draws can still reach it;
// passing null stops the reporting.
void SetDrawRecorder(IDrawRecorder* recorder)
{
    Detail::gDrawRecorder = recorder;
}

using namespace Detail;
using PixelOps::Channels;
using PixelOps::ClampColor;

// Copies the lock's memory, pitch and size, then layers the two formats. The lock's bits stay
// owned by the lock; the target only points into them.
Target Target::FromLock(const Platform::SurfaceLock& lock, const PixelFormat& display, bool rgbOrdered)
{
    Target t;
    t.mBits = lock.bits;
    t.mPitch = lock.pitch;
    t.mWidth = lock.width;
    t.mHeight = lock.height;
    // The surface's own layout, the display's channel bit counts and shifts.
    static_cast<PixelFormat&>(t) = display;
    // This comes after the display's format, so whatever part of that format the
    // Platform::PixelFormat base holds is replaced by the lock's; swapping the two assignments
    // would keep the display's instead.
    static_cast<Platform::PixelFormat&>(t) = lock.format;
    t.mRGBOrdered = rgbOrdered;
    return t;
}

// Uses f both as the lock's format and as the display's. The target counts as RGB-ordered when the
// masks rise from blue to red: 5-6-5 masks 0x001F < 0x07E0 < 0xF800 give true, a layout with blue
// in the top bits gives false.
Target Target::FromBuffer(void* bits, int32_t pitch, int32_t width, int32_t height, const PixelFormat& f)
{
    Platform::SurfaceLock lock;
    lock.bits = static_cast<uint8_t*>(bits);
    lock.pitch = pitch;
    lock.width = width;
    lock.height = height;
    lock.format = f;
    return FromLock(lock, f, f.mBlueMask < f.mGreenMask && f.mGreenMask < f.mRedMask);
}

// Each 0–255 channel times its mask, over 256, keeps only the mask's bits and truncates. For
// example, r = 200 with mask 0xFF0000 gives 200 × 0xFF00 = 0xC73800, masked to 0xC70000, that is
// 199.
uint32_t Target::ConvertColor(uint32_t r, uint32_t g, uint32_t b) const
{
    return (((b * mBlueMask) >> 8) & mBlueMask) | (((g * mGreenMask) >> 8) & mGreenMask) |
           (((r * mRedMask) >> 8) & mRedMask);
}

namespace {

// Every pixel of the rectangle through f(d).
template <typename P, typename F>
void ForRect(const Target& t, const Rect& rect, F f)
{
    // Clipped first; where the rectangle misses the image, the width or height is not positive and
    // neither loop runs.
    Rect r = InsideTarget(t, rect);
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
        P* row = RowOf<P>(t, y) + r.mX;
        for (int32_t x = 0; x < r.mWidth; ++x)
            row[x] = static_cast<P>(f(static_cast<uint32_t>(row[x])));
    }
}

// The additive value of one pixel: per channel T[((d & m) >> s) + term] << s, or-ed.
struct AdditiveTerms {
    // Per-channel increments, already reduced to each field's width.
    uint32_t r, g, b;
    // For example, red 255 at alpha 128 gives 255 × 128 / 255 = 128; for a 5-bit red field that is
    // 128 >> 3 = 16 steps added per pixel.
    AdditiveTerms(const Target& t, const Channels& c)
        : r(((c.a * c.r) / 255) >> (8 - t.mRedBits)), g(((c.a * c.g) / 255) >> (8 - t.mGreenBits)),
          b(((c.a * c.b) / 255) >> (8 - t.mBlueBits))
    {
    }
    uint32_t Apply(const Target& t, uint32_t d) const
    {
        auto ch = [d](uint32_t m, int32_t s, int32_t n, uint32_t term) {
            // The field is shifted down, raised by its term and saturated at n bits, so a bright
            // destination stays at the field's top value instead of wrapping into the next
            // channel.
            return Saturate(((d & m) >> s) + term, n) << s;
        };
        return ch(t.mRedMask, t.mRedShift, t.mRedBits, r) | ch(t.mGreenMask, t.mGreenShift, t.mGreenBits, g) |
               ch(t.mBlueMask, t.mBlueShift, t.mBlueBits, b);
    }
};

// The value a normal line pixel receives: with rounding half a mask, the same for both depths.
struct LineValue {
    // Both the opaque value and the colour part are computed once per line, so each plotted pixel
    // only does the destination half.
    const Target& t;
    Channels c;
    uint32_t opaque = 0;
    uint32_t colourPart = 0;
    LineValue(const Target& target, const Channels& colour) : t(target), c(colour)
    {
        auto term = [](uint32_t ch, uint32_t m) { return ((ch * m + (m >> 1)) >> 8) & m; };
        opaque = term(c.b, t.mBlueMask) | term(c.g, t.mGreenMask) | term(c.r, t.mRedMask);
        // Rounds ch × a / 256 to the nearest: ch 255 at alpha 128 gives (32640 + 128) >> 8 = 128.
        auto k = [&](uint32_t ch) { return (ch * c.a + 128) >> 8; };
        colourPart = term(k(c.r), t.mRedMask) + term(k(c.g), t.mGreenMask) + term(k(c.b), t.mBlueMask);
    }
    uint32_t Apply(uint32_t d) const
    {
        // Full alpha replaces the pixel outright, without reading d.
        if (c.a == 255)
            return opaque;
        uint32_t ia = 256 - c.a;
        // Adding m >> 1 before the shift rounds the destination product to the nearest step
        // instead of down.
        auto dest = [&](uint32_t m) { return ((((d & m) * ia) + (m >> 1)) >> 8) & m; };
        return colourPart + dest(t.mRedMask) + dest(t.mGreenMask) + dest(t.mBlueMask);
    }
};

// d = colour + ((d & m) * ia) >> 8 for each byte channel m of colourMask (the other byte becomes 0).
void FadeRowBytes(uint32_t* d, int32_t n, uint32_t colour, uint32_t ia, uint32_t colourMask)
{
    // The vector loop takes four pixels at a time; the scalar loop after it finishes whatever is
    // left of the row, or all of it without SIMD.
    int32_t i = 0;
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi32(static_cast<int>(colourMask));
    const __m128i col = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i ia16 = _mm_set1_epi16(static_cast<short>(ia));
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        // Masking first zeroes the byte outside colourMask, so that byte ends up as colour's byte
        // in that place.
        const __m128i dv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), keep);
        // Bytes widened to 16-bit lanes: with ia at most 256 and bytes at most 255 the product
        // fits, and the saturating pack brings them back to bytes.
        const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ia16), 8), col);
        const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ia16), 8), col);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        uint32_t out = colour;
        for (int s = 0; s < 32; s += 8) {
            const uint32_t m = colourMask & (0xFFu << s);
            out += (((d[i] & m) * ia) >> 8) & m;
        }
        d[i] = out;
    }
}

// The translucent fill of the 16-bit rows of r in vector lanes where SIMD is on, the set-up once for
// all rows; returns the pixels done in each row.
int32_t Fade16Rows(const Target& t, const Rect& r, uint32_t colour, uint32_t ia, const PixelOps::Fields16& fields)
{
    // An odd pitch puts rows between 16-bit pixels, and an empty rectangle has nothing to do; both
    // return 0, leaving every pixel to the caller's scalar loop.
    if (t.mPitch % 2 != 0 || r.mWidth <= 0 || r.mHeight <= 0)
        return 0;
#if KIT_SIMD_SSE2
    uint16_t* d = RowOf<uint16_t>(t, r.mY) + r.mX;
    const auto pitch = static_cast<size_t>(t.mPitch / 2);
    // The same count of pixels is done in every row of r, which is why one return value serves all
    // rows.
    return PixelOps::Lanes::RunLanes(
        r.mWidth,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return PixelOps::OverAvx2::Fade16Vectors(d + first, pitch, count, r.mHeight, colour, ia, fields);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return PixelOps::OverSse2::Fade16Vectors(d + first, pitch, count, r.mHeight, colour, ia, fields);
        });
#else
    (void)colour, (void)ia, (void)fields;
    return 0;
#endif
}

bool Finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The Bresenham walk; every plotted pixel inside the image goes through f(d).
template <typename F>
void WalkPlain(const Target& t, double x1, double y1, double x2, double y2, F f)
{
    // Non-finite endpoints draw nothing.
    if (!Finite(x1, y1, x2, y2))
        return;
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        LineWalk::WalkLine(x1, y1, x2, y2, true, [&](int64_t x, int64_t y) {
            // The walk may step outside the image; those pixels are dropped one by one.
            if (x < 0 || y < 0 || x >= t.mWidth || y >= t.mHeight)
                return;
            P& p = RowOf<P>(t, static_cast<int32_t>(y))[x];
            p = static_cast<P>(f(static_cast<uint32_t>(p)));
        });
    });
}

}  // namespace

void FillNormal(const Target& t, const Rect& rect, const Color& color)
{
    if (gDrawRecorder)
        gDrawRecorder->Fill(t, rect, color, false);
    const Channels c = ClampColor(color);
    const uint32_t rm = t.mRedMask, gm = t.mGreenMask, bm = t.mBlueMask;
    auto term = [](uint32_t k, uint32_t m) { return ((k * m) >> 8) & m; };
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        const bool wide = sizeof(P) == 4;
        // Full alpha writes one constant value and never reads the destination.
        if (c.a == 255) {
            // 16 bits round the colour up by one step of 1/256; 32 bits do not.
            const uint32_t one = wide ? 0 : 1;
            // For example, on 5-6-5, red 255 becomes term(256, 0xF800) = 0xF800, the full 5-bit
            // field.
            const P v = static_cast<P>(term(c.b + one, bm) | term(c.g + one, gm) | term(c.r + one, rm));
            const Rect r = InsideTarget(t, rect);
            // The block fill needs rows a whole number of pixels apart; otherwise each row is
            // filled on its own.
            if (t.mPitch % int32_t(sizeof(P)) == 0 && r.mWidth > 0 && r.mHeight > 0)
                PixelOps::FillRows(RowOf<P>(t, r.mY) + r.mX, static_cast<size_t>(t.mPitch) / sizeof(P), r.mWidth,
                                   r.mHeight, v);
            else
                for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
                    PixelOps::FillRow(RowOf<P>(t, y) + r.mX, r.mWidth, v);
            return;
        }
        const uint32_t ia = 256 - c.a;
        const uint32_t roundK = wide ? 127 : 128;
        // For example, channel 255 at alpha 128 on 32 bits gives ((32640 + 127) >> 8) + 1 = 128.
        auto k = [&](uint32_t ch) { return ((c.a * ch + roundK) >> 8) + 1; };
        const uint32_t colour = term(k(c.g), gm) + term(k(c.b), bm) + term(k(c.r), rm);
        if (wide && HasByteChannels(t)) {
            // Per byte channel: colour + (d * ia) >> 8, which never exceeds 255, so 16-bit lanes give
            // the same result as the masked 32-bit sums.
            const Rect r = InsideTarget(t, rect);
            for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
                FadeRowBytes(RowOf<uint32_t>(t, y) + r.mX, r.mWidth, colour, ia, rm | gm | bm);
        } else if (wide) {
            // 32-bit layouts whose channels are not whole bytes: masked sums pixel by pixel.
            ForRect<P>(t, rect, [=](uint32_t d) {
                return colour + ((((d & gm) * ia) >> 8) & gm) + ((((d & bm) * ia) >> 8) & bm) +
                       ((((d & rm) * ia) >> 8) & rm);
            });
        } else if constexpr (sizeof(P) == 2) {
            // The whole mask is the rounding term of the destination product.
            auto fade = [=](uint32_t d) {
                return colour + (((((d & gm) * ia) + gm) >> 8) & gm) + (((((d & bm) * ia) + bm) >> 8) & bm) +
                       (((((d & rm) * ia) + rm) >> 8) & rm);
            };
            const PixelOps::Fields16 fields(rm, gm, bm);
            const Rect r = InsideTarget(t, rect);
            // The vectors of every row first, then what is left of each row.
            const int32_t done = fields.Usable() ? Fade16Rows(t, r, colour, ia, fields) : 0;
            for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
                uint16_t* row = RowOf<uint16_t>(t, y) + r.mX;
                for (int32_t i = done; i < r.mWidth; ++i)
                    row[i] = static_cast<uint16_t>(fade(row[i]));
            }
        }
    });
}

void FillAdditive(const Target& t, const Rect& rect, const Color& color)
{
    if (gDrawRecorder)
        gDrawRecorder->Fill(t, rect, color, true);
    const AdditiveTerms terms(t, ClampColor(color));
    if (HasByteChannels(t)) {
        // With byte channels the shift 8 - bits is 0, so the terms are whole bytes and one
        // constant word can be added to every pixel with byte saturation.
        const uint32_t constant = terms.r << t.mRedShift | terms.g << t.mGreenShift | terms.b << t.mBlueShift;
        const Rect r = InsideTarget(t, rect);
        for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
            AddSaturateBytes(RowOf<uint32_t>(t, y) + r.mX, nullptr, constant,
                             t.mRedMask | t.mGreenMask | t.mBlueMask, r.mWidth);
        return;
    }
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        // Other layouts add field by field through Apply, each field saturating on its own.
        ForRect<P>(t, rect, [&](uint32_t d) { return terms.Apply(t, d); });
    });
}

void LineNormal(const Target& t, double x1, double y1, double x2, double y2, const Color& color)
{
    const LineValue value(t, ClampColor(color));
    // Every plotted pixel inside the image is blended by the same precomputed LineValue.
    WalkPlain(t, x1, y1, x2, y2, [&](uint32_t d) { return value.Apply(d); });
}

void LineAdditive(const Target& t, double x1, double y1, double x2, double y2, const Color& color)
{
    const AdditiveTerms terms(t, ClampColor(color));
    WalkPlain(t, x1, y1, x2, y2, [&](uint32_t d) { return terms.Apply(t, d); });
}

void LineAA(const Target& t, double x1, double y1, double x2, double y2, const Color& color)
{
    if (!Finite(x1, y1, x2, y2))
        return;
    const Channels c = ClampColor(color);
    const uint32_t col = t.ConvertColor(c.r, c.g, c.b);
    const uint32_t rm = t.mRedMask, gm = t.mGreenMask, bm = t.mBlueMask;
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        const bool wide = sizeof(P) == 4;
        const uint32_t spreadMask = t.Is565() ? kM565 : t.Is555() ? kM555 : 0;
        const uint32_t colSpread = spreadMask ? Spread(col, spreadMask) : 0;
        LineWalk::WalkLineAA(t.mWidth, t.mHeight, x1, y1, x2, y2, [&](int64_t x, int64_t y, uint32_t w) {
            // The image's own columns and rows only: never the pitch padding, never left of 0.
            if (x < 0 || y < 0 || x >= t.mWidth || y >= t.mHeight)
                return;
            // The colour's alpha scales the coverage weight: alpha 127 turns w into w × 128 >> 8,
            // half of it.
            if (c.a < 255)
                w = (w * (c.a + 1)) >> 8;
            P& p = RowOf<P>(t, static_cast<int32_t>(y))[x];
            const uint32_t d = p;
            const uint32_t iw = 256 - w;
            uint32_t out;
            if (wide) {
                // Blends the three bytes at shifts 16, 8 and 0; the top byte of the result is 0.
                auto ch = [&](int s) { return (((((d >> s) & 0xFF) * iw) + (((col >> s) & 0xFF) * w)) >> 8) << s; };
                out = ch(16) | ch(8) | ch(0);
            } else if (spreadMask) {
                // Weights are cut to 1/32 steps (>> 3), because the spread fields are multiplied
                // and shifted down by 5.
                out = Fold(((colSpread * (w >> 3)) >> 5) & spreadMask) +
                      Fold(((Spread(d, spreadMask) * (iw >> 3)) >> 5) & spreadMask);
            } else {
                // Other layouts blend each channel under its own mask.
                auto ch = [&](uint32_t m) { return (((d & m) * iw + (col & m) * w) >> 8) & m; };
                out = ch(rm) | ch(gm) | ch(bm);
            }
            p = static_cast<P>(out);
        });
    });
}

void FillCoverage(const Target& t, const Span* spans, int32_t count, const Color& color, const uint8_t* coverage,
                  int32_t coverX, int32_t coverY, int32_t coverWidth, int32_t coverHeight)
{
    // No spans, no span array or no coverage map draws nothing.
    if (count <= 0 || spans == nullptr || coverage == nullptr)
        return;
    const Channels c = ClampColor(color);
    const uint32_t col = t.ConvertColor(c.r, c.g, c.b);
    const uint32_t masks[3] = {t.mRedMask, t.mGreenMask, t.mBlueMask};
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        for (int32_t i = 0; i < count; ++i) {
            const Span& s = spans[i];
            // Only pixels inside both the image and the coverage map.
            const int32_t cy = s.mY - coverY;
            if (s.mY < 0 || s.mY >= t.mHeight || cy < 0 || cy >= coverHeight)
                continue;
            // The drawn columns lie in the span, the image and the map all at once; where these do
            // not overlap, x0 ≥ x1 and nothing is drawn.
            const int32_t x0 = std::max({s.mX, 0, coverX});
            const int32_t x1 = std::min({s.mX + s.mWidth, t.mWidth, coverX + coverWidth});
            P* row = RowOf<P>(t, s.mY);
            // Shifted back by coverX, so cov can be indexed by the image column x directly.
            const uint8_t* cov = coverage + static_cast<ptrdiff_t>(cy) * coverWidth - coverX;
            for (int32_t x = x0; x < x1; ++x) {
                // For example, coverage 255 at alpha 255 gives 256 × 255 >> 8 = 255, while
                // coverage 0 gives 255 >> 8 = 0 and leaves the pixel as it was.
                const uint32_t w = ((cov[x] + 1u) * c.a) >> 8;
                const uint32_t d = row[x];
                uint32_t out = 0;
                for (uint32_t m : masks)
                    out |= (((col & m) * w + (d & m) * (256 - w)) >> 8) & m;
                row[x] = static_cast<P>(out);
            }
        }
    });
}

}  // namespace Kit::SurfaceDraw
