// The unscaled normal and additive blits on 32-bit pixel buffers. Rows are processed as contiguous
// pixel arrays (palettised sources are expanded chunk by chunk), and the common kernels use SSE2
// where the machine has it; every kernel gives exactly the results of the scalar formulas.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/run_length.h"
#include "framework/graphics/software_draw.h"

namespace Kit::SoftDraw {

using namespace Kit::PixelOps;

namespace {

// Pixels expanded at a time from a palettised source.
constexpr int32_t kChunk = 256;

// The n source pixels from (sx, sy): the source's own bits, or the colour-table entries of its
// indices written into scratch (n <= kChunk).
inline const uint32_t* SourceRow(const Source& s, int32_t sx, int32_t sy, int32_t n, uint32_t* scratch)
{
    size_t at = static_cast<size_t>(sy) * static_cast<size_t>(s.mWidth) + static_cast<size_t>(sx);
    if (s.mBits)
        return s.mBits + at;
    const uint8_t* idx = s.mIndices + at;
    for (int32_t i = 0; i < n; ++i)
        scratch[i] = s.mTable[idx[i]];
    return scratch;
}

// Calls kernel(destination pixels, source pixels, count, source x) for every row of the blit, in
// pieces of at most kChunk pixels for palettised sources.
template <typename Kernel>
void ForEachRow(const Target& t, const Source& s, int32_t x, int32_t y, const Rect& r, Kernel kernel)
{
    uint32_t scratch[kChunk];
    int32_t piece = s.mBits ? r.mWidth : kChunk;
    for (int32_t j = 0; j < r.mHeight; ++j) {
        uint32_t* drow = t.mBits + static_cast<size_t>(y + j) * static_cast<size_t>(t.mWidth) + x;
        for (int32_t i = 0; i < r.mWidth; i += piece) {
            int32_t n = std::min(piece, r.mWidth - i);
            kernel(drow + i, SourceRow(s, r.mX + i, r.mY + j, n, scratch), n, r.mX + i, r.mY + j);
        }
    }
}

#if defined(__SSE2__)
// F3 on two pixels held as 16-bit lanes (blue rounds its two products separately).
inline __m128i F3Half(__m128i d16, __m128i s16)
{
    const __m128i blueLanes = BlueLanes16();
    __m128i sa = BroadcastAlpha16(s16);
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(256), sa);
    __m128i dp = _mm_mullo_epi16(d16, ia);
    __m128i sp = _mm_mullo_epi16(s16, sa);
    // d * (256 - a) + s * a <= 255 * 256, so the sum fits 16 bits.
    __m128i joint = _mm_srli_epi16(_mm_add_epi16(dp, sp), 8);
    __m128i apart = _mm_add_epi16(_mm_srli_epi16(dp, 8), _mm_srli_epi16(sp, 8));
    return _mm_or_si128(_mm_and_si128(blueLanes, apart), _mm_andnot_si128(blueLanes, joint));
}
#endif

// F3 over a run of translucent source pixels onto opaque destination pixels.
void F3Run(uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i dv = LoadU(d + i), sv = LoadU(s + i);
        __m128i lo = F3Half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        __m128i hi = F3Half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        StoreU(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i)
        d[i] = BlendF3(d[i], s[i]);
}

// The blit onto an opaque destination with a white colour, driven by the source's run lengths:
// opaque runs are copied, transparent runs skipped, translucent runs blended with F3.
void BltRuns(const Target& t, const Source& s, int32_t x, int32_t y, const Rect& r)
{
    ForEachRow(t, s, x, y, r, [&](uint32_t* d, const uint32_t* src, int32_t n, int32_t sx, int32_t sy) {
        const uint8_t* runs = s.mRunLengths + static_cast<size_t>(sy) * static_cast<size_t>(s.mWidth) + sx;
        int32_t i = 0;
        while (i < n) {
            int32_t len = std::min<int32_t>(runs[i], n - i);
            if (len <= 0)
                len = 1;  // a zero byte never occurs in a built map; never loop forever on one
            switch (AlphaClass(src[i])) {
            case RLCLASS_OPAQUE:
                std::memcpy(d + i, src + i, static_cast<size_t>(len) * sizeof(uint32_t));
                break;
            case RLCLASS_TRANSLUCENT:
                F3Run(d + i, src + i, len);
                break;
            default:
                break;
            }
            i += len;
        }
    });
}

// m = (cA * sA) / 255 for every source alpha.
struct ModulatedAlpha {
    uint8_t mM[256];
    explicit ModulatedAlpha(uint32_t cA)
    {
        for (uint32_t a = 0; a < 256; ++a)
            mM[a] = static_cast<uint8_t>((cA * a) / 255);
    }
};

void F4Row(const BlendTables& bt, const ModulatedAlpha& ma, const Channels& c, uint32_t* d, const uint32_t* s,
           int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t sp = s[i];
        uint32_t m = ma.mM[Alpha(sp)];
        if (m == 0)
            continue;
        uint32_t dp = d[i];
        size_t k = ((dp >> 24) << 8) | m;
        uint32_t w = bt.mWeight[k];
        uint32_t iw = 256 - w;
        uint32_t red = ((Red(sp) * w * c.r + Red(dp) * iw * 256) >> 16) & 255;
        uint32_t green = ((((Green(sp) * w * c.g) >> 8) + Green(dp) * iw) >> 8) & 255;
        uint32_t blue = (((Blue(sp) * w * c.b) >> 16) + ((Blue(dp) * iw) >> 8)) & 255;
        d[i] = Pack(bt.mAlpha[k], red, green, blue);
    }
}

