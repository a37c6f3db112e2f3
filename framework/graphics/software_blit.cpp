// The unscaled normal and additive blits on 32-bit pixel buffers. Rows are processed as contiguous
// pixel arrays (palettised sources are expanded chunk by chunk), and the common kernels use SSE2
// where the machine has it; every kernel gives exactly the results of the scalar formulas.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "framework/graphics/blend_kernels.h"
#include "framework/graphics/pixel_ops.h"
#include "framework/graphics/row_fill.h"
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

#if KIT_SIMD_SSE2
// Whether the alpha of all four pixels is 0.
inline bool AllTransparent(__m128i px)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, alphaMask), _mm_setzero_si128())) == 0xFFFF;
}

// The colour's red, green and blue in the matching 16-bit lanes of two pixels (alpha lanes 0).
inline __m128i ColourLanes16(const Channels& c)
{
    return _mm_set_epi16(0, short(c.r), short(c.g), short(c.b), 0, short(c.r), short(c.g), short(c.b));
}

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
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i dv = LoadU(d + i), sv = LoadU(s + i);
        __m128i lo = F3Half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        __m128i hi = F3Half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        StoreU(d + i, _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i)
        d[i] = BlendF3(d[i], s[i]);
}

// The rows of a blit for the kernels that take a whole blit at once: false for a palettised
// source, and for a self-blit whose destination and source spans (first to last pixel) overlap,
// where only row after row keeps the result.
[[maybe_unused]] bool WholeRows(const Target& t, const Source& s, int32_t x, int32_t y, const Rect& r, Rows& rows)
{
    if (!s.mBits)
        return false;
    rows = {t.mBits + static_cast<size_t>(y) * static_cast<size_t>(t.mWidth) + x, static_cast<size_t>(t.mWidth),
            s.mBits + static_cast<size_t>(r.mY) * static_cast<size_t>(s.mWidth) + r.mX, static_cast<size_t>(s.mWidth),
            r.mWidth, r.mHeight};
    const auto span = [&](const uint32_t* first, size_t pitch) {
        const auto from = reinterpret_cast<uintptr_t>(first);
        return std::pair(from, from + ((static_cast<size_t>(r.mHeight) - 1) * pitch + static_cast<size_t>(r.mWidth)) *
                                          sizeof(uint32_t));
    };
    const auto [dFrom, dTo] = span(rows.d, rows.dPitch);
    const auto [sFrom, sTo] = span(rows.s, rows.sPitch);
    return dTo <= sFrom || sTo <= dFrom;
}

