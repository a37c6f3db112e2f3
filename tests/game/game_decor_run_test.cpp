// Decorations and a flash drawn by the running program into its 800x600 screen image: a decoration set
// back draws halfway towards the view centre, and the flash shows its quadrant mirrored four times.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/imagelib/image_lib.h"
#include "game_fixture.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/level_load.h"
#include "space/objects/static_obj.h"
#include "space/world/camera.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

// The colour the fixture's TGA pictures are opaque in.
constexpr uint32_t kPicture = 0xC08040u;

uint32_t Rgb(const ImageLib::Image& image, int x, int y)
{
    return image.GetBits()[y * image.mWidth + x] & 0xFFFFFFu;
}

TEST(GameDecorRunThread, ParallaxAndAFlashAreDrawnIntoTheScreenImage)
{
    GameHarness game;
    GameTest::WriteMinimalGame(game);
    game.WriteData("manifest.lua", GameTest::Manifest(GameTest::DroneEntries() +
                                                      "{ Name=\"decor_x\",HasFolder=false,NumFrames=1,"
                                                      "Frames={0, 0, 0, 0, 16, 16, },Def={},Size = {16, 16}},\n"));
    game.WriteData("decor_x.tga", GameTest::Tga(16, 16));
    // The flash's quadrant: opaque only in its outer 4x4 corner.
    game.WriteData("bigboom4.tga", GameTest::Tga(8, 8, 0, 0, 4, 4));
    game.WriteData("levels/t_decor.ld",
                   "Spheres = {\n"
                   "  { Name = 'static_near', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, -200, 100, 0 },"
                   " Animation = 'decor_x' },\n"
                   "  { Name = 'static_far', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 100, 0 },"
                   " Animation = 'decor_x', Depth3D = 400 },\n"
                   "},\n"
                   "Splines = { { Name = 'coll_wall', Lines = { { {-500,-500,0}, {500,-500,0}, {500,500,0}, "
                   "{-500,500,0}, Ids = {1,1,1,1} } } } }\n");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "game_decor.png";
    // Started straight in the level, so that no menu moves the view.
    game.WriteData("level_list.lua", "\"t_decor\",\n");
    game.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", SkipMainMenu = true }\n");
    gCurrentLevel = 0;
    // While the game waits for the first input the camera leans towards the aim point: the flash and the
    // picture wait until it has settled, and the expected places follow where it settled.
    int liveAt = -1;
    int flashAt = -1;
    Vector2 camera(1e9f, 1e9f);
    Vector2 cameraAfter(-1e9f, -1e9f); // the view of the pictured update
    game.CloseWhen([&](CGameApp& app) {
        if (liveAt < 0 && app.GetBoard()->GetLoadState() == ELS_Live)
            liveAt = app.Clock().UpdateCount();
        if (liveAt >= 0 && flashAt < 0 && app.Clock().UpdateCount() >= liveAt + 100) {
            flashAt = app.Clock().UpdateCount();
            CSymmetryAni::Create("bigboom4", {0, -100}, 1.0f);
            camera = gCamera.ViewPos;
            game.ShotAt(flashAt + 1, shot);
        }
        if (flashAt >= 0 && app.Clock().UpdateCount() == flashAt + 1)
            cameraAfter = gCamera.ViewPos;
        return flashAt >= 0 && app.Clock().UpdateCount() >= flashAt + 20;
    });
    const int code = game.Run();
    // The debug switch is a global of the process: later runs start on the menu again.
    gSkipMainMenu = false;
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(game.Reports().empty()) << game.Reports().front();
    ASSERT_LT(std::abs(camera.x - cameraAfter.x) + std::abs(camera.y - cameraAfter.y), 2.0f)
        << "the camera had not settled";
    // The screen place of a world point under the drawn (whole-pixel) view of the pictured update, world y up.
    const float viewX = std::floor(cameraAfter.x);
    const float viewY = std::floor(cameraAfter.y);
    auto onScreen = [&](float x, float y) {
        return std::pair{static_cast<int>(x - viewX) + 400, 300 - static_cast<int>(y - viewY)};
    };
    std::unique_ptr<ImageLib::Image> screen = ImageLib::GetImage(shot.string());
    ASSERT_TRUE(screen) << shot << " " << fs::exists(shot) << " at " << flashAt << " of " << game.Updates();
    ASSERT_EQ(screen->mWidth, 800);
    ASSERT_EQ(screen->mHeight, 600);

    // The near decoration where it stands, (-200, 100); the far one halfway between (200, 100) and the
    // view centre.
    const auto [nearX, nearY] = onScreen(-200, 100);
    const auto [farX, farY] = onScreen(viewX + (200 - viewX) * 0.5f, viewY + (100 - viewY) * 0.5f);
    for (const auto& [x, y] : {std::pair{nearX, nearY}, std::pair{farX, farY}})
        EXPECT_EQ(Rgb(*screen, x, y), kPicture) << x << ", " << y;
    EXPECT_NE(Rgb(*screen, nearX + 400, nearY), kPicture);

    // The flash around (0, -100): the opaque corner in each of the four mirrored quadrants, nothing at
    // its middle.
    const auto [flashX, flashY] = onScreen(0, -100);
    for (const auto& [dx, dy] : {std::pair{-7, -7}, std::pair{6, -7}, std::pair{-7, 6}, std::pair{6, 6}}) {
        const uint32_t rgb = Rgb(*screen, flashX + dx, flashY + dy);
        EXPECT_GT(rgb >> 16, 0xA0u) << flashX + dx << ", " << flashY + dy << " " << std::hex << rgb;
    }
    EXPECT_LT(Rgb(*screen, flashX - 1, flashY - 1) >> 16, 0x40u);
}

} // namespace
