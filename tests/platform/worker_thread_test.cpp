// Worker threads: the work runs on its own thread with the stack asked for, and Join waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/worker_thread.h"

namespace {

// Touches most of a large stack frame, which a default-sized stack of a restricted process could not hold.
int UseDeepStack()
{
    volatile char frame[3 << 20];
    std::memset(const_cast<char*>(frame), 1, sizeof(frame));
    return frame[0] + frame[sizeof(frame) - 1];
}

TEST(WorkerThread, RunsOnItsOwnThreadWithTheStackAskedFor)
{
    Platform::WorkerThread worker;
    std::thread::id ranOn;
    int sum = 0;
    ASSERT_TRUE(worker.Start([&] { ranOn = std::this_thread::get_id(); sum = UseDeepStack(); }, 8u << 20));
    EXPECT_TRUE(worker.Joinable());
    worker.Join();
    EXPECT_FALSE(worker.Joinable());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(sum, 2);
}

TEST(WorkerThread, StartAgainJoinsTheEarlierThreadFirst)
{
    Platform::WorkerThread worker;
    std::atomic<int> finished{0};
    std::atomic<bool> release{false};
    ASSERT_TRUE(worker.Start([&] {
        while (!release.load())
            std::this_thread::yield();
        finished.store(1);
    }, 1u << 20));
    release.store(true);
    // The second start must not overwrite the first thread's state while it still runs.
    ASSERT_TRUE(worker.Start([&] { finished.store(finished.load() * 10 + 2); }, 1u << 20));
    worker.Join();
    EXPECT_EQ(finished.load(), 12);
}

TEST(WorkerThread, DestructorJoins)
{
    std::atomic<bool> done{false};
    {
        Platform::WorkerThread worker;
        worker.Start([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); done.store(true); }, 1u << 20);
    }
    EXPECT_TRUE(done.load());
}

}  // namespace
