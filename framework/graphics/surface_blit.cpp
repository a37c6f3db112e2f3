// The blitters of the display images on memory laid out like a locked surface: the volatile,
// premultiplied, copy and additive blits (plain and mirrored), the nearest-pixel stretch and the
// bilinear rotated blit.
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/row_fill.h"
#include "framework/graphics/stretch_clip.h"
#include "framework/graphics/surface_draw.h"
#include "framework/graphics/surface_draw_internal.h"
#include "framework/graphics/surface_draw_test_hooks.h"

namespace Kit::SurfaceDraw {

using namespace Detail;
using PixelOps::Channels;
using PixelOps::ClampColor;

namespace {

// Colour factors k = (c * ca) / 255 of the modulated paths.
struct Factors {
    uint32_t r, g, b, a;
    explicit Factors(const Channels& c) : r((c.r * c.a) / 255), g((c.g * c.a) / 255), b((c.b * c.a) / 255), a(c.a) {}
    bool Grey() const { return r == g && g == b; }
};

// The visible part of a blit: v, the destination rectangle cut to the target (the mirrored cut
// taken from the source's other side), and the source pixel (srcX, srcY) that goes to its first
// row's first pixel (its last when mirrored). False where nothing shows or the source rectangle
// lies outside the source.
bool VisiblePart(const Target& t, const Source& s, const Placement& at, Rect& v, int32_t& srcX, int32_t& srcY)
{
    const Rect& r = at.mSource;
    if (r.mX < 0 || r.mY < 0 || r.mWidth <= 0 || r.mHeight <= 0 || r.mX + r.mWidth > s.mWidth ||
        r.mY + r.mHeight > s.mHeight || s.mValues == nullptr)
        return false;
    const Rect dest(at.mX, at.mY, r.mWidth, r.mHeight);
    v = InsideTarget(t, dest);
    if (v.mWidth <= 0 || v.mHeight <= 0)
        return false;
    srcX = r.mX + (at.mMirrored ? (dest.mX + dest.mWidth) - (v.mX + v.mWidth) : v.mX - dest.mX);
    srcY = r.mY + (v.mY - dest.mY);
    return true;
}

// Walks the visible part of a blit row by row: f(first destination pixel, step (+1 or -1 when
// mirrored), index of the matching source pixel, pixels in the row).
template <typename P, typename F>
void ForRows(const Target& t, const Source& s, const Placement& at, F f)
{
    Rect v;
    int32_t srcX = 0, srcY = 0;
    if (!VisiblePart(t, s, at, v, srcX, srcY))
        return;
    const int step = at.mMirrored ? -1 : 1;
    for (int32_t j = 0; j < v.mHeight; ++j) {
        P* row = RowOf<P>(t, v.mY + j);
        P* first = row + (at.mMirrored ? v.mX + v.mWidth - 1 : v.mX);
        const size_t base = static_cast<size_t>(srcY + j) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(srcX);
        f(first, step, base, v.mWidth);
    }
}

// The visible rows of an unmirrored blit of a source with values of its own onto a 32-bit target,
// for the kernels that take a whole blit at once; false where nothing shows, or where the target's
// rows are not whole pixels apart.
bool BlitRows(const Target& t, const Source& s, const Placement& at, PixelOps::Rows& rows)
{
    Rect v;
    int32_t srcX = 0, srcY = 0;
    if (at.mMirrored || s.mIndices || !t.Is32() || t.mPitch % 4 != 0 || !VisiblePart(t, s, at, v, srcX, srcY))
        return false;
    rows = {RowOf<uint32_t>(t, v.mY) + v.mX, static_cast<size_t>(t.mPitch / 4),
            s.mValues + static_cast<size_t>(srcY) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(srcX),
            static_cast<size_t>(s.mWidth), v.mWidth, v.mHeight};
    return true;
}

// Splits a row into the runs of the source's run-length data: run(first value, destination,
// source index, pixels). A run never reaches past the row.
template <typename P, typename R>
void ForRuns(const Source& s, P* dst, int step, size_t base, int32_t width, R run)
{
    for (int32_t i = 0; i < width;) {
        const int32_t length = s.mRunLengths ? std::max<int32_t>(s.mRunLengths[base + i], 1) : 1;
        const int32_t n = std::min(length, width - i);
        run(s.At(base + i), dst + static_cast<ptrdiff_t>(i) * step, step, base + i, n);
        i += n;
    }
}

// Every pixel of a run through f(d, p).
template <typename P, typename F>
void ForRun(const Source& s, P* dst, int step, size_t base, int32_t n, F f)
{
    for (int32_t k = 0; k < n; ++k) {
        P& d = dst[static_cast<ptrdiff_t>(k) * step];
        d = static_cast<P>(f(static_cast<uint32_t>(d), s.At(base + k)));
    }
}

// The additive value of a native pixel p over d, per channel with the colour's factor (white:
// the channels are added as they are).
struct AdditivePixel {
    const Target& t;
    bool white;
    Factors k;
    uint32_t operator()(uint32_t d, uint32_t p) const
    {
        auto ch = [&](uint32_t m, int32_t s, int32_t n, uint32_t f) {
            const uint32_t add = white ? ((d & m) + (p & m)) >> s : ((((p & m) >> s) * f) >> 8) + ((d & m) >> s);
            return Saturate(add, n) << s;
        };
        return ch(t.mRedMask, t.mRedShift, t.mRedBits, k.r) | ch(t.mGreenMask, t.mGreenShift, t.mGreenBits, k.g) |
               ch(t.mBlueMask, t.mBlueShift, t.mBlueBits, k.b);
    }
};

// The tinted blend of a row in vector lanes where SIMD is on; returns the pixels done.
int32_t TintRow(uint32_t* d, const uint32_t* s, int32_t n, int64_t f16, uint32_t cA, bool withDest)
{
#if KIT_SIMD_SSE2
    return PixelOps::Lanes::RunLanes(
        n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return PixelOps::OverAvx2::TintVectors(d + first, s + first, count, f16, cA, withDest);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return PixelOps::OverSse2::TintVectors(d + first, s + first, count, f16, cA, withDest);
        });
#else
    (void)d, (void)s, (void)n, (void)f16, (void)cA, (void)withDest;
    return 0;
#endif
}

// The white blend of one premultiplied pixel p onto a 32-bit pixel d: each of d's low three bytes
// weighed by 256 - pA (the top byte dropped), then p added as a whole word.
inline uint32_t PremultipliedOver(uint32_t d, uint32_t p)
{
    const uint32_t ia = 256 - (p >> 24);
    return ((((d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * ia) >> 8) & 0xFF00u) + p;
}

// The white blend of premultiplied values onto 32-bit rows. Run by run it skips the runs whose
// first pixel has alpha 0, copies the opaque ones and blends the others; where the run lengths are
// the alpha classes of the values (as an image builds them), that is the same as taking each
// pixel by its own alpha, which the vector lanes do: every visible row of an unmirrored blit in
// one pass, however short its runs, the last pixels of each row included (PremultipliedVectors). So
// does the tinted blend of a colour with a factor of 16 bits per byte channel, f16 (TintPixelVectors,
// when tinted). This returns the pixels the lanes did in each row.
int32_t PixelRows(const Target& t, const Source& s, const Placement& at, bool tinted, int64_t f16, uint32_t cA)
{
    PixelOps::Rows rows;
    if (!BlitRows(t, s, at, rows))
        return 0;
#if KIT_SIMD_SSE2
    return PixelOps::Lanes::RunLanes(
        rows.n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            const PixelOps::Rows part = rows.From(first, count);
            return tinted ? PixelOps::OverAvx2::TintPixelVectors(part, f16, cA)
                          : PixelOps::OverAvx2::PremultipliedVectors(part);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            const PixelOps::Rows part = rows.From(first, count);
            return tinted ? PixelOps::OverSse2::TintPixelVectors(part, f16, cA)
                          : PixelOps::OverSse2::PremultipliedVectors(part);
        });
#else
    (void)tinted, (void)f16, (void)cA;
    return 0;
#endif
}

// The visible part of an unmirrored blit of an indexed source as a source of values of its own (with the
// run lengths of those pixels, cut at the part's edge as a row's runs are), placed where that part goes.
// The arrays are the thread's, good until its next call. False where nothing shows.
bool ExpandVisible(const Target& t, const Source& s, const Placement& at, Source& out, Placement& where)
{
    Rect v;
    int32_t srcX = 0, srcY = 0;
    if (!VisiblePart(t, s, at, v, srcX, srcY))
        return false;
    thread_local std::vector<uint32_t> values;
    thread_local std::vector<uint8_t> runs;
    const size_t count = static_cast<size_t>(v.mWidth) * static_cast<size_t>(v.mHeight);
    values.resize(count);
    if (s.mRunLengths)
        runs.resize(count);
    for (int32_t j = 0; j < v.mHeight; ++j) {
        const size_t base = static_cast<size_t>(srcY + j) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(srcX);
        const size_t row = static_cast<size_t>(j) * static_cast<size_t>(v.mWidth);
        for (int32_t i = 0; i < v.mWidth; ++i)
            values[row + i] = s.mValues[s.mIndices[base + i]];
        if (s.mRunLengths)
            std::memcpy(runs.data() + row, s.mRunLengths + base, static_cast<size_t>(v.mWidth));
    }
    out = Source{values.data(), nullptr, s.mRunLengths ? runs.data() : nullptr, v.mWidth, v.mHeight};
    where = Placement{v.mX, v.mY, Rect(0, 0, v.mWidth, v.mHeight), false};
    return true;
}

// The rest of such a row (without SIMD all of it; with SIMD nothing), walking the runs.
void PremultipliedRuns(uint32_t* d, const uint32_t* s, const uint8_t* runs, int32_t w)
{
    for (int32_t i = 0; i < w;) {
        const int32_t n = std::min(runs ? std::max<int32_t>(runs[i], 1) : 1, w - i);
        const uint32_t a = s[i] >> 24;
        if (a == 255)
            PixelOps::CopyRow(d + i, s + i, n);
        else if (a != 0)
            for (int32_t k = i; k < i + n; ++k)
                d[k] = PremultipliedOver(d[k], s[k]);
        i += n;
    }
}

// The additive blend of native values onto a 5-6-5 row (channels of 5, 6 and 5 bits from the top)
// eight pixels at a time where SIMD is on; returns the pixels done. Per field: d + p (white) or
// d + ((p × f) >> 8), saturated at the field's largest value.
int32_t Additive565Row(uint16_t* d, const uint32_t* s, int32_t n, bool white, const Factors& k)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    const __m128i fr = _mm_set1_epi16(static_cast<short>(k.r)), fg = _mm_set1_epi16(static_cast<short>(k.g)),
                  fb = _mm_set1_epi16(static_cast<short>(k.b));
    const __m128i max5 = _mm_set1_epi16(31), max6 = _mm_set1_epi16(63);
    auto scaled = [&](__m128i field, __m128i f) { return white ? field : _mm_srli_epi16(_mm_mullo_epi16(field, f), 8); };
    for (const int32_t simdEnd = PixelOps::SimdPixels(n); i + 8 <= simdEnd; i += 8) {
        // The low halves of eight source words (sign-extended so that the signed pack keeps them).
        auto low = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
        const __m128i p = _mm_packs_epi32(low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))),
                                          low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4))));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i r = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(dv, 11), scaled(_mm_srli_epi16(p, 11), fr)), max5);
        const __m128i g = _mm_min_epi16(
            _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), max6), scaled(_mm_and_si128(_mm_srli_epi16(p, 5), max6), fg)),
            max6);
        const __m128i b =
            _mm_min_epi16(_mm_add_epi16(_mm_and_si128(dv, max5), scaled(_mm_and_si128(p, max5), fb)), max5);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b));
    }
