// A watchdog for tests of faults that ARE hangs: it ends the process with a message when the watched work runs
// far longer than it may. A bound, never a measurement: set it far above the mended time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace KitTest {

// Aborts the process (naming the work) unless it is destroyed within the given seconds.
class Watchdog {
public:
    Watchdog(int seconds, std::string work)
        : mWork(std::move(work)), mThread([this, seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mFinished; })) {
                  std::fprintf(stderr, "Watchdog: %s took more than %d s; it hangs\n", mWork.c_str(), seconds);
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string mWork;
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    std::thread mThread;
};

}  // namespace KitTest
