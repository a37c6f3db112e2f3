// Parallel loops: every item runs once whatever the number of threads, the calling thread takes part, the
// affinity mask sets the default, and an exception comes back to the caller.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel_for.h"

namespace {

TEST(ParallelForThread, EveryItemRunsOnceOnAtMostTheThreadsAsked)
{
    struct Case {
        size_t count;
        int threads;
    };
    // The cases cover an empty range, fewer items than threads (1 on 4, 5 on 8) and a single
    // thread; threads 0 makes the limit below the usable processor count.
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{3, 1}, Case{5, 8}, Case{200, 3}, Case{64, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " items on " << c.threads << " threads");
        // There is one counter per item, atomic because items may run on different threads at
        // once.
        std::vector<std::atomic<int>> runs(c.count);
        std::mutex lock;
        std::set<std::thread::id> threads;
        Platform::ParallelFor(c.count, [&](size_t i) {
            runs[i].fetch_add(1);
            // The set of thread ids is shared by every worker, so it needs the mutex; its size
            // counts the distinct threads used.
            std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        }, c.threads);
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        const size_t limit = c.threads > 0 ? static_cast<size_t>(c.threads)
                                           : static_cast<size_t>(Platform::UsableProcessors());
        // For example, 5 items on 8 threads may use at most min(5, 8) = 5 threads.
        EXPECT_LE(threads.size(), std::min(c.count, limit));
        // With one thread asked, every item is expected to run on the calling thread itself.
        if (c.count > 0 && c.threads == 1) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

TEST(ParallelForThread, UsableProcessorsFollowTheAffinityMask)
{
    // The current mask is kept so that it can be restored at the end.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(Platform::UsableProcessors(), CPU_COUNT(&before));
    cpu_set_t one;
    CPU_ZERO(&one);
    // This picks the lowest allowed CPU, so the new mask holds exactly one.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(Platform::UsableProcessors(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
}

TEST(ParallelForThread, TheFirstExceptionByItemComesBackAfterEveryThreadEnded)
{
    std::atomic<int> finished{0};
    try {
        Platform::ParallelFor(50, [&](size_t i) {
            // Two items throw, and "item 7" must win by item order, whichever thread throws first.
            if (i == 7 || i == 30)
                throw std::runtime_error("item " + std::to_string(i));
            // This counts only the items that return normally: 50 less the two that throw gives
            // 48.
            finished.fetch_add(1);
        }, 4);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item 7");
    }
    // The other items still ran, and none is running now.
    EXPECT_EQ(finished.load(), 48);
}

}  // namespace
