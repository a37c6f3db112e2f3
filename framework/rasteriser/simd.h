// The SIMD pixel kernels of the rasteriser and the graphics library: left out of the build with the CMake
// option KIT_SIMD off, and turned off at run time by the program's one switch (platform/simd_switch.h:
// KIT_NO_SIMD, KIT_NO_AVX2), so that the scalar formulas they match do all the work.
#pragma once

#include "platform/simd_switch.h"

#include <cstdint>

#if defined(__SSE2__) && !defined(KIT_SIMD_DISABLED)
#define KIT_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define KIT_SIMD_SSE2 0
#endif

// AVX2 kernels are built beside the SSE2 ones (as functions compiled for AVX2 alone) and chosen at
// run time when the processor has AVX2.
#if KIT_SIMD_SSE2 && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KIT_SIMD_AVX2 1
#define KIT_TARGET_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define KIT_SIMD_AVX2 0
#endif

namespace Kit::PixelOps {

inline constexpr bool kSimdBuilt = KIT_SIMD_SSE2 != 0;

using Platform::SimdAllowedBy;

// Whether the SIMD kernels run.
inline bool SimdEnabled() { return kSimdBuilt && Platform::SimdSwitchedOn(); }

// Whether the AVX2 kernels run: SIMD on, the processor has AVX2, and KIT_NO_AVX2 does not turn them off
// (which leaves the SSE2 kernels to do their work).
inline bool Avx2Enabled()
{
#if KIT_SIMD_AVX2
    return SimdEnabled() && Platform::Avx2SwitchedOn();
#else
    return false;
#endif
}

// How many of a row's n pixels the vector loops may take: n, or none with SIMD off.
inline int32_t SimdPixels(int32_t n) { return SimdEnabled() ? n : 0; }

}  // namespace Kit::PixelOps
