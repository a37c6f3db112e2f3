// Colour-coded text and word wrapping, measured and drawn with a fixed-width test font.
#include "framework/graphics/color_text.h"
#include "framework/graphics/graphics.h"

#include "support/recording_image.h"

#include <gtest/gtest.h>

namespace {

using KitTest::FixedFont;
using KitTest::RecordingImage;
using Calls = std::vector<std::string>;

// Font: 10 pixels per character, ascent 8, ascent padding 1, height 12, line spacing 14, descent 4.
class ColorTextTest : public ::testing::Test {
protected:
    // Checks how Graphics measures and draws colour-coded text and word-wrapped text. The
    // destination is a RecordingImage that logs each text draw as one string holding the text,
    // position, colour and clip. Each case checks three things: the width or height that is
    // returned, the logged draws and the context's colour afterwards. Cases in a loop share one
    // context, so every loop clears mCalls and resets mColor before each case. WriteWordWrapped
    // and GetWordWrappedHeight are checked for the same height on the same input.
    RecordingImage mDest{200, 100, "dest"};
    FixedFont mFont;
    Kit::Graphics mG{&mDest};

    // The font is attached before each test rather than built into mG, so a test can replace it or
    // remove it.
    void SetUp() override { mG.mFont = &mFont; }
};

TEST_F(ColorTextTest, ColourCodes)
{
    // Worked widths at 10 pixels per character: "a^FF0000^b" draws 'a' at x 0, switches to red and
    // draws 'b' at x 10, so 20 in all. With codes off the same ten characters are plain text,
    // giving 100. "\x01^ab" counts four characters, giving 40.
    struct Case {
        const char* name;
        std::string text;
        bool coloured;
        int32_t expectWidth;
        Calls expectCalls;
        Kit::Color expectColorAfter;
    } cases[] = {
        {"code switches colour", "a^FF0000^b", true, 20,
         {"Text 'a' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)",
          "Text 'b' 10,0 rgba(255,0,0,255) clip=(0,0,200,100)"},
         {255, 0, 0, 255}},
        {"double caret", "a^^b", true, 30, {"Text 'a^b' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"},
         {0, 0, 0, 255}},
        {"codes off", "a^FF0000^b", false, 100,
         {"Text 'a^FF0000^b' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"}, {0, 0, 0, 255}},
        {"cut-off code stops the text", "ab^12", true, 20,
         {"Text 'ab' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"}, {0, 0, 0, 255}},
        {"code without its closing character", "ab^FF0000", true, 20,
         {"Text 'ab' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"}, {0, 0, 0, 255}},
        {"lower case and bad digits", "^ff00zz^x", true, 10,
         {"Text 'x' 0,0 rgba(255,0,0,255) clip=(0,0,200,100)"}, {255, 0, 0, 255}},
        {"caret after escape byte is literal", "\x01^ab", true, 40,
         {"Text '\x01^ab' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"}, {0, 0, 0, 255}},
        {"code at the very end", "ab^00FF00^", true, 20,
         {"Text 'ab' 0,0 rgba(0,0,0,255) clip=(0,0,200,100)"}, {0, 255, 0, 255}},
    };
    // Every case starts from opaque black with an empty log, because WriteString leaves the colour
    // as its last code set it.
    for (const Case& c : cases) {
        mDest.mCalls.clear();
        mG.mColor = Kit::Color(0, 0, 0, 255);
        mG.mWriteColoredString = c.coloured;
        // The call draws at (0, 0) and returns the width it drew; codes take no width.
        EXPECT_EQ(mG.WriteString(c.text, 0, 0), c.expectWidth) << c.name;
        EXPECT_EQ(mDest.mCalls, c.expectCalls) << c.name;
        EXPECT_EQ(mG.mColor, c.expectColorAfter) << c.name;

        // Measuring gives the same width, draws nothing and leaves the colour alone.
        mDest.mCalls.clear();
        mG.mColor = Kit::Color(0, 0, 0, 255);
        // The sixth argument false makes the call measure without drawing. The width must match
        // the drawing pass, and the colour codes must not change mColor.
        EXPECT_EQ(mG.WriteString(c.text, 0, 0, -1, -1, false), c.expectWidth) << c.name;
        EXPECT_TRUE(mDest.mCalls.empty()) << c.name;
        EXPECT_EQ(mG.mColor, Kit::Color(0, 0, 0, 255)) << c.name;
    }
}

// Colour codes replace only red, green and blue; the alpha of mColor is kept.
TEST_F(ColorTextTest, CodesKeepAlphaAndOldColourRestores)
{
    // Translucent white with alpha 100, so the test can show that the codes keep the alpha.
    mG.mColor = Kit::Color(255, 255, 255, 100);
    mG.WriteString("^00FF00^x", 0, 0);
    EXPECT_EQ(mG.mColor, Kit::Color(0, 255, 0, 100));

    mG.WriteString("^oXXXXX^x", 0, 0);  // an 'o' that does not begin "oldclr" means black
    EXPECT_EQ(mG.mColor, Kit::Color(0, 0, 0, 100));

    mDest.mCalls.clear();
    // The last argument is the old colour that ^oldclr^ restores. 0x123456 splits into 18, 52 and
    // 86 as in the expected 'b' draw, and alpha 100 is still kept.
    mG.WriteString("^00FF00^a^oldclr^b", 0, 0, -1, -1, true, 0, -1, 0x123456);
    EXPECT_EQ(mDest.mCalls, (Calls{"Text 'a' 0,0 rgba(0,255,0,100) clip=(0,0,200,100)",
                                   "Text 'b' 10,0 rgba(18,52,86,100) clip=(0,0,200,100)"}));

    // Old colour -1 is the context's colour at the call.
    mG.mColor = Kit::Color(1, 2, 3, 255);
    // After ^FF0000^ the next caret opens a new code, so ^oldclr^ here restores the colour the
    // call started with.
    mG.WriteString("^FF0000^^oldclr^", 0, 0);
    EXPECT_EQ(mG.mColor, Kit::Color(1, 2, 3, 255));
}

// The text is drawn at x 5 inside a 50-wide box. The shift depends on the width of the selected
// part only, and the return value is that part's width, not the box width.
TEST_F(ColorTextTest, JustificationAndParts)
{
    struct Case {
        int32_t justification;
        int32_t offset, length;
        std::string expectCall;
        int32_t expectWidth;
    } cases[] = {
        {-1, 0, -1, "Text 'hello world' 5,0", 110},
        {0, 6, 2, "Text 'wo' 20,0", 20},   // centred in 50: x += (50 - 20) / 2
        {1, 6, 2, "Text 'wo' 35,0", 20},   // right-aligned: x += 50 - 20
        {0, 0, -1, "Text 'hello world' -25,0", 110},  // wider than the box: shifted left
        {-1, 6, 99, "Text 'world' 5,0", 50},  // length past the end means to the end
        {-1, -4, 5, "Text 'hello' 5,0", 50},  // negative first index counts as 0
        {7, 0, 5, "Text 'hello' 5,0", 50},    // unknown justification: no shift
    };
    for (const Case& c : cases) {
        mDest.mCalls.clear();
        // Arguments after the position: box width 50, justification, draw, first character index
        // and character count.
        EXPECT_EQ(mG.WriteString("hello world", 5, 0, 50, c.justification, true, c.offset,
                                 c.length),
                  c.expectWidth)
            << c.expectCall;
        // Each case must produce exactly one draw call, so the index that follows is in range.
        ASSERT_EQ(mDest.mCalls.size(), 1u) << c.expectCall;
        EXPECT_EQ(mDest.mCalls[0], c.expectCall + " rgba(0,0,0,255) clip=(0,0,200,100)");
    }
    mDest.mCalls.clear();
    // A first index of 9 is past the end of the five-character text, so nothing is drawn and the
    // width is 0.
    EXPECT_EQ(mG.WriteString("hello", 0, 0, 50, -1, true, 9, -1), 0);  // start past the end
    EXPECT_TRUE(mDest.mCalls.empty());
}

// Without a font, every entry point returns 0. Even the colour code in the text leaves mColor
// untouched.
TEST_F(ColorTextTest, WithoutFontNothingIsDrawn)
{
    mG.mFont = nullptr;
    EXPECT_EQ(mG.WriteString("abc^FF0000^d", 0, 0), 0);
    EXPECT_EQ(mG.WriteWordWrapped(Kit::Rect(0, 0, 50, 50), "abc def"), 0);
    EXPECT_EQ(mG.GetWordWrappedHeight(50, "abc def"), 0);
    EXPECT_TRUE(mDest.mCalls.empty());
    EXPECT_EQ(mG.mColor, Kit::Color(0, 0, 0, 255));
}

// Heights follow first-line y 7 (ascent 8 less padding 1), plus 14 for each further line, plus
// descent 4. One line gives 11, two give 25 and three give 39. Empty text has no lines and gives 7
// - 14 + 4 = -3.
TEST_F(ColorTextTest, WordWrapping)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        int32_t expectHeight;
        // The box is 0 high, so only its width limits the lines.
        Calls expectTexts;  // text and position of each drawn piece
    } cases[] = {
        {"single line", "abc", 100, 11, {"'abc' 0,7"}},
        {"newline", "line1\nline2", 1000, 25, {"'line1' 0,7", "'line2' 0,21"}},
        {"spaces after a newline are kept", "ab\n  cd", 1000, 25, {"'ab' 0,7", "'  cd' 0,21"}},
        {"trailing newline adds a line", "abc\n", 1000, 25, {"'abc' 0,7"}},
        {"break at space, spaces skipped", "aaa bbb   ccc", 75, 25,
         {"'aaa bbb' 0,7", "'ccc' 0,21"}},
        {"long word broken where it overflows", "abcdefgh", 35, 39,
         {"'abc' 0,7", "'def' 0,21", "'gh' 0,35"}},
        {"character wider than the box", "ab", 5, 25, {"'a' 0,7", "'b' 0,21"}},
        {"codes take no room", "^FF0000^aaa bbb", 35, 25, {"'aaa' 0,7", "'bbb' 0,21"}},
        {"double caret is one character", "a^^b cc", 35, 25, {"'a^b' 0,7", "'cc' 0,21"}},
        {"empty text", "", 100, -3, {}},
    };
    for (const Case& c : cases) {
        mDest.mCalls.clear();
        mG.mColor = Kit::Color(0, 0, 0, 255);
        EXPECT_EQ(mG.WriteWordWrapped(Kit::Rect(0, 0, c.width, 0), c.text), c.expectHeight)
            << c.name;
        Calls texts;
        for (const std::string& call : mDest.mCalls) {
            // "Text '...' x,y rgba..." -> "'...' x,y"
            const size_t end = call.find(" rgba");
            // Offset 5 skips the "Text " prefix, and the length stops just before " rgba", leaving
            // only the quoted text and its position.
            texts.push_back(call.substr(5, end - 5));
        }
        EXPECT_EQ(texts, c.expectTexts) << c.name;
        // The height-only function must agree with the drawing one, including the trailing-newline
        // and empty-text cases.
        EXPECT_EQ(mG.GetWordWrappedHeight(c.width, c.text), c.expectHeight) << c.name;
    }
}

