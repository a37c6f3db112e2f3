// A joinable worker thread with a stack of a chosen size (the default stack of a new thread follows the
// process's stack limit, which may be smaller than deep work such as level loading needs).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace Platform {

class WorkerThread {
public:
    WorkerThread();
    // Joins a thread still running.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs work on a new thread with at least stackBytes of stack; a thread from an earlier Start is
    // joined first. False (and nothing runs) when the system cannot create the thread.
    bool Start(std::function<void()> work, size_t stackBytes);
    // Waits for the thread to end; does nothing when none runs.
    void Join();
    bool Joinable() const { return mRunning; }

private:
    struct SState;
    std::unique_ptr<SState> mState;
    bool mRunning = false;
};

}  // namespace Platform
