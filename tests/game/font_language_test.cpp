// The game's fonts follow the language: the folder each language reads, and the secondary font of japan.
#include <gtest/gtest.h>

#include <string>

#include "framework/graphics/image_font.h"
#include "mini_fonts.h"
#include "space/flow/game_assets.h"
#include "space/foundation/localize.h"

namespace {

// An empty language maps to "europe/" like the European ones, and japan maps to its first folder
// "japan1/".
TEST(FontLanguage, FolderOfEachLanguage)
{
    const struct {
        const char* mLanguage;
        const char* mFolder;
    } cases[] = {{"", "europe/"},      {"english", "europe/"}, {"spanish", "europe/"}, {"french", "europe/"},
                 {"german", "europe/"}, {"japan", "japan1/"},   {"polish", "polish/"}};
    for (const auto& c : cases)
        EXPECT_EQ(FontFolder(c.mLanguage), c.mFolder) << c.mLanguage;
}

// Restores the language and frees the fonts the test loaded.
class FontLanguageLoad : public testing::Test {
protected:
    // Runs after every test body, so a failed ASSERT still frees the loaded fonts and restores the
    // language.
    ~FontLanguageLoad() override
    {
        FreeFonts();
        gLanguage = mOldLanguage;
    }
    KitTest::ScopedDataFolder mFolder;
    // Captured when the fixture is built, before the test body changes gLanguage.
    std::string mOldLanguage = gLanguage;
};

TEST_F(FontLanguageLoad, PolishReadsItsOwnFolder)
{
    // Only the polish folder is written, so a font loads only if the loader reads "polish/".
    LayoutTest::WriteMiniFonts(mFolder, "polish");
    gLanguage = "polish";
    // The third argument is the gFonts slot checked below: 0 here, 2 for "hud".
    LoadFont("standard", nullptr, 0);
    ASSERT_NE(gFonts[0], nullptr);
    EXPECT_EQ(gFonts[0]->GetAscent(), 7);
    EXPECT_EQ(gFonts[0]->mSecondaryFont, nullptr);
}

TEST_F(FontLanguageLoad, JapanAddsTheSecondFolderAsSecondaryFont)
{
    // Both folders are written, so the primary font can come from japan1 and the secondary from
    // japan2.
    LayoutTest::WriteMiniFonts(mFolder, "japan1");
    LayoutTest::WriteMiniFonts(mFolder, "japan2");
    gLanguage = "japan";
    LoadFont("hud", nullptr, 2);
    ASSERT_NE(gFonts[2], nullptr);
    EXPECT_EQ(gFonts[2]->GetAscent(), 7);
    ASSERT_NE(gFonts[2]->mSecondaryFont, nullptr);
    EXPECT_EQ(gFonts[2]->mSecondaryFont->GetAscent(), 7);
}

}  // namespace