#else
    (void)d, (void)s, (void)n, (void)white, (void)k;
#endif
    return i;
}

}  // namespace

void BltVolatile(const Target& t, const Source& s, const Placement& at)
{
    if (gDrawRecorder)
        gDrawRecorder->Blit(EBK_Volatile, t, s, at, Color::White, false);
    const uint32_t rm = t.mRedMask, gm = t.mGreenMask, bm = t.mBlueMask;
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        const bool wide = sizeof(P) == 4;
        auto blend = [&](uint32_t d, uint32_t src) -> uint32_t {
            const uint32_t a = src >> 24;
            if (!wide && t.mRGBOrdered && (t.Is565() || t.Is555())) {
                const uint32_t m = t.Is565() ? kM565 : kM555;
                const uint32_t c = t.Is565() ? Color565(src) : Color555(src);
                const uint32_t sd = Spread(d, m);
                return Fold(((((c - sd) * (src >> 27)) >> 5) + sd) & m);
            }
            if (wide && t.mRGBOrdered) {
                const uint32_t rb = ((((((src & 0xFF00FFu) - (d & 0xFF00FFu)) * a) >> 8) + (d & 0xFF00FFu)) & 0xFF00FFu);
                const uint32_t g = ((((((src & 0xFF00u) - (d & 0xFF00u)) * a) >> 8) + (d & 0xFF00u)) & 0xFF00u);
                return rb | g;
            }
            // The 16-bit form multiplies by the mask before the first shift, the 32-bit form after.
            auto ch = [&](uint32_t c, uint32_t m) {
                const uint32_t colour = wide ? ((c * a) >> 8) * m : (c * a * m) >> 8;
                return ((colour + (m >> 1) + (d & m) * (256 - a)) >> 8) & m;
            };
            return ch((src >> 16) & 0xFF, rm) + ch((src >> 8) & 0xFF, gm) + ch(src & 0xFF, bm);
        };
        ForRows<P>(t, s, at, [&](P* dst, int step, size_t base, int32_t w) { ForRun(s, dst, step, base, w, blend); });
    });
}

