// Fixed-tick stepping: frame time with its lower bound, and the tick and level-timer accumulators.
#include "space/flow/sim_step.h"

#include <algorithm>

#include "platform/clock.h"
#include "space/foundation/base/error_report.h"

namespace SimStep {

double MeasureFrameTime(uint32_t& lastMs)
{
    // The cast to uint32_t before dividing keeps the difference right when the millisecond clock
    // wraps around.
    double dt = static_cast<uint32_t>(Platform::TimeMs() - lastMs) / 1000.0;
    while (dt < kMinFrameSeconds) {
        Platform::SleepMs(1);
        dt = static_cast<uint32_t>(Platform::TimeMs() - lastMs) / 1000.0;
    }
    // lastMs is read again after any wait instead of being advanced by dt, so the next frame
    // measures from this moment.
    lastMs = Platform::TimeMs();
    return dt;
}

double Advance(SAccumulators& acc, const SStepInput& input, const SStepHooks& hooks, float& interpolation)
{
    CHECK(input.mDifficultyFactor > 0.0);
    if (!(input.mDifficultyFactor > 0.0))
        return 0.0;
    const double perTick = kTickSeconds / input.mDifficultyFactor;
    if (input.mPauseCount != 0)
        return 0.0;

    const double h = std::min(input.mFrameSeconds, kMaxFrameSeconds);
    const double slow = static_cast<double>(kRampSteps - input.mSlowAmount) / kRampSteps;
    const double resume = static_cast<double>(kRampSteps - input.mResumeRamp) / kRampSteps;

    // The level timer runs at real speed except while resuming.
    acc.mTimer += h * resume;
    // Each count subtracts perTick, so the timer stays negative between steps; e.g. h 0.025 at
    // factor 1 from 0 counts three times (0.025, 0.015, 0.005), leaving -0.005.
    while (acc.mTimer >= 0.0) {
        if (hooks.mTimerTick)
            hooks.mTimerTick();
        acc.mTimer -= perTick;
    }

    const double gained = h * slow * resume;
    acc.mTick += gained;
    while (acc.mTick >= 0.0) {
        acc.mTick -= perTick;
        interpolation = input.mInterpolate ? static_cast<float>(std::min(acc.mTick / perTick + 1.0, 1.0)) : 1.0f;
        // A requested load ends the step at once; the remaining time stays in acc.mTick for the
        // next step.
        if (hooks.mTick && hooks.mTick())
            return gained;
    }
    // After the loop acc.mTick lies in [-perTick, 0), so the factor falls in [0, 1).
    interpolation = input.mInterpolate ? static_cast<float>(acc.mTick / perTick + 1.0) : 1.0f;
    return gained;
}

}  // namespace SimStep
