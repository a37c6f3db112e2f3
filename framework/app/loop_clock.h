// The main loop's clock: update and draw counts, the length of an update and the speed, the bank of real time
// not yet spent on updates, pause, fast-forward and single steps. The loop (kit_app_loop.cpp) drives it.
#pragma once

#include <cstdint>

namespace Kit {

class LoopClock {
public:
    // At most this much real time (ms) is banked: after a stall the loop catches up 20 updates at 10 ms.
    static constexpr double kMaxTimeBank = 200.0;
    // Speed steps of the playback keys '+' and '-'.
    static constexpr double kSpeedStep = 1.5;
    // The debug key's slow motion: a quarter of the speed.
    static constexpr double kSlowMotion = 0.25;

    // Updates run since the start.
    int UpdateCount() const { return mUpdateCount; }
    void CountUpdate() { ++mUpdateCount; }
    // Puts the count at `count`, as if that many updates had run (a replay's start in tests and fuzzing).
    void SetUpdateCount(int count) { mUpdateCount = count; }
    // Milliseconds per update at speed 1.
    int FrameTime() const { return mFrameTime; }
    // The time the run has advanced: updates x frame time (ms); the same in a recorded run and its playback.
    int64_t ElapsedMs() const { return static_cast<int64_t>(mUpdateCount) * mFrameTime; }
    // The whole updates in `ms` of run time.
    int64_t UpdatesIn(int64_t ms) const { return ms / mFrameTime; }

    // The speed: the update's length is divided by it; 0 or less stops updates.
    double Multiplier() const { return mMultiplier; }
    void SetMultiplier(double multiplier) { mMultiplier = multiplier; }
    void SpeedUp() { mMultiplier *= kSpeedStep; }
    void SlowDown() { mMultiplier /= kSpeedStep; }
    void ToggleSlowMotion() { mMultiplier = mMultiplier == kSlowMotion ? 1.0 : kSlowMotion; }
    // Real milliseconds per update at the current speed; 0 while the speed stops updates.
    double Step() const { return mMultiplier > 0.0 ? mFrameTime / mMultiplier : 0.0; }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    // Whether no update runs at all: paused, or a speed of 0 or less.
    bool IsStopped() const { return mPaused || mMultiplier <= 0.0; }

    // The bank of real time (ms). Adds the time since the last call (the first call only starts counting).
    void BankElapsed(uint32_t now);
    // Forgets the banked time: the next update waits a whole step from `now`.
    void ClearBacklog(uint32_t now);
    double TimeBank() const { return mTimeBank; }
    // Whether the bank holds a whole step of `step` ms, and the step taken out of it after an update ran.
    bool UpdateDue(double step) const { return !(mTimeBank < step); }
    void SpendStep(double step) { mTimeBank -= step; }
    // The whole milliseconds until the bank holds a step (0 or less: due now).
    int WaitFor(double step) const { return static_cast<int>(step - mTimeBank); }

    // Fast-forward (a played demo runs ahead without drawing in real time): to an update, or to the end.
    int FastForwardTarget() const { return mFastForwardTarget; }
    void FastForwardTo(int update) { mFastForwardTarget = update; }
    void FastForwardToEnd() { mFastForwardToEnd = true; }
    bool IsFastForwardingToEnd() const { return mFastForwardToEnd; }
    void StopFastForwardToEnd() { mFastForwardToEnd = false; }
    bool IsFastForwarding() const { return mUpdateCount < mFastForwardTarget || mFastForwardToEnd; }
    // One update ahead, then a draw.
    void SingleStep();
    // Whether a single step asked for its draw; taking it clears the request.
    bool RedrawRequested() const { return mRedrawRequested; }
    bool TakeRedrawRequest();

    // The debug keys' single-step mode: off, one step to make, or stepped (waiting for the next request).
    enum EStepMode { STEP_OFF = 0, STEP_ONE = 1, STEP_DONE = 2 };
    int StepMode() const { return mStepMode; }
    void SetStepMode(EStepMode mode) { mStepMode = mode; }

    // Statistics printed at exit: sleeps, draws and their time (ms), and the last present's time (ms).
    int SleepCount() const { return mSleepCount; }
    void CountSleep() { ++mSleepCount; }
    int DrawCount() const { return mDrawCount; }
    int DrawTimeTotal() const { return mDrawTimeTotal; }
    void CountDraw(int drawMs)
    {
        ++mDrawCount;
        mDrawTimeTotal += drawMs;
    }
    int LastPresentTime() const { return mLastPresentTime; }
    void SetLastPresentTime(int ms) { mLastPresentTime = ms; }
    // Draws per second over the draws' and the last present's time; 0 when no time was measured.
    int AverageFps() const;

private:
    int mFrameTime = 10;
    double mMultiplier = 1.0;
    double mTimeBank = 0.0;
    uint32_t mLastTime = 0;  // 0: not started
    int mUpdateCount = 0;
    int mDrawCount = 0;
    int mSleepCount = 0;
    int mDrawTimeTotal = 0;
    int mLastPresentTime = 0;
    bool mPaused = false;
    int mFastForwardTarget = 0;
    bool mFastForwardToEnd = false;
    bool mRedrawRequested = false;
    int mStepMode = STEP_OFF;
};

}  // namespace Kit