// The blit onto an opaque destination with a white colour, driven by the source's run lengths:
// opaque runs are copied, transparent runs skipped, translucent runs blended with F3. Where the run
// lengths are the alpha classes of the pixels (as an image builds them) that is the same as taking
// each pixel by its own alpha, which the vector lanes do over the whole blit at once, however short
// its runs; without SIMD, for a palettised source or a self-blit, and for the last pixels of each
// row, the runs are walked.
void BltRuns(const Target& t, const Source& s, int32_t x, int32_t y, const Rect& r)
{
    int32_t done = 0;
#if KIT_SIMD_SSE2
    Rows rows;
    if (WholeRows(t, s, x, y, r, rows))
        done = Lanes::RunLanes(
            r.mWidth,
            [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
                return OverAvx2::OverOpaqueVectors(rows.From(first, count));
#else
                return 0;
#endif
            },
            [&](int32_t first, int32_t count) { return OverSse2::OverOpaqueVectors(rows.From(first, count)); });
#endif
    if (done == r.mWidth)
        return;
    ForEachRow(t, s, x, y, r, [&](uint32_t* d, const uint32_t* src, int32_t n, int32_t sx, int32_t sy) {
        const uint8_t* runs = s.mRunLengths + static_cast<size_t>(sy) * static_cast<size_t>(s.mWidth) + sx;
        // A source with bits of its own comes a whole row at a time.
        int32_t i = s.mBits ? done : 0;
        while (i < n) {
            int32_t len = std::min<int32_t>(runs[i], n - i);
            if (len <= 0)
                len = 1;  // a zero byte never occurs in a built map; never loop forever on one
            switch (AlphaClass(src[i])) {
            case RLCLASS_OPAQUE:
                CopyRow(d + i, src + i, len);  // may overlap in a self-blit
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

// The colour's red, green and blue in the 16-bit lanes of one pixel for the modulated kernels,
// blue lowest, alpha 0.
constexpr int64_t ModulatedLanes64(const Channels& c)
{
    return static_cast<int64_t>(uint64_t(c.b) | (uint64_t(c.g) << 16) | (uint64_t(c.r) << 32));
}

// The modulated blend (F4, or F5 for a grey colour) over whole vectors of the rows r where SIMD
// runs; returns the pixels done in each row.
int32_t ModulatedLanes([[maybe_unused]] const Channels& c, [[maybe_unused]] bool grey, [[maybe_unused]] const Rows& r)
{
#if KIT_SIMD_SSE2
    const int64_t c64 = ModulatedLanes64(c);
    return Lanes::RunLanes(
        r.n,
        [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
            return grey ? OverAvx2::ModulatedVectors<true>(r.From(first, count), c64, c.a)
                        : OverAvx2::ModulatedVectors<false>(r.From(first, count), c64, c.a);
#else
            return 0;
#endif
        },
        [&](int32_t first, int32_t count) {
            return grey ? OverSse2::ModulatedVectors<true>(r.From(first, count), c64, c.a)
                        : OverSse2::ModulatedVectors<false>(r.From(first, count), c64, c.a);
        });
#else
    return 0;
#endif
}

// The modulated blend over one row of n pixels: whole vectors in the lanes, the rest by the formula.
void ModulatedRow(const Channels& c, bool grey, uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = ModulatedLanes(c, grey, Rows{d, 0, s, 0, n, 1}); i < n; ++i)
        d[i] = grey ? BlendF5(d[i], s[i], c.r, c.a) : BlendF4(d[i], s[i], c);
}

// A1: per-channel saturating addition; the destination alpha stays. The SSE2 path saturates with
// the processor's unsigned byte addition, the same as the table's min(d + s, 255).
void A1Row(const uint8_t* table, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i dv = LoadU(d + i);
        __m128i sum = _mm_adds_epu8(dv, LoadU(s + i));
        StoreU(d + i, _mm_or_si128(_mm_and_si128(dv, alphaMask), _mm_andnot_si128(alphaMask, sum)));
    }
#endif
    for (; i < n; ++i)
        d[i] = AddA1(d[i], s[i], table);
}

#if KIT_SIMD_SSE2
// Adds the 16-bit lanes lo and hi (two pixels each, channel values 0..255) to four destination
// pixels with saturation, keeping the destination alpha.
inline __m128i AddKeepAlpha(__m128i dv, __m128i lo, __m128i hi)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i sum = _mm_adds_epu8(dv, _mm_packus_epi16(lo, hi));
    return _mm_or_si128(_mm_and_si128(dv, alphaMask), _mm_andnot_si128(alphaMask, sum));
}
#endif

#if KIT_SIMD_AVX2
// The constants of the additive blend with alpha, eight pixels a register. Each pixel's lane is
// worked in its two 16-bit halves, green above blue in the low one and alpha above red in the high
// one, so that no unpacking is needed: the high product (a × b) >> 16 of a channel held as c × 256
// by a factor f gives (c × f) >> 8, of a channel held as c gives (c × f) >> 16; what lands outside
// a channel's byte is masked off, and the alpha byte gets 0 added.
struct AddLanes {
    __m256i greenRed = _mm256_set1_epi32(0x00FFFF00);
    __m256i blue = _mm256_set1_epi32(0xFF);
    __m256i blueHigh = _mm256_set1_epi32(0xFF00);
    __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Opaque sources, white: (s × 255) >> 8 is s - 1 for s >= 1 and 0 for 0; subtracting 255 from
    // the alpha byte clears it.
    __m256i opaqueWhite = _mm256_set1_epi32(static_cast<int>(0xFF010101u));
    __m256i one = _mm256_set1_epi32(1);
    // The premultiplied colour p: pG and pR in the halves of each lane, and pB.
    __m256i tintGreenRed, tintBlue;
    // The factors for opaque sources (sA = 255): pG × 255 and pR × 255, and pB × 256.
    __m256i opaqueGreenRed, opaqueBlue;
    // sA in both halves of each pixel's lane; sA × 256 in both.
    __m256i alphaLow = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                        3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    __m256i alphaHigh = _mm256_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15,  //
                                         -1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
    KIT_TARGET_AVX2 explicit AddLanes(const Channels& p)
        : tintGreenRed(_mm256_set1_epi32(static_cast<int>(p.g | (p.r << 16)))),
          tintBlue(_mm256_set1_epi32(static_cast<int>(p.b))),
          opaqueGreenRed(_mm256_set1_epi32(static_cast<int>((p.g * 255) | ((p.r * 255) << 16)))),
          opaqueBlue(_mm256_set1_epi32(static_cast<int>(p.b * 256)))
    {
    }
};

// A2's addition for eight source pixels, (c × sA) >> 8 per channel: each channel is multiplied by
// sA × 256; red and blue, held as c, give (c × sA × 256) >> 16 at once, and green, held as g × 256,
// gives g × sA, whose high byte is kept where it lies.
KIT_TARGET_AVX2 inline __m256i AddedWhite8(const AddLanes& k, __m256i sv)
{
    const __m256i a = _mm256_shuffle_epi8(sv, k.alphaHigh);
    const __m256i greenRed = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(sv, k.greenRed), a), k.greenRed);
    return _mm256_or_si256(greenRed, _mm256_mulhi_epu16(_mm256_and_si256(sv, k.blue), a));
}

