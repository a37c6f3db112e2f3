// How the star field looks with the generated stars: the three layers over the game's deep-space blue at
// 800x600, against an approved picture.
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/game_assets.h"
#include "space/world/starfield.h"
#include "support/data_folder.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Nine star pictures, star0 to star8, are copied from the build's staged game data into a scoped
// data folder. This lets the star field load them the way it does in the game.
TEST(StarfieldLook, TheGeneratedStarsLookAsApproved)
{
    const fs::path stage = fs::path(KIT_BINARY_DIR) / "gamedata";
    KitTest::ScopedDataFolder folder;
    for (int i = 0; i < 9; ++i) {
        const std::string star = "star" + std::to_string(i) + ".tga";
        fs::copy_file(stage / star, folder.Dir().Path() / star);
    }
    // The image cache must be installed before the star field's first load. ClearImageCache at the
    // end removes it again.
    InstallImageCache();
    KitTest::ReportRecorder reports;
    // Resetting the load state makes this draw load the pictures itself, so the check that follows
    // shows this draw moved the state to ELS_Loaded. The reset at the end leaves the same start
    // for later tests.
    Starfield::gLoadState = Starfield::ELS_NotLoaded;

    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    graphics.mColor = Kit::Color(3, 4, 18);
    graphics.FillRect(0, 0, 800, 600);
    Starfield::Draw({1000, -300}, &graphics);

    EXPECT_EQ(Starfield::gLoadState, Starfield::ELS_Loaded);
    // Any report recorded while loading or drawing fails the test, even if the picture matches.
    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, fs::path(KIT_TEST_DATA_DIR) / "starfield_approved.png",
                                          fs::path(KIT_BINARY_DIR) / "screenshots"));
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    ClearImageCache();
}

}  // namespace
