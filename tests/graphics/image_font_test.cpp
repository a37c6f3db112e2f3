// Image font: rendering against a golden picture, layer choice by point size, tags and scale,
// colours, kerning, the record limit, secondary fonts and drawing from two threads.
#include "font_test_util.h"

#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sys_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

std::vector<uint32_t> Pixels(Kit::MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(image.mWidth) * image.mHeight);
}

std::unique_ptr<Kit::MemoryImage> Blank(int w, int h, uint32_t fill = 0)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h, fill);
    image->SetBits(bits.data(), w, h);
    return image;
}

// Writes a reference picture that does not exist yet (and fails, so that it gets looked at and
// checked in); otherwise compares with it.
void ExpectMatchesPicture(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels)
{
    if (!std::filesystem::exists(path)) {
        ImageLib::Image picture(w, h);
        std::copy(pixels.begin(), pixels.end(), picture.GetBits());
        ASSERT_TRUE(ImageLib::WritePNGImage(path, picture));
        FAIL() << "reference picture written: " << path;
    }
    std::unique_ptr<ImageLib::Image> picture = ImageLib::GetPNGImage(path);
    ASSERT_NE(picture, nullptr) << path;
    ASSERT_EQ(picture->GetWidth(), w);
    ASSERT_EQ(picture->GetHeight(), h);
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(picture->GetBits()[i], pixels[static_cast<size_t>(i)]) << "pixel " << i % w << "," << i / w;
}

// The glyph sheet of the main test font: 5, 5, 3 and 5 pixels wide glyphs H, e, l, o.
const char* const kLayers =
    "Define Chars ('H' 'e' 'l' 'o');\n"
    "CreateHorzSpanRectList Rects (0 0 0 7) (5 5 3 5);\n"
    "SetDefaultPointSize 12;\n";

// A layer named name on the sheet with widths 6, 6, 4, 6, ascent 7 and the extra commands.
std::string Layer(const std::string& name, const std::string& extra = "")
{
    return "CreateLayer " + name + ";\nLayerSetImage " + name + " 'sheet.png';\nLayerSetImageMap " + name +
           " Chars Rects;\nLayerSetCharWidths " + name + " Chars (6 6 4 6);\nLayerSetAscent " + name + " 7;\n" +
           extra;
}

// The layers a font has chosen, by their names in the font data.
std::string ActiveNames(Kit::ImageFont& font)
{
    font.Prepare();
    std::string names;
    for (const Kit::ActiveFontLayer& active : font.mActiveLayerList)
        for (const auto& [name, layer] : font.mFontData->mFontLayerMap)
            if (layer == active.mBaseFontLayer)
                names += (names.empty() ? "" : " ") + name;
    return names;
}

}  // namespace

TEST(ImageFont, GlyphSheetMatchesItsSource)
{
    auto sheet = FontTest::MakeMiniSheet();
    std::vector<uint32_t> pixels(sheet->GetBits(), sheet->GetBits() + 18 * 7);
    ExpectMatchesPicture(FontTest::DataDir() + "/mini_sheet.png", 18, 7, pixels);
}

TEST(ImageFont, HelloMatchesTheGoldenPicture)
{
    Kit::ImageFont font(FontTest::kNoApp, FontTest::DataDir() + "/mini.txt");
    ASSERT_TRUE(font.mFontData->mInitialized);
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_EQ(font.GetAscent(), 7);
    EXPECT_EQ(font.GetHeight(), 7);

    const int w = 36, h = 12;
    auto image = Blank(w, h);
    Kit::Graphics g(image.get());
    g.mColor = Kit::Color(255, 200, 100);
    int width = 0;
    std::list<Kit::Rect> areas;
    font.DrawStringEx(&g, 2, 9, "Hello", g.mColor, Kit::Rect(0, 0, w, h), &areas, &width);
    EXPECT_EQ(width, font.StringWidth("Hello"));
    EXPECT_EQ(width, 6 - 1 + 6 + 4 + 1 + 4 + 6);  // widths with the kerning of "He" and "ll"
    EXPECT_EQ(areas.size(), 10u);
    EXPECT_EQ(areas.front(), Kit::Rect(2, 2, 5, 7));
    // The context's colour and colorize flag are back as they were.
    EXPECT_EQ(g.mColor, Kit::Color(255, 200, 100));
    EXPECT_FALSE(g.mColorizeImages);
    ExpectMatchesPicture(FontTest::DataDir() + "/hello_golden.png", w, h, Pixels(*image));
}

