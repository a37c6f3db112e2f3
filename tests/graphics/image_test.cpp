// Image base: animation info computation, copies, attribute copies and the base composite operations.
#include "framework/graphics/image.h"

#include "support/recording_image.h"

#include <gtest/gtest.h>

namespace {

using Kit::AnimInfo;

// Each case fills in the input fields, calls Compute(cel count, begin delay, end delay) and checks
// the derived fields. In "pingpong 4" the cels run up and back without repeating either end, so 4
// cels give 0,1,2,3,2,1 and a count of 6. Two cels give just 0,1, and one cel leaves the map
// empty.
TEST(AnimInfo, Compute)
{
    struct Case {
        const char* name;
        int32_t type, frameDelay, n, begin, end;
        std::vector<int32_t> perFrameIn, frameMapIn;
        // expectTotal is the sum of the per-frame delays when a list is expected, otherwise cels
        // times frame delay. For "begin and end delays" that is 5 + 2 + 7 = 14, and for "frame map
        // sets cels" it is 3 * 3 = 9.
        int32_t expectCels, expectFrameDelay, expectTotal;
        std::vector<int32_t> expectPerFrame, expectMap;
    } cases[] = {
        {"pingpong 4", AnimInfo::AT_PINGPONG, 1, 4, 0, 0, {}, {}, 6, 1, 6, {}, {0, 1, 2, 3, 2, 1}},
        {"pingpong 2", AnimInfo::AT_PINGPONG, 1, 2, 0, 0, {}, {}, 2, 1, 2, {}, {0, 1}},
        {"pingpong 1", AnimInfo::AT_PINGPONG, 1, 1, 0, 0, {}, {}, 1, 1, 1, {}, {}},
        {"delay 0 becomes 1", AnimInfo::AT_LOOP, 0, 3, 0, 0, {}, {}, 3, 1, 3, {}, {}},
        {"begin and end delays", AnimInfo::AT_LOOP, 2, 3, 5, 7, {}, {}, 3, 2, 14, {5, 2, 7}, {}},
        {"no cels counts one", AnimInfo::AT_ONCE, 4, 0, 0, 0, {}, {}, 1, 4, 4, {}, {}},
        {"negative cels count one", AnimInfo::AT_ONCE, 4, -3, 0, 0, {}, {}, 1, 4, 4, {}, {}},
        {"frame map sets cels", AnimInfo::AT_LOOP, 3, 10, 0, 0, {}, {4, 2, 7}, 3, 3, 9, {}, {4, 2, 7}},
        {"short per-frame list padded", AnimInfo::AT_LOOP, 3, 4, 0, 0, {6}, {}, 4, 3, 15,
         {6, 3, 3, 3}, {}},
        {"long per-frame list cut", AnimInfo::AT_LOOP, 1, 2, 0, 0, {4, 5, 6}, {}, 2, 1, 9, {4, 5},
         {}},
        {"end delay on pingpong map", AnimInfo::AT_PINGPONG, 1, 3, 0, 9, {}, {}, 4, 1, 12,
         {1, 1, 1, 9}, {0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        AnimInfo info;
        info.mAnimType = c.type;
        info.mFrameDelay = c.frameDelay;
        info.mPerFrameDelay = c.perFrameIn;
        info.mFrameMap = c.frameMapIn;
        // In "end delay on pingpong map", 3 cels ping-pong into the map 0,1,2,1, so there are 4
        // cels. The per-frame list is filled with the frame delay 1, and the end delay 9 takes the
        // last slot: 1,1,1,9, totalling 12.
        info.Compute(c.n, c.begin, c.end);
        EXPECT_EQ(info.mNumCels, c.expectCels) << c.name;
        EXPECT_EQ(info.mFrameDelay, c.expectFrameDelay) << c.name;
        EXPECT_EQ(info.mTotalAnimTime, c.expectTotal) << c.name;
        EXPECT_EQ(info.mPerFrameDelay, c.expectPerFrame) << c.name;
        EXPECT_EQ(info.mFrameMap, c.expectMap) << c.name;
    }
}

TEST(Image, CopyKeepsGridAndAnimationButNotNameOrDrawnFlag)
{
    Kit::Image source;
    source.mWidth = 64;
    source.mHeight = 32;
    source.mNumRows = 2;
    source.mNumCols = 4;
    source.mDrawn = true;
    source.mFilePath = "images/ship";
    source.mAnimInfo = std::make_unique<AnimInfo>();
    source.mAnimInfo->mFrameMap = {1, 2};

    Kit::Image copy(source);
    EXPECT_EQ(copy.mWidth, 64);
    EXPECT_EQ(copy.mHeight, 32);
    EXPECT_EQ(copy.mNumRows, 2);
    EXPECT_EQ(copy.mNumCols, 4);
    // The copy starts undrawn and without a file path, although the source has both.
    EXPECT_FALSE(copy.mDrawn);
    EXPECT_TRUE(copy.mFilePath.empty());
    ASSERT_NE(copy.mAnimInfo, nullptr);
    EXPECT_NE(copy.mAnimInfo.get(), source.mAnimInfo.get());  // deep copy
    EXPECT_EQ(copy.mAnimInfo->mFrameMap, source.mAnimInfo->mFrameMap);

    // Cel sizes come from dividing the image by the grid: 64 / 4 = 16 wide and 32 / 2 = 16 high.
    // Cel 5 lies at column 5 % 4 = 1 and row 5 / 4 = 1, hence (16,16,16,16).
    EXPECT_EQ(copy.GetCelWidth(), 16);
    EXPECT_EQ(copy.GetCelHeight(), 16);
    EXPECT_EQ(copy.GetCelRect(5), Kit::Rect(16, 16, 16, 16));
}

TEST(Image, CopyAttributesReplacesGridAndAnimation)
{
    Kit::Image from, to;
    from.mNumRows = 3;
    from.mNumCols = 5;
    to.mAnimInfo = std::make_unique<AnimInfo>();
    // CopyAttributes replaces the target's animation info even when the source has none, so the
    // target's own info is dropped.
    to.CopyAttributes(&from);
    EXPECT_EQ(to.mNumRows, 3);
    EXPECT_EQ(to.mNumCols, 5);
    EXPECT_EQ(to.mAnimInfo, nullptr);  // replaced by none

    from.mAnimInfo = std::make_unique<AnimInfo>();
    from.mAnimInfo->mNumCels = 7;
    to.CopyAttributes(&from);
    ASSERT_NE(to.mAnimInfo, nullptr);
    EXPECT_EQ(to.mAnimInfo->mNumCels, 7);
}

TEST(Image, BaseCompositesSplitIntoFills)
{
    KitTest::RecordingImage image(100, 100);
    // mUseBaseComposites sends FillScanLines and DrawRect through the base Image versions, which
    // the recording image sees as plain FillRect calls.
    image.mUseBaseComposites = true;
    const Kit::Color red(255, 0, 0, 255);

    // A span reads as (y, x, width): {3,1,4} becomes the rect (1,3,4,1).
    const Kit::Span spans[] = {{3, 1, 4}, {4, 2, 5}};
    image.FillScanLines(spans, 2, red, Kit::DRAWMODE_ADDITIVE);
    // The rect (1,2,10,5) is drawn as four fills. The top and bottom rows are one wider than the
    // rect, 11 wide at y 2 and y 7. The side columns at x 1 and x 11 cover the four rows between,
    // y 3 to 6. Each call passes its own draw mode on, as m=1 and m=0.
    image.DrawRect(Kit::Rect(1, 2, 10, 5), red, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(image.mCalls, (std::vector<std::string>{
                                "FillRect (1,3,4,1) rgba(255,0,0,255) m=1",
                                "FillRect (2,4,5,1) rgba(255,0,0,255) m=1",
                                "FillRect (1,2,11,1) rgba(255,0,0,255) m=0",
                                "FillRect (1,7,11,1) rgba(255,0,0,255) m=0",
                                "FillRect (1,3,1,4) rgba(255,0,0,255) m=0",
                                "FillRect (11,3,1,4) rgba(255,0,0,255) m=0",
                            }));
}

// The base Image holds no pixels: PolyFill3D reports failure, and Blt leaves the source unmarked.
TEST(Image, BaseOperationsDoNothing)
{
    Kit::Image image;
    Kit::Image source;
    const Kit::Point points[3] = {{0, 0}, {5, 0}, {0, 5}};
    EXPECT_FALSE(image.PolyFill3D(points, 3, nullptr, Kit::Color::White, 0, 0, 0, true));
    image.Blt(&source, 0, 0, Kit::Rect(0, 0, 1, 1), Kit::Color::White, 0);
    EXPECT_FALSE(source.mDrawn);
}

}  // namespace
