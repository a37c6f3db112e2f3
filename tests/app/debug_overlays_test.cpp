// The debug overlays' part: F3 and Shift+F3 switching, the frame-rate measurement over a second of the
// performance counter, and the demo-time text.
#include "framework/app/debug_overlays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000;  // performance counter ticks (ns) per ms

TEST(DebugOverlaysTest, F3TogglesAndShiftF3StepsTheModeWithTheOverlayOn)
{
    Kit::DebugOverlays overlays;
    overlays.StepMode();
    EXPECT_TRUE(overlays.mShowFPS);
    EXPECT_EQ(overlays.mOverlayMode, 1);
    overlays.StepMode();
    EXPECT_TRUE(overlays.mShowFPS);
    EXPECT_EQ(overlays.mOverlayMode, 0);
    overlays.ToggleShown();
    EXPECT_FALSE(overlays.mShowFPS);
    overlays.StepMode();  // turns it on again while stepping
    EXPECT_TRUE(overlays.mShowFPS);
    EXPECT_EQ(overlays.mOverlayMode, 1);
}

TEST(DebugOverlaysTest, TheFirstValueAfterARestartIsZeroThenFramesPerMeasuredSecond)
{
    Kit::DebugOverlays overlays;
    const int64_t start = 5000 * kMs;
    overlays.Restart(start);
    EXPECT_EQ(overlays.CountFrame(start), 0);
    // 30 frames inside the second keep the shown value.
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(overlays.CountFrame(start + i * 30 * kMs), 0) << i;
    // The 31st frame comes 1.24 s after the measurement began: 31 frames / 1.24 s = 25 per second.
    EXPECT_EQ(overlays.CountFrame(start + 1240 * kMs), 25);
    // A new measurement starts there; a restart shows 0 again at once.
    EXPECT_EQ(overlays.CountFrame(start + 1250 * kMs), 25);
    overlays.Restart(start + 1260 * kMs);
    EXPECT_EQ(overlays.CountFrame(start + 3000 * kMs), 0);
}

TEST(DebugOverlaysTest, DemoTimeTextIsHoursMinutesSeconds)
{
    struct Case {
        int msLeft;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {61'000, "00:01:01"},
        {3'600'000 + 59 * 60'000 + 59'999, "01:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kit::DebugOverlays::DemoTimeText(c.msLeft), c.text) << c.msLeft;
}

}  // namespace