void F5Row(const BlendTables& bt, const ModulatedAlpha& ma, uint32_t grey, uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t sp = s[i];
        uint32_t m = ma.mM[Alpha(sp)];
        if (m == 0)
            continue;
        uint32_t dp = d[i];
        size_t k = ((dp >> 24) << 8) | m;
        uint32_t w = bt.mWeight[k];
        uint32_t iw = 256 - w;
        uint32_t r = (Red(sp) * grey) >> 8;
        uint32_t b = (Blue(sp) * grey) >> 8;
        d[i] = Pack(bt.mAlpha[k], (r * w + Red(dp) * iw) >> 8, (((Green(sp) * w * grey) >> 8) + Green(dp) * iw) >> 8,
                    ((b * w) >> 8) + ((Blue(dp) * iw) >> 8));
    }
}

// A1: per-channel saturating addition; the destination alpha stays. The SSE2 path saturates with
// the processor's unsigned byte addition, the same as the table's min(d + s, 255).
void A1Row(const uint8_t* table, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i dv = LoadU(d + i);
        __m128i sum = _mm_adds_epu8(dv, LoadU(s + i));
        StoreU(d + i, _mm_or_si128(_mm_and_si128(dv, alphaMask), _mm_andnot_si128(alphaMask, sum)));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddA1(d[i], s[i], table);
}

#if defined(__SSE2__)
// Adds the 16-bit lanes lo and hi (two pixels each, channel values 0..255) to four destination
// pixels with saturation, keeping the destination alpha.
inline __m128i AddKeepAlpha(__m128i dv, __m128i lo, __m128i hi)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i sum = _mm_adds_epu8(dv, _mm_packus_epi16(lo, hi));
    return _mm_or_si128(_mm_and_si128(dv, alphaMask), _mm_andnot_si128(alphaMask, sum));
}
#endif

// A2: the source channels weighted by the source alpha, (s * sA) >> 8, added with saturation.
void A2Row(const uint8_t* table, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        __m128i sv = LoadU(s + i);
        __m128i lo = _mm_unpacklo_epi8(sv, zero), hi = _mm_unpackhi_epi8(sv, zero);
        lo = _mm_srli_epi16(_mm_mullo_epi16(lo, BroadcastAlpha16(lo)), 8);
        hi = _mm_srli_epi16(_mm_mullo_epi16(hi, BroadcastAlpha16(hi)), 8);
        StoreU(d + i, AddKeepAlpha(LoadU(d + i), lo, hi));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddA2(d[i], s[i], table);
}

