// The application's loading thread: whether it started, finished and had its completion handled, and the
// progress its work reports. The flags that cross threads are atomics.
#pragma once

#include <atomic>
#include <thread>

namespace Kit {

class LoadingThreadState {
public:
    // Started and not yet finished: the main thread waits for it before the end and paces its frames.
    bool Busy() const { return mLoadingThreadStarted && !mLoadingThreadFinished; }
    // 1 once the completion was handled, 0 before the start and while no tasks are reported, otherwise the
    // share of tasks done (at most 1).
    double Progress() const;

    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadFinished{false};
    bool mLoadingThreadCompletedHandled = false;
    std::atomic<bool> mLoadingThreadRunning{false};
    std::atomic<int> mNumLoadingThreadTasks{0};
    std::atomic<int> mCompletedLoadingThreadTasks{0};
    std::atomic<bool> mComThreadRunning{false};
    std::thread mLoadingThread;
};

}  // namespace Kit
