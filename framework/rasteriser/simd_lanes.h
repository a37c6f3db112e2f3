// Sets of vector operations on 32-bit lanes for kernels written once over the instruction set
// (SSE2 with 4 lanes, AVX2 with 8), and the helpers built from them.
#pragma once

#include <cstdint>

#include "framework/rasteriser/simd.h"

#if KIT_SIMD_SSE2
namespace Kit::PixelOps::Lanes {

// The vector operations of the lane kernels, on 4 (SSE2) and 8 (AVX2) lanes of 32 bits. The AVX2
// set is compiled for AVX2 alone and runs only where the processor has it.
struct Sse2 {
    using V = __m128i;
    using F = __m128;
    static constexpr int kLanes = 4;
    static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Set1(int32_t x) { return _mm_set1_epi32(x); }
    // q, q + step, q + 2 step, ... wrapping at 32 bits.
    static V Ramp(int32_t q, int32_t step)
    {
        auto at = [=](uint32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(q) + static_cast<uint32_t>(step) * n); };
        return _mm_setr_epi32(q, at(1), at(2), at(3));
    }
    static V Add(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi32(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Gt(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    template <int N>
    static V Sra(V a) { return _mm_srai_epi32(a, N); }
    // (a × b) >> 16 of each pair of unsigned 16-bit lanes.
    static V MulHi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    // base[index] for each lane; every index must be in bounds.
    static V Gather(const uint32_t* base, V index)
    {
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<V*>(at), index);
        return _mm_setr_epi32(static_cast<int32_t>(base[at[0]]), static_cast<int32_t>(base[at[1]]),
                              static_cast<int32_t>(base[at[2]]), static_cast<int32_t>(base[at[3]]));
    }
    static V Eq(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    template <int N>
    static V Shr(V a) { return _mm_srli_epi32(a, N); }
    template <int N>
    static V Shl(V a) { return _mm_slli_epi32(a, N); }
    // Products of 16-bit values held in 32-bit lanes (both below 2^16 and the product too).
    static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    // Low 32 bits of the lane products: SSE2 multiplies the even and the odd lanes apart.
    static V Mul32(V a, V b)
    {
        const V even = _mm_mul_epu32(a, b);
        const V odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static V Select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
    static V ClampChannel(V q)
    {
        const V top = _mm_set1_epi32(0xFFFFFF);
        q = _mm_andnot_si128(_mm_srai_epi32(q, 31), q);
        return Select(_mm_cmpgt_epi32(q, top), top, q);
    }
    // Bytes 0..7 / 8..15 of each 128-bit half widened to 16-bit lanes, and back with saturation.
    static V WidenLo(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static V WidenHi(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    static V Narrow(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    // A value (below 2^16) of each 32-bit lane in the four 16-bit lanes of the pixels WidenLo and
    // WidenHi hold.
    static V PairLo(V a)
    {
        const V a16 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        return _mm_unpacklo_epi32(a16, a16);
    }
    static V PairHi(V a)
    {
        const V a16 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        return _mm_unpackhi_epi32(a16, a16);
    }
    static V Set16(int16_t x) { return _mm_set1_epi16(x); }
    static V Set64(int64_t x) { return _mm_set1_epi64x(x); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    // The larger of each pair of signed 16-bit lanes.
    static V Max16(V a, V b) { return _mm_max_epi16(a, b); }
    template <int N>
    static V Shr16(V a) { return _mm_srli_epi16(a, N); }
    template <int N>
    static V Shl16(V a) { return _mm_slli_epi16(a, N); }
    // Every 16-bit lane shifted by n bits (0..15) known only at run time.
    static V Shl16By(V a, int n) { return _mm_sll_epi16(a, _mm_cvtsi32_si128(n)); }
    static V Shr16By(V a, int n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
    // Whether every lane of the mask is set.
    static bool All(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    // Whether every bit of mask is clear in every lane of a (None), or set in every lane (Every).
    static bool None(V a, V mask) { return All(_mm_cmpeq_epi32(_mm_and_si128(a, mask), _mm_setzero_si128())); }
    static bool Every(V a, V mask) { return All(_mm_cmpeq_epi32(_mm_and_si128(a, mask), mask)); }
    static F ToFloat(V v) { return _mm_cvtepi32_ps(v); }
    static V Truncate(F f) { return _mm_cvttps_epi32(f); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    // (c × k) >> 8 for each byte channel c of the lanes and the 16-bit factor k of each lane.
    static V ScaleBytes(V px, V k)
    {
        const V zero = _mm_setzero_si128();
        const V k16 = _mm_or_si128(k, _mm_slli_epi32(k, 16));
        const V lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(k16, k16)), 8);
        const V hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(k16, k16)), 8);
        return _mm_packus_epi16(lo, hi);
    }
};

#if KIT_SIMD_AVX2
struct Avx2 {
    using V = __m256i;
    using F = __m256;
    static constexpr int kLanes = 8;
    KIT_TARGET_AVX2 static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    KIT_TARGET_AVX2 static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    KIT_TARGET_AVX2 static V Set1(int32_t x) { return _mm256_set1_epi32(x); }
    KIT_TARGET_AVX2 static V Ramp(int32_t q, int32_t step)
    {
        return _mm256_add_epi32(_mm256_set1_epi32(q),
                                _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
    KIT_TARGET_AVX2 static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    KIT_TARGET_AVX2 static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    KIT_TARGET_AVX2 static V And(V a, V b) { return _mm256_and_si256(a, b); }
    KIT_TARGET_AVX2 static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    KIT_TARGET_AVX2 static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    KIT_TARGET_AVX2 static V Gt(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    KIT_TARGET_AVX2 static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    template <int N>
    KIT_TARGET_AVX2 static V Sra(V a) { return _mm256_srai_epi32(a, N); }
    KIT_TARGET_AVX2 static V MulHi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    KIT_TARGET_AVX2 static V Gather(const uint32_t* base, V index)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    }
    KIT_TARGET_AVX2 static V Eq(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    template <int N>
    KIT_TARGET_AVX2 static V Shr(V a) { return _mm256_srli_epi32(a, N); }
    template <int N>
    KIT_TARGET_AVX2 static V Shl(V a) { return _mm256_slli_epi32(a, N); }
    KIT_TARGET_AVX2 static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    KIT_TARGET_AVX2 static V Mul32(V a, V b) { return _mm256_mullo_epi32(a, b); }
    KIT_TARGET_AVX2 static V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
    KIT_TARGET_AVX2 static V ClampChannel(V q)
    {
        return _mm256_min_epi32(_mm256_max_epi32(q, _mm256_setzero_si256()), _mm256_set1_epi32(0xFFFFFF));
    }
    KIT_TARGET_AVX2 static V WidenLo(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    KIT_TARGET_AVX2 static V WidenHi(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    KIT_TARGET_AVX2 static V Narrow(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    KIT_TARGET_AVX2 static V PairLo(V a)
    {
        const V a16 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        return _mm256_unpacklo_epi32(a16, a16);
    }
    KIT_TARGET_AVX2 static V PairHi(V a)
    {
        const V a16 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        return _mm256_unpackhi_epi32(a16, a16);
    }
    KIT_TARGET_AVX2 static V Set16(int16_t x) { return _mm256_set1_epi16(x); }
    KIT_TARGET_AVX2 static V Set64(int64_t x) { return _mm256_set1_epi64x(x); }
    KIT_TARGET_AVX2 static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    KIT_TARGET_AVX2 static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    KIT_TARGET_AVX2 static V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
    template <int N>
    KIT_TARGET_AVX2 static V Shr16(V a) { return _mm256_srli_epi16(a, N); }
    template <int N>
    KIT_TARGET_AVX2 static V Shl16(V a) { return _mm256_slli_epi16(a, N); }
    KIT_TARGET_AVX2 static V Shl16By(V a, int n) { return _mm256_sll_epi16(a, _mm_cvtsi32_si128(n)); }
    KIT_TARGET_AVX2 static V Shr16By(V a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
    KIT_TARGET_AVX2 static bool All(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    KIT_TARGET_AVX2 static bool None(V a, V mask) { return _mm256_testz_si256(a, mask) != 0; }
    KIT_TARGET_AVX2 static bool Every(V a, V mask) { return _mm256_testc_si256(a, mask) != 0; }
    KIT_TARGET_AVX2 static F ToFloat(V v) { return _mm256_cvtepi32_ps(v); }
    KIT_TARGET_AVX2 static V Truncate(F f) { return _mm256_cvttps_epi32(f); }
    KIT_TARGET_AVX2 static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    KIT_TARGET_AVX2 static V ScaleBytes(V px, V k)
    {
        const V zero = _mm256_setzero_si256();
        const V k16 = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
        const V lo =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), _mm256_unpacklo_epi32(k16, k16)), 8);
        const V hi =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), _mm256_unpackhi_epi32(k16, k16)), 8);
        return _mm256_packus_epi16(lo, hi);
    }
};
#endif


// The helpers, once for each set.
namespace OnSse2 {
using S = Sse2;
#define KIT_LANES_TARGET
#include "framework/rasteriser/simd_lanes.inc"
#undef KIT_LANES_TARGET
}  // namespace OnSse2
#if KIT_SIMD_AVX2
namespace OnAvx2 {
using S = Avx2;
#define KIT_LANES_TARGET KIT_TARGET_AVX2
#include "framework/rasteriser/simd_lanes.inc"
#undef KIT_LANES_TARGET
}  // namespace OnAvx2
#endif

// Runs a lane kernel over n pixels where SIMD is on: avx2(first, count) (where AVX2 runs) over
// whole vectors of eight, then sse2(first, count) over whole fours of what is left; each returns
// the pixels it did, and so does this.
template <class Avx2Kernel, class Sse2Kernel>
inline int32_t RunLanes(int32_t n, [[maybe_unused]] Avx2Kernel avx2, Sse2Kernel sse2)
{
    int32_t i = 0;
    if (SimdEnabled()) {
#if KIT_SIMD_AVX2
        if (Avx2Enabled())
            i = avx2(0, n);
#endif
        i += sse2(i, n - i);
    }
    return i;
}

}  // namespace Kit::PixelOps::Lanes
#endif
