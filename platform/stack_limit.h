// The limit on the main thread's stack (ulimit -s), which the program checks before its start goes deep.
#pragma once

#include <cstdint>

namespace Platform {

// The soft limit on the main thread's stack in bytes; UINT64_MAX when there is none.
uint64_t MainStackLimitBytes();

}  // namespace Platform
