// Font descriptor data: error reports of bad descriptors, the font commands, colours and the
// legacy text format.
#include "font_test_util.h"

#include "framework/graphics/font_data.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the error texts for the duration of a test.
class ErrorCollector {
public:
    // Installs a hook that appends each reported error text to mTexts. The lambda holds this, so
    // the collector must outlive every font read it watches. A newer collector replaces the hook
    // of an older one.
    ErrorCollector()
    {
        Kit::SetFontErrorHook([this](const std::string& text) { mTexts.push_back(text); });
    }
    // Clearing the hook here keeps later font reads from calling into a destroyed collector.
    ~ErrorCollector() { Kit::SetFontErrorHook(nullptr); }
    std::vector<std::string> mTexts;
};

// Matching only a part of a text lets the tests check one message or location without pinning the
// whole report.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A font from a descriptor that must read without any error.
std::unique_ptr<Kit::ImageFont> CleanFont(const FontTest::FontFolder& folder, const std::string& descriptor)
{
    ErrorCollector errors;
    auto font = folder.Font(descriptor, "clean.txt");
    // The streamed front() is evaluated only when the expectation fails, that is when at least one
    // text exists, so it never reads an empty vector.
    EXPECT_TRUE(errors.mTexts.empty()) << errors.mTexts.front();
    // A descriptor read to its end leaves the font initialised; every failing descriptor in these
    // tests leaves this false.
    EXPECT_TRUE(font->mFontData->mInitialized);
    return font;
}

}  // namespace

