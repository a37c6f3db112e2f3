// Numbers that identify the calling thread, as crash reports print them.
#pragma once

#include <cstdint>

namespace Platform {

// The system's id of the calling thread (the kernel's thread id on Linux).
uint32_t CurrentThreadId();

}  // namespace Platform
