// How a layout looks with the game's own fonts and pictures: boxes, fills, the four fonts, nine alignments,
// justified text, colour codes and an image drawn through the game's render at 800x600, against an
// approved picture.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/game_assets.h"
#include "space/ui/simple_layout.h"
#include "support/data_folder.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The data folder is built from the staged game data and the sampler's own layout, so only these
// fonts and pictures can be found while the layout draws.
TEST(LayoutSampler, LooksAsApprovedWithTheGameFontsAndPictures)
{
    const fs::path stage = fs::path(KIT_BINARY_DIR) / "gamedata";
    const fs::path sampler = fs::path(KIT_TEST_DATA_DIR) / "sampler";
    KitTest::ScopedDataFolder folder;
    const fs::path here = folder.Dir().Path();
    // The fonts folder is copied whole; the particles folder is made first because copy_file does
    // not create the parent of particles/ring.png.
    fs::copy(stage / "fonts", here / "fonts", fs::copy_options::recursive);
    fs::create_directories(here / "particles");
    for (const char* picture : {"dialog.png", "dialog_no_title.png", "particles/ring.png"})
        fs::copy_file(stage / picture, here / picture);
    fs::copy_file(sampler / "sampler.xml", here / "sampler.xml");

    InstallImageCache();
    static const char* const kFonts[kNumGameFonts] = {"standard", "header", "hud", "couriernew8"};
    // The recorder is made before the fonts load, so a font or picture that fails to load shows up
    // in the check below.
    KitTest::ReportRecorder reports;
    for (int i = 0; i < kNumGameFonts; ++i)
        LoadFont(kFonts[i], nullptr, i);

    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    graphics.mColor = Kit::Color(8, 10, 24);
    graphics.FillRect(0, 0, 800, 600);

    std::unique_ptr<UI::ILayout> layout = UI::LoadSimpleLayout("sampler.xml");
    // The render draws into this test's graphics only while the layout draws and is then pointed
    // at nothing again, so it never keeps the address of this local graphics.
    UI::gKitRender.SetGraphics(&graphics);
    layout->Draw(&UI::gKitRender);
    UI::gKitRender.SetGraphics(nullptr);
    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());

    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, sampler / "sampler_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    ClearImageCache();
    FreeFonts();
}

}  // namespace