void BltPremultiplied(const Target& t, const Source& s, const Placement& at, const Color& color)
{
    if (gDrawRecorder)
        gDrawRecorder->Blit(EBK_Premultiplied, t, s, at, color, false);
    const Channels c = ClampColor(color);
    const bool white = PixelOps::IsWhite(c);
    const Factors k(c);
    const uint32_t rm = t.mRedMask, gm = t.mGreenMask, bm = t.mBlueMask;
    const uint32_t masks[3] = {rm, gm, bm};
    const uint32_t factors[3] = {k.r, k.g, k.b};
    // The factors in the 16-bit lanes of a pixel's bytes (0 for the top byte).
    int64_t tintFactors = 0;
    for (int ch = 0; ch < 3; ++ch)
        for (int byte = 0; byte < 3; ++byte)
            if (masks[ch] == 0xFFu << (8 * byte))
                tintFactors |= int64_t{factors[ch]} << (16 * byte);
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        const bool wide = sizeof(P) == 4;
        if constexpr (sizeof(P) == 4) {
            if (white && !at.mMirrored) {
                // An indexed source (a font's glyphs) is looked up into values first, so that it blends in
                // the vector lanes too instead of walking its runs through the table.
                Source direct;
                Placement where;
                if (s.mIndices && !ExpandVisible(t, s, at, direct, where))
                    return;
                const Source& from = s.mIndices ? direct : s;
                const Placement& place = s.mIndices ? where : at;
                const int32_t done = PixelRows(t, from, place, false, 0, 255);
                ForRows<P>(t, from, place, [&](P* dst, int, size_t base, int32_t w) {
                    if (done >= w)
                        return;
                    const size_t first = base + static_cast<size_t>(done);
                    PremultipliedRuns(dst + done, from.mValues + first,
                                      from.mRunLengths ? from.mRunLengths + first : nullptr, w - done);
                });
                return;
            }
        }
        const uint32_t spread = t.Is565() ? kM565 : t.Is555() ? kM555 : 0;
        auto native = [&](uint32_t p) { return t.Is565() ? Native565(p) : Native555(p); };
        // Colour channels in the low three bytes, and pixel values of their own: the tinted blend
        // runs in vector lanes.
        const bool tintLanes = wide && HasByteChannels(t) && (rm | gm | bm) == 0xFFFFFFu && !s.mIndices;
        auto run = [&](uint32_t first, P* dst, int step, size_t base, int32_t n) {
            const uint32_t firstAlpha = first >> 24;
            if (firstAlpha == 0)
                return;
            if (white) {
                if (firstAlpha == 255) {
                    ForRun(s, dst, step, base, n, [](uint32_t, uint32_t p) { return p; });
                } else if (wide) {
                    ForRun(s, dst, step, base, n, PremultipliedOver);
                } else if (spread) {
                    ForRun(s, dst, step, base, n, [&](uint32_t d, uint32_t p) {
                        return Fold(((((256 - (p >> 24)) >> 3) * Spread(d, spread)) >> 5) & spread) + p;
                    });
                } else {
                    ForRun(s, dst, step, base, n, [&](uint32_t d, uint32_t p) {
                        const uint32_t ia = 256 - (p >> 24);
                        uint32_t out = p;
                        for (uint32_t m : masks)
                            out += (((d & m) * ia) >> 8) & m;
                        return out;
                    });
                }
                return;
            }
            const bool opaqueRun = firstAlpha == 255 && c.a == 255;
            auto inv = [&](uint32_t p) { return 256 - ((p >> 24) * c.a) / 255; };
            // The tinted formula over n pixels of the run, with the destination or without it.
            auto tintScalar = [&](P* to, size_t from, int32_t count) {
                if (opaqueRun)
                    ForRun(s, to, step, from, count, [&](uint32_t, uint32_t p) {
                        uint32_t out = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            out += (((p & masks[ch]) * factors[ch]) >> 8) & masks[ch];
                        return out;
                    });
                else
                    ForRun(s, to, step, from, count, [&](uint32_t d, uint32_t p) {
                        const uint32_t i = inv(p);
                        uint32_t out = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            out += ((((d & masks[ch]) * i) + (p & masks[ch]) * factors[ch]) >> 8) & masks[ch];
                        return out;
                    });
            };
            if (k.Grey() && spread) {
                const uint32_t f = k.r >> 3;
                if (opaqueRun)
                    ForRun(s, dst, step, base, n, [&](uint32_t, uint32_t p) { return Fold(((native(p) * f) >> 5) & spread); });
                else
                    ForRun(s, dst, step, base, n, [&](uint32_t d, uint32_t p) {
                        return Fold(((native(p) * f + Spread(d, spread) * (inv(p) >> 3)) >> 5) & spread);
                    });
            } else if (k.Grey() && wide) {
                const uint32_t kr = k.r;
                if (opaqueRun)
                    ForRun(s, dst, step, base, n, [kr](uint32_t, uint32_t p) {
                        return ((((p & 0xFF00FFu) * kr) >> 8) & 0xFF00FFu) + ((((p & 0xFF00u) * kr) >> 8) & 0xFF00u);
                    });
                else
                    ForRun(s, dst, step, base, n, [&](uint32_t d, uint32_t p) {
                        const uint32_t i = inv(p);
                        return ((((d & 0xFF00FFu) * i + (p & 0xFF00FFu) * kr) >> 8) & 0xFF00FFu) +
                               ((((d & 0xFF00u) * i + (p & 0xFF00u) * kr) >> 8) & 0xFF00u);
                    });
            } else if (tintLanes && step == 1) {
                uint32_t* d = reinterpret_cast<uint32_t*>(dst);
                const int32_t done = TintRow(d, s.mValues + base, n, tintFactors, c.a, !opaqueRun);
                if (done < n)
                    tintScalar(dst + done, base + static_cast<size_t>(done), n - done);
            } else {
                tintScalar(dst, base, n);
            }
        };
        // A tint that is not grey onto byte channels: the row's pixels in vector lanes each by its own
        // alpha (the same as by the runs of its alpha classes, which an image's run lengths are),
        // the last few through the runs.
        const int32_t done = !white && !k.Grey() && tintLanes ? PixelRows(t, s, at, true, tintFactors, c.a) : 0;
        ForRows<P>(t, s, at, [&](P* dst, int step, size_t base, int32_t w) {
            ForRuns(s, dst + done, step, base + static_cast<size_t>(done), w - done, run);
        });
    });
}