TEST(FontData, BadDescriptorsReportFileLineAndCommandAndLeaveTheFontEmpty)
{
    // message is a part of the expected error text. line is the line on which the failing command
    // starts. commandText is the command as the report echoes it, without its closing semicolon
    // and without the space after a line break.
    struct Case {
        const char* message;
        const char* commands;  // starting on line 3
        int line;
        const char* commandText;
    };
    // In the out-of-bounds case the sheet is 18 pixels wide, so (10 0 9 7), reaching column 19,
    // fails while (0 0 1 1) fits. In the quote cases the echo runs on past the line break because
    // the quote never closes.
    const Case cases[] = {
        {"Invalid Number of Parameters", "CreateLayer A B;", 3, "CreateLayer A B"},
        {"Invalid Paramater Type", "SetDefaultPointSize Pre;", 3, "SetDefaultPointSize Pre"},
        {"List Size Mismatch", "CreateLayer A;\nLayerSetCharWidths A\n ('a' 'b' 'c') (1 2);", 4,
         "LayerSetCharWidths A\n('a' 'b' 'c') (1 2)"},
        {"Unknown Command", "Frobnicate 1;", 3, "Frobnicate 1"},
        {"Undefined Layer", "LayerSetAscent Nope 3;", 3, "LayerSetAscent Nope 3"},
        {"Failed to Load Image", "CreateLayer A;\nLayerSetImage A 'missing.png';", 4, "LayerSetImage A 'missing.png'"},
        {"Layer image not set", "CreateLayer A;\nLayerSetImageMap A ('a') ((0 0 1 1));", 4,
         "LayerSetImageMap A ('a') ((0 0 1 1))"},
        {"Image rectangle out of bounds",
         "CreateLayer A;\nLayerSetImage A 'sheet.png';\nLayerSetImageMap A ('a' 'b') ((0 0 1 1) (10 0 9 7));", 5,
         "LayerSetImageMap A ('a' 'b') ((0 0 1 1) (10 0 9 7))"},
        {"Unexpected List End", "Frob a);", 3, "Frob a)"},
        {"Unexpected List Start", "Frob(a);", 3, "Frob(a)"},
        {"Unterminated Single Quotes", "Frob 'a;\nmore", 3, "Frob 'a;\nmore"},
        {"Unterminated Double Quotes", "Frob \"a;", 3, "Frob \"a;"},
        {"Unterminated List", "Frob (a;", 3, "Frob (a"},
        {"Missing Command", "(a) b;", 3, "(a) b"},
        {"Unable to Dereference \"Nope\"", "Define X (1 Nope);", 3, "Define X (1 Nope)"},
        {"Unable to Dereference \"X\"", "Define X (1);\nDefine X (X);", 4, "Define X (X)"},
    };
    FontTest::FontFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ErrorCollector errors;
        const std::string path = folder.Write("bad.txt", std::string("Define Pre 5;\nSetDefaultPointSize 14;\n") +
                                                             c.commands + "\nSetDefaultPointSize 20;\n");
        // With no application, the errors reach the hook installed by the collector.
        Kit::ImageFont font(FontTest::kNoApp, path);
        // An ASSERT inside the loop ends the whole test at the first case that reports nothing.
        ASSERT_FALSE(errors.mTexts.empty());
        bool found = false;
        for (const std::string& text : errors.mTexts) {
            // rfind at position 0 is a prefix test: each text must open with the header naming the
            // file, ended by a CR LF pair.
            EXPECT_EQ(text.rfind("Font Descriptor Error in " + path + "\r\n", 0), 0u) << text;
            // One bad command may yield several texts, such as an undefined layer followed by a
            // parameter message, so the message may be in any of them.
            found = found || Contains(text, c.message);
        }
        EXPECT_TRUE(found) << errors.mTexts.front();
        const std::string& last = errors.mTexts.back();
        // The last text carries the location: " on Line N:", a blank line, then the echoed
        // command. For the list mismatch, N is 4, where LayerSetCharWidths starts, not 5, where
        // its lists are.
        EXPECT_TRUE(Contains(last, " on Line " + std::to_string(c.line) + ":\r\n\r\n" + c.commandText)) << last;

        // The commands before the error took effect, the ones after did not.
        EXPECT_FALSE(font.mFontData->mInitialized);
        EXPECT_EQ(font.GetDefaultPointSize(), 14);
        EXPECT_EQ(font.GetDefine("Pre"), "5");
        // The font measures 0 and draws nothing.
        EXPECT_EQ(font.StringWidth("Hello"), 0);
        Kit::MemoryImage image;
        image.Create(16, 16);
        image.GetBits();
        Kit::Graphics g(&image);
        // Starting width at -1 and areas with one entry shows that DrawStringEx wrote both: the
        // width as 0 and the areas cleared.
        int width = -1;
        std::list<Kit::Rect> areas{Kit::Rect(1, 1, 1, 1)};
        font.DrawStringEx(&g, 0, 10, "Hello", Kit::Color::White, Kit::Rect(0, 0, 16, 16), &areas, &width);
        EXPECT_EQ(width, 0);
        EXPECT_TRUE(areas.empty());
        // 16 x 16 gives 256 pixels, all still 0 because an uninitialised font draws nothing.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(image.GetBits()[i], 0u);
    }
}

TEST(FontData, LayerNameErrors)
{
    FontTest::FontFolder folder;
    {
        // An undefined layer is followed by the parameter message.
        ErrorCollector errors;
        // This one command gives two texts, with the layer message first.
        auto font = folder.Font("LayerSetAscent Nope 3;");
        ASSERT_EQ(errors.mTexts.size(), 2u);
        EXPECT_TRUE(Contains(errors.mTexts[0], "Undefined Layer"));
        EXPECT_TRUE(Contains(errors.mTexts[1], "Invalid Paramater Type"));
    }
    // A taken layer name is reported and reading goes on; the new layer has no name.
    ErrorCollector errors;
    // Command and layer names are matched without regard to case, so 'createlayer a' clashes with
    // A. The clash is reported, but reading continues to the end and the font is initialised.
    auto font = folder.Font("CreateLayer A;\ncreatelayer a;\nLayerSetAscent A 4;");
    ASSERT_EQ(errors.mTexts.size(), 1u);
    EXPECT_TRUE(Contains(errors.mTexts[0], "Layer Already Exists"));
    EXPECT_TRUE(font->mFontData->mInitialized);
    // The clashing layer is still added to the list but not to the name map, giving two layers and
    // one name. LayerSetAscent A reaches the first layer.
    EXPECT_EQ(font->mFontData->mFontLayerList.size(), 2u);
    EXPECT_EQ(font->mFontData->mFontLayerMap.size(), 1u);
    EXPECT_EQ(font->mFontData->mFontLayerMap["A"]->mAscent, 4);
}

