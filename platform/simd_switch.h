// The one switch of the SIMD pixel code of every library: the build option KIT_SIMD and the environment
// variables KIT_NO_SIMD (every SIMD kernel off) and KIT_NO_AVX2 (the AVX2 kernels off, SSE2 kept).
#pragma once

namespace Platform {

// Whether a KIT_NO_SIMD or KIT_NO_AVX2 value (null when the variable is not set) leaves the kernels on:
// unset, "" and "0" do; any other value turns them off.
bool SimdAllowedBy(const char* value);

// Whether the SIMD kernels run: built in, and KIT_NO_SIMD allows them. Read once, on first use.
bool SimdSwitchedOn();

// Whether the AVX2 kernels run: SIMD on, the processor has AVX2, and KIT_NO_AVX2 allows them. Read once.
bool Avx2SwitchedOn();

}  // namespace Platform