TEST(ImageFont, LayerSelection)
{
    FontTest::FontFolder folder;
    auto font = folder.Font(std::string(kLayers) + Layer("Small", "LayerPointRange Small 0 9;\n") +
                            Layer("Large", "LayerPointRange Large 10 -1;\n") +
                            Layer("Bold", "LayerRequireTags Bold ('BOLD');\n") +
                            Layer("Plain", "LayerExcludeTags Plain ('bold');\n"));
    ASSERT_TRUE(font->mFontData->mInitialized);
    struct Case {
        int pointSize;
        const char* addTag;
        const char* expected;
    };
    const Case cases[] = {
        {9, nullptr, "SMALL PLAIN"},
        {10, nullptr, "LARGE PLAIN"},
        {1000, nullptr, "LARGE PLAIN"},
        {9, "bold", "SMALL BOLD"},
        {12, "BoLd", "LARGE BOLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointSize);
        Kit::ImageFont copy(*font);
        copy.SetPointSize(c.pointSize);
        if (c.addTag) {
            EXPECT_TRUE(copy.AddTag(c.addTag));
        }
        EXPECT_EQ(ActiveNames(copy), c.expected);
    }
    // A tag is held once; one removal takes it away.
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->HasTag("Bold"));
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->HasTag("bold"));
    EXPECT_FALSE(font->RemoveTag("bold"));
    EXPECT_EQ(ActiveNames(*font), "LARGE PLAIN");
}

TEST(ImageFont, ScalingByScaleAndLayerPointSize)
{
    FontTest::FontFolder folder;
    const std::string kern = "LayerSetKerningPairs Main ('He') (-1);\nLayerSetSpacing Main 1;\n";
    auto plain = folder.Font(std::string(kLayers) + Layer("Main", kern), "plain.txt");
    auto sized = folder.Font(std::string(kLayers) + Layer("Main", kern + "LayerSetPointSize Main 24;\n"), "sized.txt");

    // Scale 1 at the layer's own size: the sheet itself is drawn.
    plain->Prepare();
    const Kit::ActiveFontLayer& unscaled = plain->mActiveLayerList.front();
    EXPECT_FALSE(unscaled.mOwnsImage);
    EXPECT_EQ(unscaled.mScaledImage, unscaled.mBaseFontLayer->mImage.GetImage());
    EXPECT_EQ(plain->StringWidth("He"), 6 + 6 - 1 + 1);

    // Scale 2 on a layer without point size: everything doubles.
    plain->SetScale(2.0);
    plain->Prepare();
    const Kit::ActiveFontLayer& doubled = plain->mActiveLayerList.front();
    EXPECT_TRUE(doubled.mOwnsImage);
    EXPECT_EQ(doubled.mScaledCharImageRects[uint8_t('H')], Kit::Rect(0, 0, 10, 14));
    EXPECT_EQ(doubled.mScaledCharImageRects[uint8_t('e')], Kit::Rect(10, 0, 10, 14));
    EXPECT_EQ(doubled.mScaledImage->mWidth, 36);
    EXPECT_EQ(plain->GetAscent(), 14);
    EXPECT_EQ(plain->StringWidth("He"), 12 + 12 + 2 * (-1 + 1));
    EXPECT_EQ(plain->CharWidthKern('e', 'H'), 12);

    // A 24-point layer in a 12-point font: half size, and drawing agrees with measuring.
    sized->Prepare();
    EXPECT_EQ(sized->GetPointSize(), 12);
    EXPECT_EQ(sized->StringWidth("Hello"), 3 + 3 + 2 + 2 + 3);
    EXPECT_EQ(sized->GetAscent(), 3);
    auto image = Blank(20, 10);
    Kit::Graphics g(image.get());
    int width = 0;
    sized->DrawStringEx(&g, 0, 6, "Hello", Kit::Color::White, Kit::Rect(0, 0, 20, 10), nullptr, &width);
    EXPECT_EQ(width, sized->StringWidth("Hello"));
    // A copy of a scaled font owns copies of the scaled images.
    Kit::ImageFont copy(*plain);
    ASSERT_EQ(copy.mActiveLayerList.size(), 1u);
    EXPECT_TRUE(copy.mActiveLayerList.front().mOwnsImage);
    EXPECT_NE(copy.mActiveLayerList.front().mScaledImage, plain->mActiveLayerList.front().mScaledImage);
    EXPECT_EQ(copy.StringWidth("He"), 24);
}