TEST(FontData, CommandsAndColours)
{
    ErrorCollector errors;
    FontTest::FontFolder folder;
    // This descriptor fails on its only command. The lower-case command is still recognised, since
    // the failure concerns the missing layer.
    auto font = folder.Font(
        "layersetascent X 1;\n"  // fails: no such layer yet
        , "first.txt");
    EXPECT_FALSE(font->mFontData->mInitialized);
    errors.mTexts.clear();

    // Layer M's colour is given as four fractions of 255, clamped after scaling: 1.5 gives 255,
    // 0.5 gives 127.5 kept as 127, -0.25 gives 0, and 1 gives 255.
    auto good = CleanFont(folder,
        "Define W (3 4);\n"
        "Define Alias W;\n"
        "CreateHorzSpanRectList R (2 1 99 7) (3 4 5);\n"
        "SetCharMap ('a' 'b') ('A' 'B');\n"
        "createlayer L;\n"
        "LayerRequireTags L ('bold' 'Big');\n"
        "LayerExcludeTags L ('thin');\n"
        "LayerPointRange L 8 -1;\n"
        "LayerSetColorMult L 0xFF0000;\n"
        "LayerSetColorAdd L 0x80FF0000;\n"
        "LayerSetKerningPairs L ('AV' 'VA') (200 -3);\n"
        "LayerSetCharOffsets L ('A') ((2 -1));\n"
        "LayerSetCharOrders L ('A') (5);\n"
        "LayerSetDrawMode L 1;\n"
        "CreateLayer M;\n"
        "LayerSetColorMult M (1.5 0.5 -0.25 1);\n");
    Kit::FontData& data = *good->mFontData;
    // Alias names W, so it reads back as W's list, printed with commas.
    EXPECT_EQ(good->GetDefine("Alias"), "(3, 4)");
    // Define names ignore case, so r finds R. The span list keeps y 1 and height 7 of (2 1 99 7)
    // and lays widths 3, 4 and 5 side by side from x 2: 2, then 2 + 3 = 5, then 5 + 4 = 9. The
    // width 99 does not appear.
    EXPECT_EQ(good->GetDefine("r"), "((2, 1, 3, 7), (5, 1, 4, 7), (9, 1, 5, 7))");
    // An unknown name reads back as an empty string.
    EXPECT_EQ(good->GetDefine("none"), "");
    EXPECT_EQ(data.mCharMap[uint8_t('a')], 'A');
    EXPECT_EQ(data.mCharMap[uint8_t('b')], 'B');
    // Characters left out of SetCharMap map to themselves.
    EXPECT_EQ(data.mCharMap[uint8_t('c')], 'c');
    Kit::FontLayer& l = *data.mFontLayerMap["L"];
    // Tags are stored upper-cased.
    EXPECT_EQ(l.mRequiredTags, (std::vector<std::string>{"BOLD", "BIG"}));
    EXPECT_EQ(l.mExcludedTags, (std::vector<std::string>{"THIN"}));
    EXPECT_EQ(l.mMinPointSize, 8);
    EXPECT_EQ(l.mMaxPointSize, -1);
    EXPECT_EQ(l.mColorMult, Kit::Color(255, 0, 0, 255));  // alpha byte 0: opaque
    // The top byte 0x80 is not 0, so it becomes alpha 128.
    EXPECT_EQ(l.mColorAdd, Kit::Color(255, 0, 0, 128));
    // 200 does not fit a signed 8-bit value and comes back as 200 - 256 = -56; the -3 of the
    // second pair fits.
    EXPECT_EQ(l.mGlyphs[uint8_t('A')].mKerningOffsets[uint8_t('V')], -56);  // kept in 8 bits
    EXPECT_EQ(l.mGlyphs[uint8_t('V')].mKerningOffsets[uint8_t('A')], -3);
    EXPECT_EQ(l.mGlyphs[uint8_t('A')].mOffsetX, 2);
    EXPECT_EQ(l.mGlyphs[uint8_t('A')].mOffsetY, -1);
    EXPECT_EQ(l.mGlyphs[uint8_t('A')].mOrder, 5);
    EXPECT_EQ(l.mDrawMode, 1);
    // Colour channels from numbers are clamped to 0..255 where the colour is made.
    EXPECT_EQ(data.mFontLayerMap["M"]->mColorMult, Kit::Color(255, 127, 0, 255));
}

