// The viewport transform between the logical screen and the world: its centre, its zoom, the way back, and the
// tick's unzoomed mapping that adds whole pixels to the camera as they are.
#include <gtest/gtest.h>

#include "space/flow/viewport.h"

namespace {

TEST(Viewport, MapsTheScreenToTheWorldAndBackAtEveryZoom)
{
    struct Case {
        const char* what;
        SViewport view;
        Vector2 screen;
        Vector2 world;
    };
    const Case cases[] = {
        {"the screen's centre is the view's centre", SViewport::Zoomed({100, -50}, 800), {400, 300}, {100, -50}},
        {"y turns up", SViewport::Zoomed({0, 0}, 800), {410, 290}, {10, 10}},
        {"twice the zoom shows twice the world", SViewport::Zoomed({0, 0}, 1600), {500, 200}, {200, 200}},
        {"the top left corner at half the zoom", SViewport::Zoomed({10, 10}, 400), {0, 0}, {-190, 160}},
        {"unzoomed: one unit per pixel whatever the zoom", SViewport::Unzoomed({-5, 5}), {800, 600}, {395, -295}},
    };
    for (const Case& c : cases) {
        const Vector2 world = c.view.ScreenToWorld(c.screen);
        EXPECT_FLOAT_EQ(world.x, c.world.x) << c.what;
        EXPECT_FLOAT_EQ(world.y, c.world.y) << c.what;
        const Vector2 back = c.view.WorldToScreen(c.world);
        EXPECT_FLOAT_EQ(back.x, c.screen.x) << c.what;
        EXPECT_FLOAT_EQ(back.y, c.screen.y) << c.what;
    }
}

TEST(Viewport, TheTicksPointerAddsWholePixelsToTheCameraAsTheyAre)
{
    // A level script may put the pointer anywhere (MoveMouse): far out, a scale by the zoom and back would
    // round, while the tick's aim must be the camera plus the pixel offset exactly.
    const Vector2 camera(1234.5f, -987.25f);
    for (const int x : {0, 400, 799, 1000000, -2000000}) {
        const int y = 300 - x / 3;
        const Vector2 aim = SViewport::Unzoomed(camera).PixelToWorld(x, y);
        EXPECT_EQ(aim.x, camera.x + static_cast<float>(x - 400)) << x;
        EXPECT_EQ(aim.y, camera.y + static_cast<float>(300 - y)) << x;
    }
    // Zoomed, a pixel is a screen point like any other.
    const SViewport zoomed = SViewport::Zoomed(camera, 1600);
    const Vector2 a = zoomed.PixelToWorld(123, 456);
    const Vector2 b = zoomed.ScreenToWorld(Vector2(123, 456));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

}  // namespace
