// Parallel loops over the processors of the process's affinity mask, on joinable worker threads.
#include "platform/parallel_for.h"

#include "platform/crash_handler.h"
#include "platform/worker_thread.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed affinity query is taken as one processor, and the max keeps the result at least 1.
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

void ParallelFor(size_t count, const std::function<void(size_t)>& work, int threads, size_t stackBytes)
{
    if (count == 0)
        return;
    if (threads <= 0)
        threads = UsableProcessors();
    // The calling thread is one of the workers, so helpers is one less: 3 items on 8 threads give
    // 2 helpers.
    const size_t helpers = std::min(count, static_cast<size_t>(threads)) - 1;

    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    // Starting at count, above every real index, lets the first failure always win the comparison
    // below.
    size_t failedItem = count;
    const auto drain = [&] {
        // Each fetch_add hands out one index, so every item runs exactly once across all threads.
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                // Keeping the smallest failing index rethrows the first failure by item order, not
                // by time.
                if (i < failedItem) {
                    failedItem = i;
                    failure = std::current_exception();
                }
            }
        }
    };

    // A helper that cannot be started leaves its share to the threads that run.
    std::vector<std::unique_ptr<WorkerThread>> pool;
    for (size_t t = 0; t < helpers; ++t) {
        auto thread = std::make_unique<WorkerThread>();
        // Helpers hold drain and the loop state by reference, so each started thread is joined
        // before this frame ends.
        if (!thread->Start([&drain] {
                PrepareThreadForCrashes();
                drain();
            }, stackBytes))
            break;
        pool.push_back(std::move(thread));
    }
    drain();
    for (std::unique_ptr<WorkerThread>& thread : pool)
        thread->Join();
    // Rethrown only after every join, since the threads use this frame's locals.
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace Platform