TEST_F(ColorTextTest, WrappedLinesOutsideTheClipAreSkippedButCounted)
{
    // The clip rectangle is 10 high starting at y 30, which gives the drawing window given below.
    mG.mClipRect = Kit::Rect(0, 30, 200, 10);
    // Lines at y 7, 21, 35 and 49; a line is drawn when its y lies in [30, 30 + 10 + 14).
    EXPECT_EQ(mG.WriteWordWrapped(Kit::Rect(0, 0, 35, 0), "aaa bbb ccc ddd"), 53);
    EXPECT_EQ(mDest.mCalls, (Calls{"Text 'ccc' 0,35 rgba(0,0,0,255) clip=(0,30,200,10)",
                                   "Text 'ddd' 0,49 rgba(0,0,0,255) clip=(0,30,200,10)"}));

    // The translation takes part in the test.
    mDest.mCalls.clear();
    // With the offset the same text draws one more line, 'bbb'. The log still shows the positions
    // before translation.
    mG.mTransY = 10;  // lines now at 17, 31, 45 and 59 on the destination
    mG.WriteWordWrapped(Kit::Rect(0, 0, 35, 0), "aaa bbb ccc ddd");
    EXPECT_EQ(mDest.mCalls, (Calls{"Text 'bbb' 0,21 rgba(0,0,0,255) clip=(0,30,200,10)",
                                   "Text 'ccc' 0,35 rgba(0,0,0,255) clip=(0,30,200,10)",
                                   "Text 'ddd' 0,49 rgba(0,0,0,255) clip=(0,30,200,10)"}));
}

