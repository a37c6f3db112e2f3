// The run of the application: its flags, primary thread, random seed, exit code and its start options' changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Kit {

// The flags that cross threads (shut-down, its request from another thread, running, the crash and its
// request to hide the window) are atomics.
class AppRun {
public:
    // Init's first step: the calling thread becomes the one that runs the loop and shuts down.
    void TakePrimaryThread(std::thread::id id, uint32_t number);
    // Whether the caller must only ask for the shut-down: the primary thread is known and is another.
    bool OnOtherThread(std::thread::id caller) const;
    // Starts the shut-down once: true the first time (the loop is left), false when it had begun.
    bool BeginShutdown();
    // The seed Init gives the random generator: the fixed one, else the clock's `tick` (ms), kept.
    int TakeRandSeed(uint32_t tick);
    // A fixed seed for the framework's random generator, taken by Init instead of the clock's.
    void FixRandSeed(int seed);
    // Ends with a failure: the program's exit code becomes 1.
    void SetFailed() { mExitCode = 1; }
    // Where the exit code goes when the application is destroyed: its destructor's last steps (writing a
    // recording) can still fail the run, after which nothing can ask the application.
    void HandExitCodeTo(int* code) { mExitCodeOut = code; }
    void HandOverExitCode() const
    {
        if (mExitCodeOut)
            *mExitCodeOut = mExitCode;
    }

    int GetRandSeed() const { return mRandSeed; }
    int GetExitCode() const { return mExitCode; }
    bool IsShutdown() const { return mShutdown; }
    bool IsRunning() const { return mRunning; }
    bool IsInitialized() const { return mInitialized; }
    bool HasCrashed() const { return mCrashed; }
    // Whether a second copy of the program hands over to the running one and exits (Init reads it).
    void SetOnlyAllowOneCopy(bool only) { mOnlyAllowOneCopy = only; }
    // A change the start makes to the program's files (a start option's to its settings or numbered demos, the
    // game's to its profile), kept until Init's one-copy check has let this copy run: a start refused there
    // changes nothing of the running copy's files.
    void AfterOneCopyCheck(std::function<void()> change) { mStartChanges.push_back(std::move(change)); }
    // Makes the changes kept so, in the order they came, and forgets them; Init's step after the one-copy check.
    void MakeStartChanges();

    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mShutdownRequested{false};
    bool mLeaveLoop = false;
    std::atomic<bool> mCrashed{false};
    // A crash on another thread leaves SDL's side of the window and the cursor to the primary thread (the crash
    // hook waits for no other thread); the loop's next pass does it.
    std::atomic<bool> mCrashHideRequested{false};
    std::atomic<bool> mRunning{false};
    bool mInitialized = false;
    bool mReadFromRegistry = false;
    bool mCmdLineParsed = false;
    bool mOnlyAllowOneCopy = true;
    std::thread::id mPrimaryThreadId;
    uint32_t mPrimaryThreadNumber = 0;  // the system's id, as crash reports print it
    bool mPrimaryThreadKnown = false;
    uint32_t mConstructionTick = 0;  // ms, TickCount
    int mRandSeed = 0;
    // Set together with mRandSeed before Init (a command-line option may): Init keeps that seed instead
    // of taking the clock's, for runs that must draw the same numbers every time. A played demo's seed
    // still wins.
    bool mRandSeedFixed = false;
    int mExitCode = 0;
    int* mExitCodeOut = nullptr;

private:
    std::vector<std::function<void()>> mStartChanges;
};

}  // namespace Kit
