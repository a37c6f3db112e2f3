// Turns real time into fixed game ticks of 0.01 s: the frame-time measure and the two accumulators (game
// ticks and level timer) that the board's draw advances.
#pragma once

#include <cstdint>
#include <functional>

namespace SimStep {

// Game time of one tick in seconds; the difficulty only changes how much real time a tick takes.
constexpr double kTickSeconds = 0.01;
// Shortest real time one step takes (seconds); a quicker draw waits for it.
constexpr double kMinFrameSeconds = 1.0 / 512.0;
// Longest real time one step turns into ticks (seconds), so a stall slows the game instead of spiralling.
constexpr double kMaxFrameSeconds = 0.25;
// Slow-motion depth and resume ramp are counted against this many steps of full speed.
constexpr int kRampSteps = 200;

// Real seconds since lastMs (multimedia milliseconds, updated to now). While less than kMinFrameSeconds
// have passed it sleeps 1 ms and reads the clock again.
double MeasureFrameTime(uint32_t& lastMs);

// Demo playback and recording use the update count instead of the wall clock: 10 ms per update.
inline double DemoFrameTime(int updatesSinceLastDraw) { return updatesSinceLastDraw * 0.01; }

// Real seconds not yet turned into ticks; negative remainders carry over, so both start at 0 and the
// first step after a reset runs one tick.
struct SAccumulators {
    double mTick = 0.0;
    double mTimer = 0.0;
};

// What one step depends on besides the accumulators.
struct SStepInput {
    double mFrameSeconds = 0.0;       // real time since the previous step
    double mDifficultyFactor = 1.0;   // real seconds per tick = kTickSeconds / factor
    int mPauseCount = 0;              // open pausing dialogs; while not 0 the time is dropped
    int mSlowAmount = 0;              // 0..150: slows the game ticks, not the level timer
    int mResumeRamp = 0;              // 0..200: slows both
    bool mInterpolate = true;         // false draws the last tick unchanged (interpolation 1)
};

// The work a step hands out. Tick runs one game tick and returns true when it requested a load, which
// makes it the last tick of this step.
struct SStepHooks {
    std::function<void()> mTimerTick;
    std::function<bool()> mTick;
};

// Advances both accumulators by one frame and runs the ticks and timer counts due. Sets interpolation to
// the factor between the previous and current tick (it is also set before each tick). Returns the real
// time this step added to the tick accumulator (0 while paused). A difficulty factor of 0 or less would
// make a tick take no time; it is a failed check and runs nothing.
double Advance(SAccumulators& acc, const SStepInput& input, const SStepHooks& hooks, float& interpolation);

}  // namespace SimStep