TEST(FontData, PairedListsApplyGoodEntriesAndFail)
{
    struct Case {
        const char* command;
        const char* message;
    };
    // 'bb' is not a single character, the draw mode takes only 0 or 1, an offset needs two
    // numbers, a define name must not be a number, and a colour list needs four entries.
    const Case cases[] = {
        {"SetCharMap ('a' 'b' 'c') ('x' 'y');", "List Size Mismatch"},
        {"LayerSetCharWidths L ('a' 'bb' 'c') (1 2 3);", "Invalid Paramater Type"},
        {"LayerSetDrawMode L 2;", "Invalid Paramater Type"},
        {"LayerSetDrawMode L -1;", "Invalid Paramater Type"},
        {"LayerSetOffset L (1 2 3);", "Invalid Paramater Type"},
        {"LayerSetAscent L W;", "Invalid Paramater Type"},  // a single number is not expanded
        {"Define 5 (1);", "Invalid Paramater Type"},
        {"LayerSetColorMult L (1 1 1);", "Invalid Paramater Type"},
    };
    FontTest::FontFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ErrorCollector errors;
        // Each case follows three lines that define W as 3 and use it in both lists of
        // LayerSetCharWidths, so character '3' gets width 3 before the failing command.
        auto font = folder.Font(std::string("Define W 3;\nCreateLayer L;\nLayerSetCharWidths L (W) (W);\n") + c.command);
        ASSERT_FALSE(errors.mTexts.empty());
        EXPECT_TRUE(Contains(errors.mTexts.back(), c.message)) << errors.mTexts.back();
        Kit::FontData& data = *font->mFontData;
        // A define name inside a list is expanded.
        EXPECT_EQ(data.mFontLayerMap["L"]->mGlyphs[uint8_t('3')].mWidth, 3);
        // 'a' is untouched in every case, so the three-to-two SetCharMap mismatch applies no pair
        // at all.
        EXPECT_EQ(data.mCharMap[uint8_t('a')], 'a');  // a mismatch changes nothing
        // The draw mode keeps its initial -1 when 2 or -1 is rejected.
        EXPECT_EQ(data.mFontLayerMap["L"]->mDrawMode, -1);
    }
    ErrorCollector errors;
    // The entry 'bb' fails, yet the good entries on either side of it are applied.
    auto partial = folder.Font("CreateLayer L;\nLayerSetCharWidths L ('a' 'bb' 'c') (1 2 3);");
    EXPECT_EQ(partial->mFontData->mFontLayerMap["L"]->mGlyphs[uint8_t('a')].mWidth, 1);
    EXPECT_EQ(partial->mFontData->mFontLayerMap["L"]->mGlyphs[uint8_t('c')].mWidth, 3);
}

