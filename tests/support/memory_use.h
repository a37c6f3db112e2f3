// For tests: the heap this process holds, and whether a sanitizer's allocator holds it (a sanitizer maps its
// shadow memory up front, so that a process under one cannot run under an address-space limit).
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KIT_TEST_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIT_TEST_SANITIZED_HEAP 1
#endif

#ifdef KIT_TEST_SANITIZED_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace KitTest {

// Whether this build's allocator is a sanitizer's.
inline constexpr bool kSanitizedHeap =
#ifdef KIT_TEST_SANITIZED_HEAP
    true;
#else
    false;
#endif

// Bytes the program's allocations hold now (what it asked for, under a sanitizer; with the C library's own
// bookkeeping otherwise). The difference over some work is what that work kept.
inline size_t HeapBytesInUse()
{
#ifdef KIT_TEST_SANITIZED_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace KitTest