// Line spacing 20 and justification 1 (right).
TEST_F(ColorTextTest, WrappingRestoresColourAndJustifiesEachLine)
{
    mG.mColor = Kit::Color(1, 2, 3, 255);
    // Right-aligned in a box at x 10 that is 100 wide. The first line (40) starts at 10 + 100 - 40
    // = 70, so 'c' lands after "ab " at 100. "xyz" (30) starts at 80. Lines sit at y 20 + 7 = 27
    // and 27 + 20 = 47.
    const int32_t height = mG.WriteWordWrapped(Kit::Rect(10, 20, 100, 0),
                                               "^FF0000^ab ^oldclr^c\nxyz", 20, 1);
    // The first line measures 40 ("ab " and "c"), the second 30; each is right-aligned in 100.
    EXPECT_EQ(height, 7 + 20 + 4);
    EXPECT_EQ(mDest.mCalls, (Calls{"Text 'ab ' 70,27 rgba(255,0,0,255) clip=(0,0,200,100)",
                                   "Text 'c' 100,27 rgba(1,2,3,255) clip=(0,0,200,100)",
                                   "Text 'xyz' 80,47 rgba(1,2,3,255) clip=(0,0,200,100)"}));
    // The colour set by the codes does not stay after wrapping; mColor is back to its value before
    // the call.
    EXPECT_EQ(mG.mColor, Kit::Color(1, 2, 3, 255));

    // Opaque white is not mistaken for "the current colour" by oldclr.
    mDest.mCalls.clear();
    mG.mColor = Kit::Color::White;
    mG.WriteWordWrapped(Kit::Rect(0, 0, 100, 0), "^FF0000^a^oldclr^b");
    ASSERT_EQ(mDest.mCalls.size(), 2u);
    // 'b' comes back in opaque white, the colour at the call, after the red 'a'.
    EXPECT_EQ(mDest.mCalls[1], "Text 'b' 10,7 rgba(255,255,255,255) clip=(0,0,200,100)");
}

TEST_F(ColorTextTest, WordWrappedHeightDrawsNothing)
{
    // At width 35 each word takes its own line: three lines give 39, and spacing 20 gives 7 + 2 *
    // 20 + 4.
    EXPECT_EQ(mG.GetWordWrappedHeight(35, "aaa bbb ccc"), 39);
    EXPECT_EQ(mG.GetWordWrappedHeight(35, "aaa bbb ccc", 20), 7 + 40 + 4);
    EXPECT_TRUE(mDest.mCalls.empty());
}

// The arguments are the text, the index of the opening caret and the old colour. "oldclr" is
// matched case-sensitively: "oldcLr" gives 0 rather than the old colour.
TEST(ColorCode, Value)
{
    EXPECT_EQ(Kit::ColorCodeValue("^12ab9F^", 0, 7), 0x12AB9F);
    EXPECT_EQ(Kit::ColorCodeValue("x^oldclr^", 1, 0x445566), 0x445566);
    EXPECT_EQ(Kit::ColorCodeValue("^oldcLr^", 0, 0x445566), 0);
    EXPECT_EQ(Kit::ColorCodeValue("^-G 1.0^", 0, 0), 0x000100);
}

}  // namespace
