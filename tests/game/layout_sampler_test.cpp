// How a layout looks: a sampler of boxes, fills, fonts, alignments, justified text, colour codes and an
// image drawn through the game's render at 800x600, against an approved picture.
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/file_io.h"
#include "space/foundation/base/text_buffer.h"
#include "space/ui/simple_layout.h"
#include "support/image_compare.h"
#include "support/report_recorder.h"
#include "tests/game/mini_fonts.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutSampler, LooksAsApproved)
{
    InstallImageCache();
    KitTest::ScopedDataFolder folder;
    KitTest::ReportRecorder reports;
    const std::filesystem::path sampler = std::filesystem::path(KIT_TEST_DATA_DIR) / "sampler";
    for (const char* file : {"sampler.xml", "box.png", "emblem.png"})
        std::filesystem::copy_file(sampler / file, folder.Dir().Path() / file);
    LayoutTest::LoadMiniFonts(folder);
    // Four looks from one small face: its glyphs scaled to the point sizes.
    const int pointSizes[kNumGameFonts] = {20, 40, 30, 10};
    for (int i = 0; i < kNumGameFonts; ++i) {
        gFonts[i]->SetPointSize(pointSizes[i]);
        gFonts[i]->SetScale(pointSizes[i] / 10.0);
    }

    Kit::MemoryImage screen;
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    graphics.mColor = Kit::Color(8, 10, 24);
    graphics.FillRect(0, 0, 800, 600);

    std::unique_ptr<UI::ILayout> layout = UI::LoadSimpleLayout("sampler.xml");
    UI::gKitRender.SetGraphics(&graphics);
    layout->Draw(&UI::gKitRender);
    UI::gKitRender.SetGraphics(nullptr);
    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());

    EXPECT_TRUE(KitTest::MatchesReference(screen.GetBits(), 800, 600, sampler / "sampler_approved.png",
                                          std::filesystem::path(KIT_BINARY_DIR) / "screenshots"));
    ClearImageCache();
    FreeFonts();
}

}  // namespace