void BltCopy(const Target& t, const Source& s, const Placement& at, bool skipKeyed)
{
    if (gDrawRecorder)
        gDrawRecorder->Blit(EBK_Copy, t, s, at, Color::White, skipKeyed);
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        ForRows<P>(t, s, at, [&](P* dst, int step, size_t base, int32_t w) {
            if (skipKeyed)
                ForRun(s, dst, step, base, w, [](uint32_t d, uint32_t p) { return p < 0x01000000u ? d : p; });
            else
                ForRun(s, dst, step, base, w, [](uint32_t, uint32_t p) { return p; });
        });
    });
}

void BltAdditive(const Target& t, const Source& s, const Placement& at, const Color& color)
{
    if (gDrawRecorder)
        gDrawRecorder->Blit(EBK_Additive, t, s, at, color, false);
    const Channels c = ClampColor(color);
    const AdditivePixel add{t, PixelOps::IsWhite(c), Factors(c)};
    // White onto byte channels is a saturating byte add of whole runs.
    const bool byteAdd = add.white && HasByteChannels(t) && !s.mIndices && !at.mMirrored;
    // 5-6-5 fields of the full widths: saturating field adds in vector lanes.
    const bool lanes565 = t.Is565() && t.mRGBOrdered && t.mRedBits == 5 && t.mGreenBits == 6 && t.mBlueBits == 5 &&
                          t.mRedShift == 11 && t.mGreenShift == 5 && t.mBlueShift == 0 && !s.mIndices &&
                          !at.mMirrored;
    const uint32_t colourMask = t.mRedMask | t.mGreenMask | t.mBlueMask;
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        ForRows<P>(t, s, at, [&](P* dst, int step, size_t base, int32_t w) {
            ForRuns(s, dst, step, base, w, [&](uint32_t first, P* d, int st, size_t b, int32_t n) {
                if ((first & 0xFFFFFFu) == 0)
                    return;
                int32_t done = 0;
                if constexpr (sizeof(P) == 4) {
                    if (byteAdd) {
                        AddSaturateBytes(d, s.mValues + b, 0, colourMask, n);
                        return;
                    }
                } else {
                    if (lanes565)
                        done = Additive565Row(d, s.mValues + b, n, add.white, add.k);
                }
                ForRun(s, d + done, st, b + static_cast<size_t>(done), n - done, add);
            });
        });
    });
}