// A4's addition: green and red (s × p × sA) >> 16 as the high product of the channel by p × sA
// (at most 255 × 255); blue (sA × ((s × p) >> 8)) >> 8 from s × p with its low byte cleared.
KIT_TARGET_AVX2 inline __m256i AddedTinted8(const AddLanes& k, __m256i sv)
{
    const __m256i a = _mm256_shuffle_epi8(sv, k.alphaLow);
    const __m256i factor = _mm256_mullo_epi16(a, k.tintGreenRed);
    const __m256i greenRed = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(sv, k.greenRed), factor), k.greenRed);
    const __m256i bp = _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(sv, k.blue), k.tintBlue), k.blueHigh);
    return _mm256_or_si256(greenRed, _mm256_mulhi_epu16(bp, a));
}

// The same for eight opaque source pixels (sA = 255): green and red (s × (p × 255)) >> 16; blue
// (255 × y) >> 8 with y = (s × p) >> 8 = (s × p × 256) >> 16, which is y - 1 for y >= 1 and 0 for 0.
KIT_TARGET_AVX2 inline __m256i AddedTintedOpaque8(const AddLanes& k, __m256i sv)
{
    const __m256i greenRed =
        _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(sv, k.greenRed), k.opaqueGreenRed), k.greenRed);
    const __m256i blue = _mm256_mulhi_epu16(_mm256_and_si256(sv, k.blue), k.opaqueBlue);
    return _mm256_subs_epu8(_mm256_or_si256(greenRed, blue), k.one);
}

template <bool kTinted>
KIT_TARGET_AVX2 inline __m256i Added8(const AddLanes& k, __m256i sv)
{
    return kTinted ? AddedTinted8(k, sv) : AddedWhite8(k, sv);
}

template <bool kTinted>
KIT_TARGET_AVX2 inline __m256i AddedOpaque8(const AddLanes& k, __m256i sv)
{
    return kTinted ? AddedTintedOpaque8(k, sv) : _mm256_subs_epu8(sv, k.opaqueWhite);
}

KIT_TARGET_AVX2 inline __m256i Load8(const uint32_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
KIT_TARGET_AVX2 inline void Store8(uint32_t* at, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }

// The additive blend with alpha (A2, or A4 with the premultiplied colour when kTinted) over a
// rectangle of w × h pixels, rows dPitch and sPitch pixels apart; the destination alpha stays.
// Whole rows are done here, the last pixels of a row through masked loads and stores. In rows of
// at least kSkipWidth pixels, sixteen transparent source pixels are skipped and sixteen opaque
// ones take the cheaper formula; in shorter rows those tests cost more than they save.
template <bool kTinted>
KIT_TARGET_AVX2 void AddAlphaRectAvx2(const Channels& p, uint32_t* d, size_t dPitch, const uint32_t* s, size_t sPitch,
                                      int32_t w, int32_t h)
{
    constexpr int32_t kSkipWidth = 64;
    const AddLanes k(p);
    const bool skips = w >= kSkipWidth;
    for (int32_t row = 0; row < h; ++row, d += dPitch, s += sPitch) {
        int32_t i = 0;
        for (; i + 16 <= w; i += 16) {
            const __m256i s0 = Load8(s + i), s1 = Load8(s + i + 8);
            __m256i a0, a1;
            if (skips && _mm256_testz_si256(_mm256_or_si256(s0, s1), k.alpha)) {
                continue;  // a source alpha of 0 adds nothing
            } else if (skips && _mm256_testc_si256(_mm256_and_si256(s0, s1), k.alpha)) {
                a0 = AddedOpaque8<kTinted>(k, s0);
                a1 = AddedOpaque8<kTinted>(k, s1);
            } else {
                a0 = Added8<kTinted>(k, s0);
                a1 = Added8<kTinted>(k, s1);
            }
            Store8(d + i, _mm256_adds_epu8(Load8(d + i), a0));
            Store8(d + i + 8, _mm256_adds_epu8(Load8(d + i + 8), a1));
        }
        if (i + 8 <= w) {
            Store8(d + i, _mm256_adds_epu8(Load8(d + i), Added8<kTinted>(k, Load8(s + i))));
            i += 8;
        }
        if (i < w) {
            // The masked lanes are neither read nor written.
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(w - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
            const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mask);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, _mm256_adds_epu8(dv, Added8<kTinted>(k, sv)));
        }
    }
}
#endif

