// The level loader's thread and what it shares with the main thread: the load progress and the result,
// which the main thread adopts at a point of its update that a recorded demo replays identically.
#pragma once

#include <atomic>
#include <functional>

#include "platform/worker_thread.h"

// The board's load state: a level runs, a load is under way, or the last load failed.
enum ELoadState { ELS_Live = 0, ELS_Loading = 1, ELS_Failed = 2 };

class CLevelLoader {
public:
    // Stack of the loader thread in bytes: level loading runs Lua and deep decoder calls.
    static constexpr size_t kStackBytes = 4u << 20;

    // The load itself; true when the level went live, false when it failed.
    using LoadBody = std::function<bool()>;

    CLevelLoader() = default;
    // Joins a load still running (whoever owns the loader makes its body give up first).
    ~CLevelLoader() { mThread.Join(); }
    CLevelLoader(const CLevelLoader&) = delete;
    CLevelLoader& operator=(const CLevelLoader&) = delete;

    // Starts the body on the loader thread after joining the previous one; the progress restarts at 0.
    // When no thread can be created the body runs here instead.
    void StartThreaded(LoadBody body);
    // Runs the body on the calling thread; returns the state it ends in.
    ELoadState RunInline(const LoadBody& body);

    // Called at every update while the board is loading: whether the loader has finished (as the run's observer
    // has it seen, when there is one), made the same in a demo's recording and playback, and, when it has, the
    // result (the thread joined: a playback that reaches the recorded update before its own loader ends waits
    // for it here). ELS_Loading otherwise.
    ELoadState Poll();
    // Waits for a running load to end (shut-down).
    void Join() { mThread.Join(); }

    // Progress of the load in percent (0 to 100), written by the loader, read by the loading screen.
    void SetPercent(int percent) { mPercent.store(percent, std::memory_order_relaxed); }
    int GetPercent() const { return mPercent.load(std::memory_order_relaxed); }

private:
    Platform::WorkerThread mThread;
    std::atomic<int> mPercent{0};
    // ELS_Loading while the body runs, then its result; written last by the loader (release).
    std::atomic<int> mResult{ELS_Live};
    // Polls of the threaded load under way (main thread only).
    int mPolls = 0;
};
