// Drawing context: translation, clipping and forwarding, pinned through an image that logs calls.
#include "framework/graphics/graphics.h"

#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using KitTest::RecordingImage;
using Calls = std::vector<std::string>;

// mDest is declared before mG so that it exists when mG is constructed on it. Every test starts
// with a 100 x 80 destination and an empty call log.
class GraphicsTest : public ::testing::Test {
protected:
    RecordingImage mDest{100, 80, "dest"};
    RecordingImage mSprite{5, 5, "sprite"};
    Kit::Graphics mG{&mDest};
};

TEST(GraphicsConstruction, WithoutImageIsHarmless)
{
    // A context made without an image has a zero-size clip and a destination of width 0 rather
    // than null, so every drawing call below clips to nothing and the sprite is never drawn.
    Kit::Graphics g;
    EXPECT_EQ(g.mClipRect, Kit::Rect(0, 0, 0, 0));
    ASSERT_NE(g.mDestImage, nullptr);
    EXPECT_EQ(g.mDestImage->mWidth, 0);
    EXPECT_FALSE(g.mIs3D);
    RecordingImage sprite(4, 4, "s");
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 10, 10);
    g.DrawImage(&sprite, 0, 0);
    g.DrawImageBox(Kit::Rect(0, 0, 20, 20), &sprite);
    g.DrawString("no font", 0, 0);
    EXPECT_FALSE(sprite.mDrawn);
}