// A3: the source channels weighted by the premultiplied colour, (s * p) >> 8, added.
void A3Row(const uint8_t* table, const Channels& p, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i pv = _mm_set_epi16(0, static_cast<int16_t>(p.r), static_cast<int16_t>(p.g),
                                     static_cast<int16_t>(p.b), 0, static_cast<int16_t>(p.r),
                                     static_cast<int16_t>(p.g), static_cast<int16_t>(p.b));
    for (; i + 4 <= n; i += 4) {
        __m128i sv = LoadU(s + i);
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), pv), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), pv), 8);
        StoreU(d + i, AddKeepAlpha(LoadU(d + i), lo, hi));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddA3(d[i], s[i], p, table);
}

// A4: red and green (s * p * sA) >> 16, blue (sA * ((s * p) >> 8)) >> 8, added with saturation.
void A4Row(const uint8_t* table, const Channels& p, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i pv = _mm_set_epi16(0, static_cast<int16_t>(p.r), static_cast<int16_t>(p.g),
                                     static_cast<int16_t>(p.b), 0, static_cast<int16_t>(p.r),
                                     static_cast<int16_t>(p.g), static_cast<int16_t>(p.b));
    auto half = [&](__m128i s16) {
        __m128i sa = BroadcastAlpha16(s16);
        __m128i sp = _mm_mullo_epi16(s16, pv);  // s * p <= 255 * 255 fits 16 bits
        __m128i joint = _mm_mulhi_epu16(sp, sa);  // (s * p * sA) >> 16
        __m128i apart = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(sp, 8), sa), 8);
        return _mm_or_si128(_mm_and_si128(BlueLanes16(), apart), _mm_andnot_si128(BlueLanes16(), joint));
    };
    for (; i + 4 <= n; i += 4) {
        __m128i sv = LoadU(s + i);
        StoreU(d + i, AddKeepAlpha(LoadU(d + i), half(_mm_unpacklo_epi8(sv, zero)), half(_mm_unpackhi_epi8(sv, zero))));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddA4(d[i], s[i], p, table);
}

}  // namespace

void BltNormal(const Target& target, bool destOpaque, const Source& source, int32_t x, int32_t y, const Rect& r,
               const Color& color)
{
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    Channels c = ClampColor(color);
    if (IsWhite(c)) {
        if (destOpaque && source.mRunLengths) {
            BltRuns(target, source, x, y, r);
            return;
        }
        const BlendTables& bt = GetBlendTables();
        ForEachRow(target, source, x, y, r,
                   [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { OverRow<true>(bt, d, s, n); });
        return;
    }
    const BlendTables& bt = GetBlendTables();
    ModulatedAlpha ma(c.a);
    if (c.r == c.g && c.g == c.b) {
        ForEachRow(target, source, x, y, r,
                   [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { F5Row(bt, ma, c.r, d, s, n); });
    } else {
        ForEachRow(target, source, x, y, r,
                   [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { F4Row(bt, ma, c, d, s, n); });
    }
}

void BltAdditive(const Target& target, const Source& source, int32_t x, int32_t y, const Rect& r,
                 const Color& color, const uint8_t* addTable)
{
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    Channels c = ClampColor(color);
    if (IsWhite(c)) {
        if (source.mHasAlpha)
            ForEachRow(target, source, x, y, r,
                       [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { A2Row(addTable, d, s, n); });
        else
            ForEachRow(target, source, x, y, r,
                       [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { A1Row(addTable, d, s, n); });
        return;
    }
    Channels p = Premultiply(c);
    if (source.mHasAlpha)
        ForEachRow(target, source, x, y, r,
                   [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { A4Row(addTable, p, d, s, n); });
    else
        ForEachRow(target, source, x, y, r,
                   [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) { A3Row(addTable, p, d, s, n); });
}

}  // namespace Kit::SoftDraw
