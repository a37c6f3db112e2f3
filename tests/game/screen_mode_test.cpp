// The pointer across a full-screen mode switch: display pixels to the logical 800 x 600 screen and back.
#include <gtest/gtest.h>

#include "space/flow/screen_mode.h"

namespace {

using ScreenMode::SPoint;

TEST(ScreenModePointer, WideDisplayCentresTheFourByThreePicture)
{
    // 1920 x 1080: the picture is 1440 wide with 240-pixel bars on either side.
    EXPECT_EQ(ScreenMode::PictureWidth(1080), 1440);
    const struct {
        SPoint mDisplay;
        SPoint mLogical;
    } cases[] = {
        {{240, 0}, {0, 0}},         // top-left of the picture
        {{960, 540}, {400, 300}},   // centre
        {{1680, 1080}, {800, 600}}, // bottom-right
        {{0, 540}, {-133, 300}},    // on the left bar: left of the logical screen
    };
    for (const auto& c : cases) {
        const SPoint logical = ScreenMode::DisplayToLogical(c.mDisplay, 1920, 1080);
        EXPECT_EQ(logical.mX, c.mLogical.mX) << c.mDisplay.mX << "," << c.mDisplay.mY;
        EXPECT_EQ(logical.mY, c.mLogical.mY) << c.mDisplay.mX << "," << c.mDisplay.mY;
    }
}

TEST(ScreenModePointer, RoundTripKeepsThePointerWithinAPixel)
{
    for (const SPoint display : {SPoint{241, 17}, SPoint{1000, 777}, SPoint{1679, 1079}}) {
        const SPoint back =
            ScreenMode::LogicalToDisplay(ScreenMode::DisplayToLogical(display, 1920, 1080), 1920, 1080);
        EXPECT_NEAR(back.mX, display.mX, 2);
        EXPECT_NEAR(back.mY, display.mY, 2);
    }
    // A 4:3 display maps one to one onto the logical screen at 800 x 600.
    const SPoint same = ScreenMode::DisplayToLogical(SPoint{123, 456}, 800, 600);
    EXPECT_EQ(same.mX, 123);
    EXPECT_EQ(same.mY, 456);
}

TEST(ScreenModePointer, EmptyDisplayMapsToTheOrigin)
{
    const SPoint p = ScreenMode::DisplayToLogical(SPoint{5, 5}, 0, 0);
    EXPECT_EQ(p.mX, 0);
    EXPECT_EQ(p.mY, 0);
}

}  // namespace
