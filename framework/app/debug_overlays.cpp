// The debug overlays' modes, texts and frame-rate measurement.
#include "framework/app/debug_overlays.h"

#include "framework/graphics/dd_image.h"
#include "framework/graphics/font.h"
#include "space/foundation/base/kit_utils.h"

namespace Kit {

namespace {

// The frame rate is measured over about a second of the performance counter.
constexpr int64_t kFPSIntervalNs = 1'000'000'000;

}  // namespace

DebugOverlays::DebugOverlays() = default;
DebugOverlays::~DebugOverlays() = default;

void DebugOverlays::Restart(int64_t now)
{
    mFPSMeasuring = true;
    mFPSFrameCount = 0;
    mFPSValue = 0;
    // The reset flag makes the next CountFrame show 0 and begin a fresh interval at that call's
    // time.
    mFPSReset = true;
    mFPSStart = now;
}

int DebugOverlays::CountFrame(int64_t now)
{
    ++mFPSFrameCount;
    // Before any Restart, mFPSMeasuring is false, so elapsed stays 0 and the value shown stays 0.
    int64_t elapsed = mFPSMeasuring ? now - mFPSStart : 0;
    if (elapsed >= kFPSIntervalNs || mFPSReset) {
        if (mFPSReset) {
            mFPSValue = 0;
            mFPSReset = false;
        } else {
            double ms = static_cast<double>(elapsed) / 1e6;
            // The count includes the current call and the result is rounded. 60 frames over
            // 1,000,000,000 ns gives 60 * 1000 / 1000 + 0.5, which is 60.
            mFPSValue = static_cast<int>(mFPSFrameCount * 1000.0 / ms + 0.5);
        }
        mFPSMeasuring = true;
        mFPSStart = now;
        mFPSFrameCount = 0;
    }
    return mFPSValue;
}

void DebugOverlays::ToggleShown()
{
    mShowFPS = !mShowFPS;
}

void DebugOverlays::StepMode()
{
    mShowFPS = true;
    // Modes cycle 0, 1, 0.
    mOverlayMode = mOverlayMode >= 1 ? 0 : mOverlayMode + 1;
}

std::string DebugOverlays::DemoTimeText(int msLeft)
{
    const int t = msLeft;
    // 3,725,000 ms left gives 1 hour, 62 % 60 = 2 minutes and 3725 - 62 * 60 = 5 seconds, so
    // "01:02:05".
    return StrFormat("%02d:%02d:%02d", t / 3600000, (t / 60000) % 60, t / 1000 - (t / 60000) * 60);
}

void DebugOverlays::ReleaseImages()
{
    mFPSImage.reset();
    mDemoTimeImage.reset();
    mFPSFont.reset();
    mDemoTimeFont.reset();
}

}  // namespace Kit
