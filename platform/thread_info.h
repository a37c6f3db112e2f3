// Numbers that identify the calling thread, as crash reports print them, and the processor time it used.
#pragma once

#include <cstdint>

namespace Platform {

// The system's id of the calling thread (the kernel's thread id on Linux).
uint32_t CurrentThreadId();

// Nanoseconds of processor time the calling thread has used (0 when the system cannot tell): the work of a
// stretch of code without the time other threads took the core from it.
uint64_t ThreadCpuNanoseconds();

}  // namespace Platform