void StretchNearest(const Target& t, const Source& s, const Rect& dRect, const DoubleRect& src, const Color& color,
                    int32_t drawMode, bool mirrored)
{
    if (gDrawRecorder)
        gDrawRecorder->Stretch(t, s, dRect, src, color, drawMode, mirrored);
    if (s.mValues == nullptr || s.mWidth <= 0 || s.mHeight <= 0 || dRect.mWidth <= 0 || dRect.mHeight <= 0)
        return;
    if (!std::isfinite(src.mX) || !std::isfinite(src.mY) || !std::isfinite(src.mWidth) || !std::isfinite(src.mHeight))
        return;
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    const Channels c = ClampColor(color);
    const bool white = PixelOps::IsWhite(c);
    const Factors k(c);
    const AdditivePixel add{t, white, k};
    const uint32_t masks[3] = {t.mRedMask, t.mGreenMask, t.mBlueMask};
    const uint32_t factors[3] = {k.r, k.g, k.b};
    const int64_t uStart = static_cast<int64_t>(src.mX * 65536);
    const int64_t du = static_cast<int64_t>(src.mWidth * 65536 / dRect.mWidth);
    const int64_t dv = static_cast<int64_t>(src.mHeight * 65536 / dRect.mHeight);
    int64_t v = static_cast<int64_t>(src.mY * 65536);
    auto pixel = [&](uint32_t d, uint32_t p) -> uint32_t {
        const uint32_t pa = p >> 24;
        if (drawMode == DRAWMODE_ADDITIVE)
            return (p & 0xFFFFFFu) == 0 ? d : add(d, p);
        if (white) {
            if (pa == 0)
                return d;
            uint32_t out = p;
            for (uint32_t m : masks)
                out += (((d & m) * (256 - pa)) >> 8) & m;
            return out;
        }
        const uint32_t a = (pa * c.a) / 255;
        if (a == 0)
            return d;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch)
            out += ((((d & masks[ch]) * (256 - a)) + (p & masks[ch]) * factors[ch]) >> 8) & masks[ch];
        return out;
    };
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        for (int32_t j = 0; j < dRect.mHeight; ++j, v += dv) {
            const int32_t y = dRect.mY + j;
            const int64_t sy = v >> 16;
            if (y < 0 || y >= t.mHeight || sy < 0 || sy >= s.mHeight)
                continue;
            P* row = RowOf<P>(t, y);
            int64_t u = uStart;
            for (int32_t i = 0; i < dRect.mWidth; ++i, u += du) {
                const int32_t x = mirrored ? dRect.mX + dRect.mWidth - 1 - i : dRect.mX + i;
                const int64_t sx = u >> 16;
                if (x < 0 || x >= t.mWidth || sx < 0 || sx >= s.mWidth)
                    continue;
                const uint32_t p = s.At(static_cast<size_t>(sy) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(sx));
                row[x] = static_cast<P>(pixel(row[x], p));
            }
        }
    });
}