TEST(ImageFont, LayerColours)
{
    struct Case {
        const char* name;
        const char* commands;
        Kit::Color input;
        Kit::Color expected;
    };
    const Case cases[] = {
        {"multiply by red", "LayerSetColorMult Main (1 0 0 1);", Kit::Color::White, Kit::Color(255, 0, 0, 255)},
        {"add past 255", "LayerSetColorAdd Main (0 0.5 0 0);", Kit::Color(10, 200, 30, 255), Kit::Color(10, 255, 30, 255)},
        {"negative add is clamped where made", "LayerSetColorAdd Main (-1 0 -5 0);", Kit::Color(10, 200, 30, 255),
         Kit::Color(10, 200, 30, 255)},
        {"below 0 gives 0", "", Kit::Color(-50, 200, 30, 255), Kit::Color(0, 200, 30, 255)},
        {"half alpha", "LayerSetColorMult Main 0x80FFFFFF;", Kit::Color(100, 100, 100, 255),
         Kit::Color(100, 100, 100, 128)},
    };
    FontTest::FontFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = folder.Font(std::string(kLayers) + Layer("Main", c.commands));
        ASSERT_TRUE(font->mFontData->mInitialized);
        KitTest::RecordingImage dest(50, 20);
        Kit::Graphics g(&dest);
        font->DrawString(&g, 0, 10, "H", c.input, Kit::Rect(0, 0, 50, 20));
        ASSERT_EQ(dest.mCalls.size(), 1u);
        EXPECT_NE(dest.mCalls[0].find(KitTest::Str(c.expected)), std::string::npos) << dest.mCalls[0];
    }
}

TEST(ImageFont, DrawOrderAndDrawModes)
{
    FontTest::FontFolder folder;
    auto font = folder.Font(std::string(kLayers) + Layer("Top", "LayerSetBaseOrder Top 1;\nLayerSetDrawMode Top 1;\n") +
                            Layer("Under", "LayerSetCharOrders Under ('e') (-500);\n"));
    KitTest::RecordingImage dest(80, 20, "dest");
    Kit::Graphics g(&dest);
    g.mDrawMode = Kit::DRAWMODE_NORMAL;
    font->DrawString(&g, 0, 10, "He", Kit::Color::White, Kit::Rect(0, 0, 80, 20));
    ASSERT_EQ(dest.mCalls.size(), 4u);
    // Bucket 0 (order -500 clamped) first, then order 0 by character, then the upper layer.
    EXPECT_NE(dest.mCalls[0].find("src=(5,0,5,7)"), std::string::npos) << dest.mCalls[0];
    EXPECT_NE(dest.mCalls[1].find("src=(0,0,5,7)"), std::string::npos) << dest.mCalls[1];
    EXPECT_NE(dest.mCalls[1].find("m=0"), std::string::npos);
    EXPECT_NE(dest.mCalls[2].find("m=1"), std::string::npos) << dest.mCalls[2];
    EXPECT_NE(dest.mCalls[3].find("6,"), std::string::npos) << dest.mCalls[3];
    EXPECT_EQ(g.mDrawMode, Kit::DRAWMODE_NORMAL);
}

TEST(ImageFont, BaseOrderAtTheIntLimitDrawsInTheLastBucket)
{
    // The upper layer comes first in the descriptor, so only its order can put it last; glyph order
    // 100 plus base order 2147483647 lies beyond the int range.
    FontTest::FontFolder folder;
    auto font = folder.Font(std::string(kLayers) +
                            Layer("Top", "LayerSetBaseOrder Top 2147483647;\nLayerSetDrawMode Top 1;\n"
                                         "LayerSetCharOrders Top ('H') (100);\n") +
                            Layer("Low"));
    KitTest::RecordingImage dest(80, 20, "dest");
    Kit::Graphics g(&dest);
    font->DrawString(&g, 0, 10, "H", Kit::Color::White, Kit::Rect(0, 0, 80, 20));
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_NE(dest.mCalls[0].find("m=0"), std::string::npos) << dest.mCalls[0];
    EXPECT_NE(dest.mCalls[1].find("m=1"), std::string::npos) << dest.mCalls[1];
}

