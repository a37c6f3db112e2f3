// The debug keys' switch and the frame-rate, pointer-position and demo-time overlays: what they show and
// the frame-rate measurement behind the first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class DDImage;
class Font;

class DebugOverlays {
public:
    DebugOverlays();
    ~DebugOverlays();
    DebugOverlays(const DebugOverlays&) = delete;
    DebugOverlays& operator=(const DebugOverlays&) = delete;

    // Counts one draw attempt and returns the frame rate shown: 0 right after a restart, then frames per
    // measured second. `now` is the performance counter (ns).
    int CountFrame(int64_t now);
    void Restart(int64_t now);
    // F3 toggles the overlay; Shift+F3 turns it on and steps to the next mode (frame rate, pointer).
    void ToggleShown();
    void StepMode();
    // The time left in a played demo (ms) as "hh:mm:ss".
    static std::string DemoTimeText(int msLeft);
    // Drops the overlay images and fonts (before the display goes).
    void ReleaseImages();

    bool mShowFPS = false;
    // 0: frame rate, 1: pointer position.
    int mOverlayMode = 0;
    bool mDebugKeysEnabled = false;
    // The measurement: frames since the start, the value shown, running and reset flags, and the start
    // (performance counter, ns).
    int mFPSFrameCount = 0;
    int mFPSValue = 0;
    bool mFPSMeasuring = false;
    bool mFPSReset = false;
    int64_t mFPSStart = 0;
    // The overlay images and their fonts, made on first use; the time of the last demo-time redraw.
    std::unique_ptr<DDImage> mFPSImage;
    std::unique_ptr<DDImage> mDemoTimeImage;
    std::unique_ptr<Font> mFPSFont;
    std::unique_ptr<Font> mDemoTimeFont;
    uint32_t mLastDemoTimeDraw = 0;
    bool mDemoTimeDrawn = false;
};

}  // namespace Kit