TEST(FontData, ImageMapSetsRectanglesAndDefaultHeight)
{
    FontTest::FontFolder folder;
    auto font = CleanFont(folder,
        "CreateLayer L;\nLayerSetImage L 'sheet.png';\n"
        "LayerSetCharOffsets L ('b') ((0 3));\n"
        "LayerSetImageMap L ('a' 'b') ((0 0 5 7) (5 2 5 5));\n"
        "CreateLayerFrom C L;\n");
    Kit::FontData& data = *font->mFontData;
    Kit::FontLayer& l = *data.mFontLayerMap["L"];
    EXPECT_EQ(l.mGlyphs[uint8_t('b')].mImageRect, Kit::Rect(5, 2, 5, 5));
    // 'b' has height 5 and a y offset of 3, set before the map, giving 8, which is more than 'a''s
    // 7.
    EXPECT_EQ(l.mDefaultHeight, 8);  // 5 + offset 3
    ASSERT_NE(l.mImage.GetImage(), nullptr);
    // The copied sheet is 18 pixels wide.
    EXPECT_EQ(l.mImage.GetImage()->mWidth, 18);
    // The copy shares the image through one more reference.
    Kit::FontLayer& c = *data.mFontLayerMap["C"];
    EXPECT_EQ(c.mImage.GetImage(), l.mImage.GetImage());
    // L and C hold the same shared image, so its count is 2.
    EXPECT_EQ(l.mImage.mSharedImage->mRefCount, 2);
    EXPECT_EQ(c.mGlyphs[uint8_t('b')].mImageRect, Kit::Rect(5, 2, 5, 5));
}

TEST(FontData, LegacyTextFiles)
{
    KitTest::TempDir dir;
    Kit::MemoryImage image;
    // This is the glyph sheet for the legacy fonts, 40 wide and 9 high.
    image.Create(40, 9);
    image.GetBits();
    {
        // The file gives space width 4 and ascent 7, then characters with widths. Glyphs are cut
        // left to right from x 0 at the full image height: A from 0 with width 3, B from 3 with
        // width 5, c from 3 + 5 = 8 with width 2. d is given no width.
        const auto path = dir.Write("font.txt", "4 7\nA 3 B 5\nc 2 d\n");
        Kit::ImageFont font(&image, path.string());
        Kit::FontData& data = *font.mFontData;
        ASSERT_TRUE(data.mInitialized);
        const Kit::FontLayer& layer = data.mFontLayerList.front();
        EXPECT_EQ(layer.mAscent, 7);
        // The default height is the sheet height, 9.
        EXPECT_EQ(layer.mDefaultHeight, 9);
        EXPECT_EQ(layer.mGlyphs[uint8_t(' ')].mWidth, 4);
        EXPECT_EQ(layer.mGlyphs[uint8_t('B')].mImageRect, Kit::Rect(3, 0, 5, 9));
        EXPECT_EQ(layer.mGlyphs[uint8_t('c')].mImageRect, Kit::Rect(8, 0, 2, 9));
        // Letters in one case only serve for the other.
        EXPECT_EQ(data.mCharMap[uint8_t('a')], 'A');
        EXPECT_EQ(data.mCharMap[uint8_t('C')], 'c');
        EXPECT_EQ(data.mCharMap[uint8_t('d')], 'd');
        // "ab c" measures A's 3, B's 5, the space's 4 and c's 2.
        EXPECT_EQ(font.StringWidth("ab c"), 3 + 5 + 4 + 2);
        EXPECT_EQ(font.GetAscent(), 7);
        EXPECT_EQ(font.GetHeight(), 9);
    }
    // An empty file, a single number, a non-numeric width and a non-numeric ascent each leave the
    // font uninitialised and measuring 0.
    for (const char* header : {"", "12", "x 3", "4 y\nA 3"}) {
        SCOPED_TRACE(header);
        const auto path = dir.Write("bad.txt", header);
        Kit::ImageFont font(&image, path.string());
        EXPECT_FALSE(font.mFontData->mInitialized);
        EXPECT_EQ(font.StringWidth("A"), 0);
    }
    // A missing file also leaves the font uninitialised.
    Kit::ImageFont missing(&image, (dir.Path() / "none.txt").string());
    EXPECT_FALSE(missing.mFontData->mInitialized);
}