void BltRotated(const Target& t, const Source& texels, const Rotation& r, const Color& color, int32_t drawMode)
{
    if (gDrawRecorder)
        gDrawRecorder->Rotated(t, texels, r, color, drawMode);
    const DoubleRect& area = r.mArea;
    if (texels.mValues == nullptr || area.mWidth <= 0 || area.mHeight <= 0 || !std::isfinite(r.mAngle))
        return;
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    const Channels c = ClampColor(color);
    const bool white = PixelOps::IsWhite(c);
    const Factors k(c);
    const double cosA = std::cos(r.mAngle);
    const double sinA = std::sin(r.mAngle);
    const int64_t du = static_cast<int64_t>(cosA * 65536);
    const int64_t dv = static_cast<int64_t>(sinA * 65536);
    const int64_t W = r.mSource.mWidth;
    const int64_t H = r.mSource.mHeight;
    const int64_t x0 = static_cast<int64_t>(area.mX);
    const int64_t lastPixel = static_cast<int64_t>(area.mWidth - 1);
    const uint32_t rm = t.mRedMask, gm = t.mGreenMask, bm = t.mBlueMask;
    const int32_t rs = t.mRedShift, gs = t.mGreenShift, bs = t.mBlueShift;
    const int32_t rb = t.mRedBits, gb = t.mGreenBits, bb = t.mBlueBits;
    ByDepth(t, [&](auto tag) {
        using P = decltype(tag);
        const bool wide = sizeof(P) == 4;
        const uint32_t spread = t.mRGBOrdered ? (t.Is565() ? kM565 : t.Is555() ? kM555 : 0) : 0;
        int64_t yr = static_cast<int64_t>(area.mY);
        for (int64_t count = 0; count < area.mHeight; ++count, ++yr) {
            if (yr < 0 || yr >= t.mHeight)
                continue;
            const float X = static_cast<float>(x0) - r.mCenterX - r.mX;
            const float Y = static_cast<float>(yr) - r.mCenterY - r.mY;
            RotatedRow span;
            if (!NarrowRotatedRow(X * cosA - Y * sinA + r.mCenterX, X * sinA + Y * cosA + r.mCenterY, du, dv, W, H,
                                  lastPixel, span))
                continue;
            int64_t u = span.mU;
            int64_t v = span.mV;
            P* row = RowOf<P>(t, static_cast<int32_t>(yr));
            for (int64_t i = span.mFirst; i <= span.mLast; ++i, u += du, v += dv) {
                const int64_t col = x0 + i;
                const int64_t sx = u >> 16, sy = v >> 16;
                // Kept inside the image and the source all the same, whatever the rounding did.
                if (col < 0 || col >= t.mWidth || sx < 0 || sy < 0 || sx > W - 2 || sy > H - 2)
                    continue;
                const size_t at = static_cast<size_t>(sy) * static_cast<size_t>(texels.mWidth) + static_cast<size_t>(sx);
                const uint32_t t00 = texels.At(at), t10 = texels.At(at + 1);
                const uint32_t t01 = texels.At(at + texels.mWidth), t11 = texels.At(at + texels.mWidth + 1);
                const uint32_t fx = (static_cast<uint32_t>(u) & 0xFFFEu) + 1, fy = (static_cast<uint32_t>(v) & 0xFFFEu) + 1;
                const uint32_t gx = 0x10000u - fx, gy = 0x10000u - fy;
                uint32_t w00 = ((((gx * gy) >> 16) * (t00 >> 24)) >> 16);
                uint32_t w10 = ((((fx * gy) >> 16) * (t10 >> 24)) >> 16);
                uint32_t w01 = ((((gx * fy) >> 16) * (t01 >> 24)) >> 16);
                uint32_t w11 = ((((fx * fy) >> 16) * (t11 >> 24)) >> 16);
                const bool modulated = drawMode == DRAWMODE_NORMAL && !white;
                if (modulated) {
                    w00 = (w00 * c.a) >> 8;
                    w10 = (w10 * c.a) >> 8;
                    w01 = (w01 * c.a) >> 8;
                    w11 = (w11 * c.a) >> 8;
                }
                auto sum = [&](uint32_t m) {
                    return (t00 & m) * w00 + (t10 & m) * w10 + (t01 & m) * w01 + (t11 & m) * w11;
                };
                const uint32_t SR = sum(0xFF0000u), SG = sum(0xFF00u), SB = sum(0xFFu);
                const uint32_t wd = 256 - w00 - w10 - w01 - w11;
                const uint32_t d = row[col];
                uint32_t out;
                if (drawMode == DRAWMODE_ADDITIVE) {
                    out = (Saturate((((SR >> (32 - rb)) * k.r) >> 8) + ((d & rm) >> rs), rb) << rs) |
                          (Saturate(((SG * k.g) >> (32 - gb)) + ((d & gm) >> gs), gb) << gs) |
                          (Saturate(((SB * k.b) >> (24 - bb)) + ((d & bm) >> bs), bb) << bs);
                } else if (modulated) {
                    auto ch = [&](uint32_t S, uint32_t cc, int32_t top, int32_t n, int32_t s, uint32_t m) {
                        return ((((S >> 8) * (cc + 1)) >> (top - n)) << s) + ((((d & m) * wd) >> 8) & m);
                    };
                    out = ch(SR, c.r, 32, rb, rs, rm) | ch(SG, c.g, 24, gb, gs, gm) | ch(SB, c.b, 16, bb, bs, bm);
                } else if (spread) {
                    const uint32_t smp = ((SR >> 24) << 16) | (((SG >> 16) & 0xFF) << 8) | ((SB >> 8) & 0xFF);
                    const uint32_t wd3 = static_cast<uint32_t>(static_cast<int32_t>(wd) >> 3);
                    const uint32_t colour = spread == kM565 ? Color565(smp) : Color555(smp);
                    out = Fold(((Spread(d, spread) * wd3) >> 5 & spread) + colour);
                } else if (wide && t.mRGBOrdered) {
                    const uint32_t SRB = SR + SB;
                    const uint32_t A = (SG & 0xFFFF0000u) + (d & 0xFF00u) * wd;
                    const uint32_t B = (SRB & 0xFF00FF00u) + (d & 0xFF00FFu) * wd;
                    out = ((A & 0xFF0000u) | (B & 0xFF00FF00u)) >> 8;
                } else {
                    out = (((SR >> (32 - rb)) << rs) + ((((d & rm) * wd) >> 8) & rm)) |
                          (((SG >> (24 - gb)) << gs) + ((((d & gm) * wd) >> 8) & gm)) |
                          (((SB >> (16 - bb)) << bs) + ((((d & bm) * wd) >> 8) & bm));
                }
                row[col] = static_cast<P>(out);
            }
        }
    });
}

}  // namespace Kit::SurfaceDraw