TEST(ImageFont, TextBeyondTheRecordLimitIsCut)
{
    FontTest::FontFolder folder;
    auto font = folder.Font(std::string(kLayers) + Layer("A") + Layer("B"));
    const std::string text(3000, 'H');  // two records per character
    KitTest::RecordingImage dest(100000, 20);  // wide enough that nothing is clipped
    Kit::Graphics g(&dest);
    int width = 0;
    font->DrawStringEx(&g, 0, 10, text, Kit::Color::White, Kit::Rect(0, 0, 100000, 20), nullptr, &width);
    EXPECT_EQ(dest.mCalls.size(), static_cast<size_t>(Kit::ImageFont::kMaxDrawRecords));
    EXPECT_EQ(width, 6 * Kit::ImageFont::kMaxDrawRecords / 2);
    EXPECT_EQ(font->StringWidth(text), 6 * 3000);
}

TEST(ImageFont, SecondaryFonts)
{
    FontTest::FontFolder folder;
    auto font = folder.Font(std::string(kLayers) + Layer("Main"));
    font->mSecondaryFont = new KitTest::FixedFont(9);
    EXPECT_EQ(font->StringWidth("H\x01\x02H"), 6 + 9 + 6);
    EXPECT_EQ(font->StringWidth("H\x01"), 6);  // a final escape is ignored

    // A secondary font of another kind draws its characters itself, in the colour given.
    KitTest::RecordingImage dest(80, 20);
    Kit::Graphics g(&dest);
    int width = 0;
    font->DrawStringEx(&g, 1, 10, "H\x01\x02H", Kit::Color(1, 2, 3), Kit::Rect(0, 0, 80, 20), nullptr, &width);
    EXPECT_EQ(width, 6 + 9 + 6);
    ASSERT_EQ(dest.mCalls.size(), 3u);
    EXPECT_NE(dest.mCalls[1].find("Text '%' 7,10 rgba(1,2,3,255)"), std::string::npos) << dest.mCalls[1];

    // An image font as secondary font draws from its own layers.
    auto other = folder.Font(std::string(kLayers) + Layer("Main", "LayerSetCharWidths Main ('o') (11);\n"), "o.txt");
    delete font->mSecondaryFont;
    font->mSecondaryFont = other.release();
    EXPECT_EQ(font->StringWidth("\x01o"), 11);
    dest.mCalls.clear();
    font->DrawStringEx(&g, 0, 10, "\x01oH", Kit::Color::White, Kit::Rect(0, 0, 80, 20), nullptr, &width);
    EXPECT_EQ(width, 11 + 6);
    EXPECT_EQ(dest.mCalls.size(), 2u);
    // The duplicate has a copy of the secondary font.
    std::unique_ptr<Kit::Font> dup(font->Duplicate());
    EXPECT_NE(dup->mSecondaryFont, nullptr);
    EXPECT_NE(dup->mSecondaryFont, font->mSecondaryFont);
    EXPECT_EQ(dup->StringWidth("\x01o"), 11);
}

TEST(ImageFont, TwoThreadsDrawTheSamePixelsAsSerialRuns)
{
    Kit::ImageFont imageFont(FontTest::kNoApp, FontTest::DataDir() + "/mini.txt");
    Kit::SysFont sysFont(nullptr, "DejaVu Sans", 11);
    const int w = 120, h = 40;
    auto draw = [&](Kit::Font& font, Kit::MemoryImage& image, int round) {
        Kit::Graphics g(&image);
        g.mFont = &font;
        g.mColor = Kit::Color(200, 100 + round % 50, 50);
        for (int line = 0; line < 3; ++line)
            g.DrawString("Hello hello", 2 + line, 10 + 12 * line);
    };
    auto run = [&](Kit::Font* font, int rounds) {
        auto image = Blank(w, h, 0xFF202020u);
        for (int r = 0; r < rounds; ++r)
            draw(*font, *image, r);
        return Pixels(*image);
    };
    std::unique_ptr<Kit::Font> imageCopy(imageFont.Duplicate());
    std::unique_ptr<Kit::Font> sysCopy(sysFont.Duplicate());
    const int rounds = 20;
    const std::vector<uint32_t> serialImage = run(imageCopy.get(), rounds);
    const std::vector<uint32_t> serialSys = run(sysCopy.get(), rounds);

    std::vector<uint32_t> threadImage, threadSys;
    std::thread a([&] { threadImage = run(imageCopy.get(), rounds); });
    std::thread b([&] { threadSys = run(sysCopy.get(), rounds); });
    // The main thread draws with the originals at the same time.
    const std::vector<uint32_t> mainImage = run(&imageFont, rounds);
    a.join();
    b.join();
    EXPECT_EQ(threadImage, serialImage);
    EXPECT_EQ(threadSys, serialSys);
    EXPECT_EQ(mainImage, serialImage);
}