TEST_F(GraphicsTest, DefaultsAndStateStack)
{
    EXPECT_EQ(mG.mClipRect, Kit::Rect(0, 0, 100, 80));
    EXPECT_EQ(mG.mColor, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(mG.mDrawMode, Kit::DRAWMODE_NORMAL);
    EXPECT_TRUE(mG.mWriteColoredString);
    EXPECT_FALSE(mG.mColorizeImages);

    // Popping an empty stack leaves the state as it is.
    mG.PopState();  // empty stack: nothing happens
    mG.PushState();
    mG.mColor = Kit::Color(1, 2, 3, 4);
    mG.mTransX = 7;
    mG.ClipRect(0, 0, 10, 10);
    // The copy takes the current state but no stack, so its PopState changes nothing and it keeps
    // the pushed colour.
    Kit::Graphics copy(mG);  // copies the state, not the stack
    copy.PopState();
    EXPECT_EQ(copy.mColor, Kit::Color(1, 2, 3, 4));
    // Popping restores the colour, translation and clip as they were at PushState.
    mG.PopState();
    EXPECT_EQ(mG.mColor, Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(mG.mTransX, 0);
    EXPECT_EQ(mG.mClipRect, Kit::Rect(0, 0, 100, 80));

    // Create gives a context on the same image with the copy's clip. ClipRect stored (0,0,10,10)
    // translated by mTransX 7, as (7,0,10,10).
    std::unique_ptr<Kit::Graphics> created(copy.Create());
    EXPECT_EQ(created->mDestImage, &mDest);
    EXPECT_EQ(created->mClipRect, Kit::Rect(7, 0, 10, 10));
}

TEST_F(GraphicsTest, TranslationTruncatesTowardZero)
{
    // Traced: -0.5 + 0 truncates to 0, -1.5 + 0 to -1, 0.9 + 3 = 3.9 to 3, and 2.5 - 5 = -2.5 to
    // -2, each toward zero rather than down.
    struct Case {
        float trans;
        int32_t x;
        int32_t expectX;
    } cases[] = {{-0.5f, 0, 0}, {-1.5f, 0, -1}, {0.9f, 3, 3}, {2.5f, -5, -2}};
    for (const Case& c : cases) {
        Kit::Graphics g(&mDest);
        g.mTransX = c.trans;
        g.ClipRect(c.x, 0, 1000, 1000);
        // ClipRect intersects with the full-image clip, so a negative x is cut to 0.
        EXPECT_EQ(g.mClipRect.mX, std::max(0, c.expectX)) << c.trans;
        mDest.mCalls.clear();
        // A wide clip keeps FillRect from cutting the one-pixel rectangle.
        g.mClipRect = Kit::Rect(-100, -100, 1000, 1000);
        g.FillRect(c.x, 0, 1, 1);
        ASSERT_EQ(mDest.mCalls.size(), 1u);
        EXPECT_EQ(mDest.mCalls[0],
                  "FillRect (" + std::to_string(c.expectX) + ",0,1,1) rgba(0,0,0,255) m=0");
    }
}

// Whole-number translations take an integer path: it gives what float plus int in extended precision,
// truncated, gives, up to the ends of the int range and past them (nothing drawn there).
TEST_F(GraphicsTest, WholeNumberTranslationMatchesTheExtendedRule)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    const float below2to31 = 2147483520.0f;  // the largest float below 2^31
    // Among the cases, below2to31 + 127 is exactly 2147483647 and is drawn, while below2to31 + 128
    // passes the int range and draws nothing. Likewise, -2147483648 + 0 stays in range while
    // -2147483648 - 1 leaves it.
    struct Case {
        float trans;
        int32_t x;
    } cases[] = {{7.0f, 3},          {-0.0f, 5},         {-12.0f, 4},        {below2to31, 127}, {below2to31, 128},
                 {-below2to31, -128}, {-below2to31, -129}, {-2147483648.0f, 0}, {-2147483648.0f, -1},
                 {2147483648.0f, -1}, {-3.0f, kMin + 3},   {-3.0f, kMin + 2},   {3.0f, kMax - 3},  {3.0f, kMax - 2},
                 {16777216.0f, 1},    {1e9f, 1000000000}};
    for (const Case& c : cases) {
        // In float, 16777216 + 1 would round back to 16777216; the long double sum keeps 16777217
        // before truncating.
        const long double exact = std::trunc(static_cast<long double>(c.trans) + c.x);
        const bool inRange = exact >= kMin && exact <= kMax;
        const int32_t want = inRange ? static_cast<int32_t>(exact) : 0;
        Kit::Graphics g(&mDest);
        g.mTransX = c.trans;
        // The clip is one pixel wide at the expected x, and the logged call must name that x.
        g.mClipRect = Kit::Rect(want, -100, 1, 1000);
        mDest.mCalls.clear();
        g.FillRect(c.x, 0, 1, 1);
        if (!inRange) {
            EXPECT_TRUE(mDest.mCalls.empty()) << c.trans << " + " << c.x;
            continue;
        }
        ASSERT_EQ(mDest.mCalls.size(), 1u) << c.trans << " + " << c.x;
        EXPECT_EQ(mDest.mCalls[0], "FillRect (" + std::to_string(want) + ",0,1,1) rgba(0,0,0,255) m=0")
            << c.trans << " + " << c.x;
    }
}

TEST_F(GraphicsTest, FillRectClipsAndSkipsTransparentColour)
{
    // Translated, (90,70) lands at (95,73); the 100 x 80 clip leaves 5 columns and 7 rows.
    mG.mTransX = 5;
    mG.mTransY = 3;
    mG.FillRect(90, 70, 20, 20);  // cut at the right and bottom
    mG.FillRect(200, 0, 5, 5);    // wholly outside: still forwarded, empty
    mG.mColor.mAlpha = 0;
    mG.FillRect(0, 0, 5, 5);  // alpha 0 never reaches the image
    EXPECT_EQ(mDest.mCalls, (Calls{"FillRect (95,73,5,7) rgba(0,0,0,255) m=0",
                                   "FillRect (0,0,0,0) rgba(0,0,0,255) m=0"}));
}

TEST_F(GraphicsTest, DrawRectWholeOrAsClippedFills)
{
    // A rectangle of width 10 covers columns 0 to 10, which is 11 pixels, so it fits an 11-wide
    // clip and goes to the image whole.
    mG.mClipRect = Kit::Rect(0, 0, 11, 11);
    mG.DrawRect(0, 0, 10, 10);
    EXPECT_EQ(mDest.mCalls, (Calls{"DrawRect (0,0,10,10) rgba(0,0,0,255) m=0"}));

    mDest.mCalls.clear();
    mG.mClipRect = Kit::Rect(0, 0, 10, 10);
    // With a 10-wide clip, it is drawn as four clipped fills instead: top, bottom, left and right,
    // with the bottom and right ones cut to zero size.
    mG.DrawRect(0, 0, 10, 10);
    EXPECT_EQ(mDest.mCalls, (Calls{
                                "FillRect (0,0,10,1) rgba(0,0,0,255) m=0",
                                "FillRect (0,10,10,0) rgba(0,0,0,255) m=0",  // bottom edge
                                "FillRect (0,1,1,9) rgba(0,0,0,255) m=0",
                                "FillRect (10,1,0,9) rgba(0,0,0,255) m=0",  // right edge
                            }));

    mDest.mCalls.clear();
    mG.mColor.mAlpha = 0;
    mG.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(mDest.mCalls.empty());
}

TEST_F(GraphicsTest, Lines)
{
    // The horizontal line is cut to the clip's columns 0 to 4. The vertical one at x 5 is dropped
    // rather than forwarded.
    mG.mClipRect = Kit::Rect(0, 0, 5, 10);
    mG.mColor.mAlpha = 0;  // lines are forwarded whatever the alpha
    mG.DrawLine(-10, 5, 10, 5);
    mG.DrawLine(5, 0, 5, 9);  // just outside the right edge
    // The anti-aliased line keeps fractions: 1.25 + 0.5 gives 1.75, and -10 + 0.5 is cut to 0.
    mG.mTransX = 0.5f;
    mG.DrawLineAA(-10, 5, 1.25, 5);
    EXPECT_EQ(mDest.mCalls, (Calls{"DrawLine 0,5 4,5 rgba(0,0,0,0) m=0",
                                   "DrawLineAA 0,5 1.75,5 rgba(0,0,0,0) m=0"}));
}

TEST_F(GraphicsTest, DrawImageWhole)
{
    // With translation (-2,1), the sprite at 0 lands at -2, so its first 2 columns are cut and the
    // source x starts at 2. The sprite at 200 lands at 198, wholly outside.
    mG.mTransX = -2;
    mG.mTransY = 1;
    mG.DrawImage(&mSprite, 0, 0);
    mG.DrawImage(&mSprite, 99, 0);  // lands at 97: 3 columns left
    mG.DrawImage(&mSprite, 200, 0);  // empty: nothing
    // Only with colorizing on do the colour and draw mode reach the blit; otherwise it is drawn
    // white with mode 0.
    mG.mColorizeImages = true;
    mG.mColor = Kit::Color(10, 20, 30, 40);
    mG.mDrawMode = Kit::DRAWMODE_ADDITIVE;
    mG.DrawImage(&mSprite, 5, 5);
    EXPECT_EQ(mDest.mCalls, (Calls{
                                "Blt sprite 0,1 src=(2,0,3,5) rgba(255,255,255,255) m=0",
                                "Blt sprite 97,1 src=(0,0,3,5) rgba(255,255,255,255) m=0",
                                "Blt sprite 3,6 src=(0,0,5,5) rgba(10,20,30,40) m=1",
                            }));
}

TEST_F(GraphicsTest, DrawImageSourceRectangle)
{
    RecordingImage sheet(20, 10, "sheet");
    mG.mClipRect = Kit::Rect(10, 10, 50, 50);
    // (8,12) is 2 columns left of the clip at x 10, so those columns leave the source: x 5 + 2 =
    // 7, width 6 - 2 = 4.
    mG.DrawImage(&sheet, 8, 12, Kit::Rect(5, 2, 6, 4));
    EXPECT_EQ(mDest.mCalls,
              (Calls{"Blt sheet 10,12 src=(7,2,4,4) rgba(255,255,255,255) m=0"}));

    // Sources that do not lie inside the image never reach the blitters.
    mDest.mCalls.clear();
    const Kit::Rect bad[] = {
        {0, 0, 21, 10},  // one pixel too wide
        {0, 0, 20, 11},  // one pixel too tall
        {-1, 0, 5, 5},   // negative origin
        {0, -3, 5, 5},
        {2, 2, 0, 5},  // empty
        {2, 2, 5, -1},
        {std::numeric_limits<int32_t>::max(), 0, 5, 5},  // the sum would overflow
    };
    mG.mClipRect = Kit::Rect(0, 0, 100, 80);
    for (const Kit::Rect& r : bad)
        mG.DrawImage(&sheet, 20, 20, r);
    // A scale other than 1 sends the same sources through the stretching blit, and they are
    // rejected there too.
    mG.mScaleX = 2;
    for (const Kit::Rect& r : bad)
        mG.DrawImage(&sheet, 20, 20, r);
    EXPECT_TRUE(mDest.mCalls.empty());
}

TEST_F(GraphicsTest, ScaledDrawingStretches)
{
    // Scale 2 about origin 0 doubles the translated x of 3 to 6 and the 5 x 5 size to 10 x 10.
    mG.mScaleX = 2;
    mG.mScaleY = 2;
    mG.mTransX = 3;
    mG.DrawImage(&mSprite, 0, 0);
    mG.mScaleOrigX = 10;
    mG.mScaleY = 1.5f;
    mG.mFastStretch = true;
    mG.DrawImage(&mSprite, 0, 1, Kit::Rect(1, 1, 3, 3));
    EXPECT_EQ(mDest.mCalls,
              (Calls{"StretchBlt sprite dst=(6,0,10,10) src=(0,0,5,5) clip=(0,0,100,80) "
                     "rgba(255,255,255,255) m=0 fast=0",
                     // x = floor((3 - 10) * 2) + 10 = -4; y = floor(1 * 1.5) = 1; h = ceil(4.5)
                     "StretchBlt sprite dst=(-4,1,6,5) src=(1,1,3,3) clip=(0,0,100,80) "
                     "rgba(255,255,255,255) m=0 fast=1"}));
}

TEST_F(GraphicsTest, MatrixDrawing)
{
    Kit::Matrix3 m;
    m.Scale(2, 3);
    mG.mTransX = 1.5f;
    mG.mLinearBlend = true;
    // Only the position is translated, 10.25 + 1.5 = 11.75; the matrix, clip, colour and linear
    // blend flag pass through.
    mG.DrawImageMatrix(&mSprite, m, 10.25f, 4);
    EXPECT_EQ(mDest.mCalls, (Calls{"BltMatrix sprite 11.75,4 matrix=[2,0,0,0,3,0,0,0,1] "
                                   "clip=(0,0,100,80) rgba(255,255,255,255) m=0 "
                                   "src=(0,0,5,5) blend=1"}));
}

TEST_F(GraphicsTest, NonFiniteInputReachesNoImageOperation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // A NaN in the matrix, in a position or at a line end stops the call before it reaches the
    // image.
    Kit::Matrix3 broken;
    broken.m[0][0] = nan;
    mG.DrawImageMatrix(&mSprite, broken, 0, 0);
    mG.DrawImageMatrix(&mSprite, Kit::Matrix3(), nan, 0);
    mG.DrawLineAA(nan, 0, 10, 10);
    mG.DrawLineAA(0, 0, 10, -std::numeric_limits<double>::infinity());

    // 3e9 is finite but beyond the int range. Like NaN and infinity, it makes every call below do
    // nothing and makes ClipRect set an empty clip.
    for (float bad : {nan, inf, 3e9f}) {
        Kit::Graphics g(&mDest);
        g.mTransX = bad;
        g.FillRect(0, 0, 5, 5);
        g.DrawRect(0, 0, 5, 5);
        g.DrawLine(0, 0, 5, 5);
        g.DrawImage(&mSprite, 0, 0);
        g.DrawImage(&mSprite, 0, 0, Kit::Rect(0, 0, 2, 2));
        g.DrawImageBox(Kit::Rect(0, 0, 20, 20), &mSprite);
        g.ClipRect(0, 0, 10, 10);
        EXPECT_EQ(g.mClipRect, Kit::Rect()) << bad;
    }
    // A non-finite vertical translation, scale or scale origin also stops image drawing.
    for (float bad : {nan, inf}) {
        Kit::Graphics g(&mDest);
        g.mTransY = bad;
        g.DrawImageMatrix(&mSprite, Kit::Matrix3(), 0, 0);
        g.mTransY = 0;
        g.mScaleX = bad;
        g.DrawImage(&mSprite, 0, 0);
        g.mScaleX = 2;
        g.mScaleOrigY = bad;
        g.DrawImage(&mSprite, 0, 0);
    }
    EXPECT_EQ(mDest.mCalls, Calls{});
}

TEST_F(GraphicsTest, ImageBoxTilesMiddleAndCutsLastTile)
{
    RecordingImage box(9, 9, "box");
    // The 9 x 9 box is cut into 3 x 3 cells. A 20 x 9 target leaves 14 columns between the
    // corners, so four whole tiles and a last one of 2, and 9 - 3 - 3 = 3 rows give one middle
    // row. The calls come as corners, then top and bottom edges in pairs, then side edges, then
    // the centre.
    mG.DrawImageBox(Kit::Rect(0, 0, 20, 9), &box);
    EXPECT_EQ(mDest.mCalls, (Calls{
                                // corners
                                "Blt box 0,0 src=(0,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 17,0 src=(6,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 0,6 src=(0,6,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 17,6 src=(6,6,3,3) rgba(255,255,255,255) m=0",
                                // top and bottom edges: five tiles, the last cut to 2 pixels
                                "Blt box 3,0 src=(3,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 3,6 src=(3,6,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 6,0 src=(3,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 6,6 src=(3,6,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 9,0 src=(3,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 9,6 src=(3,6,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 12,0 src=(3,0,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 12,6 src=(3,6,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 15,0 src=(3,0,2,3) rgba(255,255,255,255) m=0",
                                "Blt box 15,6 src=(3,6,2,3) rgba(255,255,255,255) m=0",
                                // left and right edges
                                "Blt box 0,3 src=(0,3,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 17,3 src=(6,3,3,3) rgba(255,255,255,255) m=0",
                                // centre
                                "Blt box 3,3 src=(3,3,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 6,3 src=(3,3,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 9,3 src=(3,3,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 12,3 src=(3,3,3,3) rgba(255,255,255,255) m=0",
                                "Blt box 15,3 src=(3,3,2,3) rgba(255,255,255,255) m=0",
                            }));

    // 9 x 9 into 9 x 9: each source pixel exactly once.
    mDest.mCalls.clear();
    // At the box's own size, each cell is drawn once at its own offset: 9 calls covering 81
    // pixels.
    mG.DrawImageBox(Kit::Rect(10, 10, 9, 9), &box);
    int pixels = 0;
    for (const std::string& call : mDest.mCalls) {
        int x, y, sx, sy, sw, sh;
        ASSERT_EQ(std::sscanf(call.c_str(), "Blt box %d,%d src=(%d,%d,%d,%d)", &x, &y, &sx, &sy,
                              &sw, &sh),
                  6);
        EXPECT_EQ(x - 10, sx) << call;
        EXPECT_EQ(y - 10, sy) << call;
        pixels += sw * sh;
    }
    EXPECT_EQ(pixels, 81);
    EXPECT_EQ(mDest.mCalls.size(), 9u);

    mDest.mCalls.clear();
    // A zero-width source draws nothing.
    mG.DrawImageBox(Kit::Rect(0, 0, 20, 20), Kit::Rect(0, 0, 0, 9), &box);
    EXPECT_TRUE(mDest.mCalls.empty());
}

TEST_F(GraphicsTest, DrawStringGoesToTheFontUntranslated)
{
    KitTest::FixedFont font;
    mG.DrawString("hidden", 1, 2);  // no font: nothing
    mG.mFont = &font;
    mG.mTransX = 4;
    mG.mColor = Kit::Color(9, 8, 7, 6);
    // The text is drawn at (1,2) even though mTransX is 4: the font gets the position
    // untranslated, with the current colour and clip.
    mG.DrawString("hi", 1, 2);
    EXPECT_EQ(mDest.mCalls, (Calls{"Text 'hi' 1,2 rgba(9,8,7,6) clip=(0,0,100,80)"}));
}

TEST(Graphics3D, FlagComesFromTheDisplayHook)
{
    RecordingImage screen(10, 10), other(10, 10);
    // The hook lambda captures nothing and finds the screen through this static.
    static Kit::Image* sScreen = nullptr;
    sScreen = &screen;
    Kit::gImageIs3DDestination = [](Kit::Image* image) { return image == sScreen; };
    EXPECT_TRUE(Kit::Graphics(&screen).mIs3D);
    EXPECT_FALSE(Kit::Graphics(&other).mIs3D);
    EXPECT_FALSE(Kit::Graphics().mIs3D);
    // Removing the hook resets the global for other tests; without it, no destination is 3D.
    Kit::gImageIs3DDestination = nullptr;
    EXPECT_FALSE(Kit::Graphics(&screen).mIs3D);
}

}  // namespace
