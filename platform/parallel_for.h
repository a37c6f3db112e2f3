// Independent pieces of work spread over the processors the process may use (start-up decoding of images
// and sounds).
#pragma once

#include <cstddef>
#include <functional>

namespace Platform {

// Processors the calling thread may run on (its affinity mask, which taskset and containers narrow); at least 1.
int UsableProcessors();

// Calls work(i) once for every i in [0, count) on up to `threads` threads (0: UsableProcessors()), the calling
// thread being one of them, and returns when every call has returned. Items are handed out in order; which
// thread takes which is left to timing, so the calls must not depend on one another. An exception thrown
// by a call is thrown again here once every thread has ended (the first one, by item order, when several do).
// The helper threads have stackBytes of stack each and report their crashes.
void ParallelFor(size_t count, const std::function<void(size_t)>& work, int threads = 0,
                 size_t stackBytes = size_t{1} << 20);

}  // namespace Platform
