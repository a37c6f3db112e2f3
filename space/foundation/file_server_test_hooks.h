// Test seam of the file server's client: how long its first served open waits for the tool's lock. Tests only.
#pragma once

#include <chrono>

namespace IO {

// Replaces kFileServerLockWait, so that a test of a lock that is never given back waits moments, not seconds.
void SetFileServerLockWait(std::chrono::milliseconds wait);

}  // namespace IO