// A2: the source channels weighted by the source alpha, (s * sA) >> 8, added with saturation.
void A2Row(const uint8_t* table, uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
#if KIT_SIMD_AVX2
    if (Avx2Enabled()) {
        AddAlphaRectAvx2<false>(Channels{}, d, 0, s, 0, n, 1);
        return;
    }
#endif
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i sv = LoadU(s + i);
        if (AllTransparent(sv))
            continue;  // a source alpha of 0 adds nothing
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
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i pv = ColourLanes16(p);
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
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
#if KIT_SIMD_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i pv = ColourLanes16(p);
    auto half = [&](__m128i s16) {
        __m128i sa = BroadcastAlpha16(s16);
        __m128i sp = _mm_mullo_epi16(s16, pv);  // s * p <= 255 * 255 fits 16 bits
        __m128i joint = _mm_mulhi_epu16(sp, sa);  // (s * p * sA) >> 16
        __m128i apart = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(sp, 8), sa), 8);
        return _mm_or_si128(_mm_and_si128(BlueLanes16(), apart), _mm_andnot_si128(BlueLanes16(), joint));
    };
#if KIT_SIMD_AVX2
    if (Avx2Enabled()) {
        AddAlphaRectAvx2<true>(p, d, 0, s, 0, n, 1);
        return;
    }
#endif
    for (const int32_t simdEnd = SimdPixels(n); i + 4 <= simdEnd; i += 4) {
        __m128i sv = LoadU(s + i);
        if (AllTransparent(sv))
            continue;  // a source alpha of 0 adds nothing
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
        // Every row's vectors at once where the rows allow it, then the rest of each row.
        int32_t done = 0;
#if KIT_SIMD_SSE2
        Rows rows;
        if (WholeRows(target, source, x, y, r, rows))
            done = Lanes::RunLanes(
                r.mWidth,
                [&]([[maybe_unused]] int32_t first, [[maybe_unused]] int32_t count) {
#if KIT_SIMD_AVX2
                    return OverAvx2::OverVectors<true>(rows.From(first, count));
#else
                    return 0;
#endif
                },
                [&](int32_t first, int32_t count) { return OverSse2::OverVectors<true>(rows.From(first, count)); });
#endif
        if (done < r.mWidth)
            ForEachRow(target, source, x, y, r, [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) {
                const int32_t from = source.mBits ? done : 0;
                OverRow<true>(bt, d + from, s + from, n - from);
            });
        return;
    }
    const bool grey = c.r == c.g && c.g == c.b;
    // Every row's whole vectors at once where the rows allow it, then the rest of each row.
    int32_t done = 0;
    Rows rows;
    if (WholeRows(target, source, x, y, r, rows))
        done = ModulatedLanes(c, grey, rows);
    if (done < r.mWidth)
        ForEachRow(target, source, x, y, r, [&](uint32_t* d, const uint32_t* s, int32_t n, int32_t, int32_t) {
            const int32_t from = source.mBits ? done : 0;
            ModulatedRow(c, grey, d + from, s + from, n - from);
        });
}

void BltAdditive(const Target& target, const Source& source, int32_t x, int32_t y, const Rect& r,
                 const Color& color, const uint8_t* addTable)
{
    if (r.mWidth <= 0 || r.mHeight <= 0)
        return;
    Channels c = ClampColor(color);
#if KIT_SIMD_AVX2
    // A source of 32-bit pixels with alpha goes to the AVX2 kernel in one call, which keeps its
    // constants over the rows (a palettised one goes row by row below, in chunks).
    if (source.mHasAlpha && source.mBits && Avx2Enabled()) {
        uint32_t* d = target.mBits + static_cast<size_t>(y) * static_cast<size_t>(target.mWidth) + x;
        const uint32_t* s = source.mBits + static_cast<size_t>(r.mY) * static_cast<size_t>(source.mWidth) + r.mX;
        const auto dPitch = static_cast<size_t>(target.mWidth), sPitch = static_cast<size_t>(source.mWidth);
        if (IsWhite(c))
            AddAlphaRectAvx2<false>(c, d, dPitch, s, sPitch, r.mWidth, r.mHeight);
        else
            AddAlphaRectAvx2<true>(Premultiply(c), d, dPitch, s, sPitch, r.mWidth, r.mHeight);
        return;
    }
#endif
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
