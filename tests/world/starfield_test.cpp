// Tests of the star field: stable per-cell stars, parallax, loading once and the off switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "space/world/starfield.h"
#include "world/world_test_util.h"

namespace {

using WorldTest::DrawLog;
using WorldTest::SDraw;

class StarfieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        Starfield::gLoadState = Starfield::ELS_NotLoaded;
        Starfield::gDisableStarfield = false;
        for (int i = 0; i < 9; ++i)
            mImages.Add("star" + std::to_string(i) + ".tga", 8, 8);
    }
    void TearDown() override
    {
        Starfield::gLoadState = Starfield::ELS_NotLoaded;
        Starfield::gDisableStarfield = false;
    }

    // The draws of one frame at the view centre.
    static std::vector<SDraw> Frame(const Vector2& centre)
    {
        DrawLog log;
        Starfield::Draw(centre, &log.Context());
        return log.mDraws;
    }
    // The draws of the layer whose images start at base.
    static std::vector<SDraw> Layer(const std::vector<SDraw>& draws, int base)
    {
        std::vector<SDraw> out;
        for (const SDraw& d : draws)
            for (int i = base; i < base + 3; ++i)
                if (d.Name == "star" + std::to_string(i) + ".tga")
                    out.push_back(d);
        return out;
    }

    WorldTest::ScopedImages mImages;
};

TEST_F(StarfieldTest, SameCentreGivesTheSameSkyAndCellsFollowTheSeedFormula)
{
    const std::vector<SDraw> first = Frame({400, 300});
    EXPECT_EQ(first, Frame({400, 300}));
    // Far layer (k 0.2): 4 rows x 5 columns of cells, 4 stars each; middle (0.25): 4 x 5 x 3; near (0.5):
    // 4 x 5 x 2, drawn far to near.
    ASSERT_EQ(first.size(), 80u + 60u + 40u);
    EXPECT_EQ(Layer(first, 6).size(), 80u);
    EXPECT_EQ(Layer(first, 3).size(), 60u);

    // Near layer at (400, 300): offsets 65536 give cell (341, 341) with remainders 64. Its seed is
    // x = (341 mod 10) * 3 + 341 * 19 = 6482, c = 500; worked out by hand, the first two stars are
    // steps (3822705872, 4228673192, 3641012387) and (3910987960, 2514050532, 1294299119).
    const std::vector<SDraw> nearLayer = Layer(first, 0);
    ASSERT_EQ(nearLayer.size(), 40u);
    EXPECT_EQ(nearLayer[0].Name, "star2.tga");
    EXPECT_EQ(nearLayer[0].X, 4228673192u % 192 - 64);
    EXPECT_EQ(nearLayer[0].Y, 3822705872u % 192 - 64);
    EXPECT_EQ(nearLayer[1].Name, "star2.tga");
    EXPECT_EQ(nearLayer[1].X, 2514050532u % 192 - 64);
    EXPECT_EQ(nearLayer[1].Y, 3910987960u % 192 - 64);
}

TEST_F(StarfieldTest, ParallaxMovesEachLayerByItsFactor)
{
    const std::vector<SDraw> before = Frame({400, 300});

    // 192 / 0.2 = 960 world units to the right: the far layer shows the next column of cells where the
    // previous one was (same remainders, so the same 4 rows x 5 columns x 4 stars).
    const std::vector<SDraw> far1 = Layer(before, 6);
    const std::vector<SDraw> far2 = Layer(Frame({400 + 960, 300}), 6);
    ASSERT_EQ(far1.size(), far2.size());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int star = 0; star < 4; ++star) {
                const SDraw& moved = far2[(row * 5 + column) * 4 + star];
                SDraw expected = far1[(row * 5 + column + 1) * 4 + star];
                expected.X -= 192;
                EXPECT_EQ(moved, expected) << row << "," << column << "," << star;
            }

    // The camera 100 units up: the near layer (k 0.5) moves 50 pixels down the screen, the far one 20.
    const std::vector<SDraw> up = Frame({400, 400});
    for (const auto& [base, shift] : {std::pair{0, 50}, std::pair{6, 20}}) {
        std::vector<SDraw> expected = Layer(before, base);
        for (SDraw& d : expected)
            d.Y += shift;
        EXPECT_EQ(Layer(up, base), expected) << "layer " << base;
    }
}

TEST_F(StarfieldTest, StarsAreDrawnInTheirOwnColours)
{
    DrawLog log;
    Kit::Graphics& g = log.Context();
    g.mColorizeImages = true;
    g.mColor = Kit::Color(255, 0, 0, 40);
    Starfield::Draw({0, 0}, &g);
    ASSERT_FALSE(log.mDraws.empty());
    for (const SDraw& d : log.mDraws)
        ASSERT_EQ(d.Color, Kit::Color::White);
    EXPECT_FALSE(g.mColorizeImages);
}

TEST_F(StarfieldTest, SwitchedOffDrawsAndLoadsNothing)
{
    Starfield::gDisableStarfield = true;
    EXPECT_TRUE(Frame({400, 300}).empty());
    EXPECT_TRUE(mImages.mLookups.empty());
    EXPECT_EQ(Starfield::gLoadState, Starfield::ELS_NotLoaded);
}

TEST_F(StarfieldTest, MissingImageWarnsOnceAndIsNeverTriedAgain)
{
    mImages.Remove("star3.tga");
    testing::internal::CaptureStdout();
    const std::vector<SDraw> first = Frame({400, 300});
    const std::vector<SDraw> second = Frame({400, 300});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Failed to load stars\n");
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(mImages.mLookups, (std::vector<std::string>{"star0.tga", "star1.tga", "star2.tga", "star3.tga"}));
}

} // namespace
