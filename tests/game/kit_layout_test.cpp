// The game's layout helper and render over real image fonts, images and a drawing context.
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/memory_image.h"
#include "framework/imagelib/image_lib.h"
#include "space/flow/game_assets.h"
#include "space/ui/simple_layout.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"
#include "tests/game/mini_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The small test fonts (point size 10) as the game's fonts, and a 3x3 image "box".
class KitLayout : public testing::Test {
protected:
    void SetUp() override
    {
        InstallImageCache();
        LayoutTest::LoadMiniFonts(mFolder);
        // A 3x3 white image with a black centre.
        ImageLib::Image box(3, 3);
        for (int i = 0; i < 9; ++i)
            box.GetBits()[i] = i == 4 ? 0xFF000000u : 0xFFFFFFFFu;
        ASSERT_TRUE(ImageLib::WritePNGImage("box.png", box));
        mGraphics.mFont = nullptr;
        UI::gKitRender.SetGraphics(&mGraphics);
    }
    void TearDown() override
    {
        UI::gKitRender.SetGraphics(nullptr);
        ClearImageCache();
        FreeFonts();
    }

    uint32_t Pixel(int x, int y) { return mScreen.GetBits()[y * mScreen.mWidth + x]; }
    // The pixel's colour within the blenders' rounding (a few levels per channel) of an opaque RGB.
    bool Near(int x, int y, uint32_t rgb)
    {
        const uint32_t p = Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((rgb >> shift) & 255)) > 4)
                return false;
        return true;
    }

    KitTest::ScopedDataFolder mFolder;
    KitTest::ReportRecorder mReports;
    Kit::MemoryImage mScreen = [] {
        Kit::MemoryImage image;
        image.Create(64, 32);
        return image;
    }();
    Kit::Graphics mGraphics{&mScreen};
};

TEST_F(KitLayout, FontNamesAreTheFourWholeAndCaseSensitive)
{
    for (const auto& [name, index] : std::vector<std::pair<std::string, int>>{
             {"", 0}, {"standard", 0}, {"header", 1}, {"hud", 2}, {"system", 3}, {"Standard", -1},
             {"couriernew8", -1}, {"standard ", -1}})
        EXPECT_EQ(UI::gKitLayoutHelper.GetFontIndex(name), index) << "'" << name << "'";
}

TEST_F(KitLayout, MetricsComeFromTheFontAndEverySpaceCountsTwice)
{
    UI::CKitLayoutHelper& helper = UI::gKitLayoutHelper;
    EXPECT_EQ(helper.GetLineHeight(0), 10);
    EXPECT_EQ(helper.GetTextWidth(0, "Hello"), gFonts[0]->StringWidth("Hello"));
    EXPECT_EQ(helper.GetTextWidth(0, " "), 6);
    EXPECT_EQ(helper.GetTextWidth(0, "He lo"), gFonts[0]->StringWidth("He lo") + 3);
    EXPECT_EQ(helper.GetTextHeight(0), gFonts[0]->GetHeight() - 10);
    // Numbers outside the table (an unknown font's -1) measure as font 0; a font not loaded measures 0.
    gFonts[0]->SetPointSize(12);
    EXPECT_EQ(helper.GetLineHeight(-1), 12);
    EXPECT_EQ(helper.GetLineHeight(4), 12);
    delete gFonts[2];
    gFonts[2] = nullptr;
    EXPECT_EQ(helper.GetTextWidth(2, "Hello"), 0);
}

TEST_F(KitLayout, ImageSizesComeFromTheImageCache)
{
    EXPECT_EQ(UI::gKitLayoutHelper.GetImageSize("box").width, 3);
    EXPECT_EQ(UI::gKitLayoutHelper.GetImageSize("box").height, 3);
    EXPECT_EQ(UI::gKitLayoutHelper.GetImageSize("none").width, 0);
    EXPECT_EQ(GetCachedImage("box"), GetCachedImage("box"));
}

TEST_F(KitLayout, RenderColoursTreatAlphaZeroAsOpaque)
{
    UI::gKitRender.SetColor(0x00FF8040u);
    EXPECT_EQ(mGraphics.mColor.mRed, 255);
    EXPECT_EQ(mGraphics.mColor.mGreen, 0x80);
    EXPECT_EQ(mGraphics.mColor.mBlue, 0x40);
    EXPECT_EQ(mGraphics.mColor.mAlpha, 255);
    UI::gKitRender.SetColor(0x7F000000u);
    EXPECT_EQ(mGraphics.mColor.mAlpha, 0x7F);
}

TEST_F(KitLayout, ImageBoxIsTintedByTheColourAndLeavesImagesUntinted)
{
    UI::gKitRender.SetColor(0xFFFF0000u);
    UI::gKitRender.DrawImageBox("box", 1, 1, 9, 6);
    EXPECT_FALSE(mGraphics.mColorizeImages);
    // Corners unscaled, edges and centre tiled: white parts come out red, the black centre stays black.
    EXPECT_TRUE(Near(1, 1, 0xFF0000u));
    EXPECT_TRUE(Near(9, 6, 0xFF0000u));
    EXPECT_TRUE(Near(5, 3, 0u));
    EXPECT_EQ(Pixel(10, 7), 0u);

    UI::gKitRender.DrawImage("box", 20, 20);
    EXPECT_TRUE(Near(20, 20, 0xFFFFFFu));
    UI::gKitRender.DrawImage("none", 30, 20);
    UI::gKitRender.DrawImageBox("none", 30, 20, 5, 5);
    EXPECT_EQ(Pixel(30, 20), 0u);
}

TEST_F(KitLayout, StringsStandOnTheirBaselineInTheCurrentColour)
{
    UI::gKitRender.SetFont(9);  // outside the table: font 0
    EXPECT_EQ(mGraphics.mFont, gFonts[0]);
    UI::gKitRender.SetColor(0xFF00FF00u);
    UI::gKitRender.DrawString(2, 10, "H");
    // The H's left bar spans the 7 rows above the baseline.
    EXPECT_TRUE(Near(2, 3, 0x00FF00u));
    EXPECT_TRUE(Near(2, 9, 0x00FF00u));
    EXPECT_EQ(Pixel(2, 10), 0u);
    EXPECT_EQ(Pixel(2, 2), 0u);

    // Without a graphics context nothing is drawn and nothing fails.
    UI::gKitRender.SetGraphics(nullptr);
    UI::gKitRender.SetColor(0xFFFFFFFFu);
    UI::gKitRender.DrawString(20, 10, "H");
    UI::gKitRender.FillRect(0, 0, 64, 32);
    EXPECT_EQ(Pixel(20, 5), 0u);
    EXPECT_TRUE(KitTest::ReportRecorder::Messages().empty());
}

}  // namespace
