// The game's slider: steps, a press that jumps the value to the pointer, the listeners it tells, and the
// dotted value bar.
#include "space/ui/game_slider.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what both listeners are told.
class SliderEvents : public Kit::SliderListener, public ISliderMouseListener {
public:
    std::vector<std::string> mCalls;
    void SliderVal(int id, double value) override
    {
        mCalls.push_back("val " + std::to_string(id) + " " + KitTest::Str(value));
    }
    void SliderMouseDown(int id, int x, int y, int clickCount) override
    {
        mCalls.push_back("down " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(clickCount));
    }
    void SliderMouseUp(int id, int x, int y) override
    {
        mCalls.push_back("up " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// A slider of 11 steps over a track of three 4x6 cels with a 3x3 dot.
class GameSlider : public testing::Test {
protected:
    GameSlider() { mSlider.mSteps = 11; mSlider.Resize(0, 0, 200, 10); }

    // The dots drawn, as "x,y shade": the blits of the dot image.
    std::vector<std::string> Dots()
    {
        KitTest::RecordingImage screen(400, 100);
        Kit::Graphics g(&screen);
        mSlider.Draw(&g);
        std::vector<std::string> dots;
        const std::string prefix = "Blt dot ";
        for (const std::string& call : screen.mCalls) {
            if (call.rfind(prefix, 0) != 0)
                continue;
            const size_t space = call.find(' ', prefix.size());
            const size_t colour = call.find("rgba(");
            dots.push_back(call.substr(prefix.size(), space - prefix.size()) + " " +
                           call.substr(colour + 5, call.find(',', colour) - colour - 5));
        }
        return dots;
    }

    KitTest::RecordingImage mTrack{12, 6, "track"};
    KitTest::RecordingImage mDot{3, 3, "dot"};
    SliderEvents mEvents;
    CSlider mSlider{7, &mTrack, &mDot, &mEvents, &mEvents};
};

TEST_F(GameSlider, StepsSnapTiesDownAndRoundTrip)
{
    struct Case {
        double value;
        int step;
    } cases[] = {{0.0, 0}, {0.05, 0}, {0.0501, 1}, {0.5, 5}, {0.95, 9}, {0.9999, 10}, {1.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        mSlider.mVal = c.value;
        EXPECT_EQ(mSlider.GetStep(), c.step);
        EXPECT_FLOAT_EQ(mSlider.SnapValue(), c.step / 10.0f);
    }
    for (int n = 0; n < 11; ++n) {
        mSlider.SetStep(n);
        EXPECT_DOUBLE_EQ(mSlider.mVal, n / 10.0);
        EXPECT_EQ(mSlider.GetStep(), n);
    }
    // Continuous: the value itself.
    mSlider.mSteps = 0;
    mSlider.mVal = 0.37;
    EXPECT_FLOAT_EQ(mSlider.SnapValue(), 0.37f);
    EXPECT_EQ(mSlider.GetStep(), 0);
}

TEST_F(GameSlider, APressJumpsTheValueToThePointerAndTellsBothListeners)
{
    // With an 8-pixel thumb the jumped-to thumb lies under the pointer, so every press starts a drag.
    KitTest::RecordingImage wide{8, 3, "wide"};
    mSlider.mThumbImage = &wide;
    mSlider.MouseDown(5, 4, 1);
    EXPECT_EQ(mSlider.mVal, 0.0);
    EXPECT_TRUE(mSlider.mDragging);
    mSlider.MouseUp(5, 4);
    EXPECT_FALSE(mSlider.mDragging);
    mSlider.MouseDown(200 - 8 + 5, 4, 2);
    EXPECT_EQ(mSlider.mVal, 1.0);
    mSlider.MouseDown(101, 4, 1);
    EXPECT_DOUBLE_EQ(mSlider.mVal, 0.5);
    EXPECT_EQ(mEvents.mCalls, (std::vector<std::string>{"val 7 0", "down 7 5,4 1", "val 7 0", "up 7 5,4",
                                                        "val 7 1", "down 7 197,4 2", "val 7 0.5",
                                                        "down 7 101,4 1"}));

    // The 3-pixel dot is no thumb to grab 5 pixels in: the framework's track press sets x / width.
    mSlider.mThumbImage = &mDot;
    mSlider.MouseUp(0, 0);
    mSlider.MouseDown(5, 4, 1);
    EXPECT_FALSE(mSlider.mDragging);
    EXPECT_DOUBLE_EQ(mSlider.mVal, 5.0 / 200.0);
}

TEST_F(GameSlider, StepDotsCloseEachFilledStepInGrey)
{
    // 200 wide, 3-pixel dot: 49 dots from x 4, 4 apart; 4 dots per step.
    mSlider.SetStep(2);
    std::vector<std::string> expected;
    for (int k = 0; k < 8; ++k)
        expected.push_back(std::to_string(4 + 4 * k) + ",3 " + (k % 4 == 3 ? "120" : "255"));
    EXPECT_EQ(Dots(), expected);

    // The last step's closing dot would be the bar's last position only if the groups filled the bar.
    mSlider.SetStep(10);
    const std::vector<std::string> full = Dots();
    ASSERT_EQ(full.size(), 40u);
    EXPECT_EQ(full.back(), "160,3 120");

    mSlider.SetStep(0);
    EXPECT_TRUE(Dots().empty());
}

TEST_F(GameSlider, BarsWithoutStepsTooShortForThemOrVerticalDrawTheirOwnWay)
{
    // Continuous: trunc(value x dots) plain dots.
    mSlider.mSteps = 0;
    mSlider.mVal = 0.5;
    const std::vector<std::string> plain = Dots();
    ASSERT_EQ(plain.size(), 24u);
    EXPECT_EQ(plain.front(), "4,3 255");

    // 30 wide: 6 dots for 10 intervals, so no dot per step: every dot white.
    mSlider.mSteps = 11;
    mSlider.Resize(0, 0, 30, 10);
    mSlider.SetStep(1);
    EXPECT_EQ(Dots(), (std::vector<std::string>{"5,3 255", "9,3 255", "13,3 255", "17,3 255", "21,3 255",
                                                "25,3 255"}));

    // A vertical slider draws its track but no dots.
    mSlider.mHorizontal = false;
    EXPECT_TRUE(Dots().empty());
}

TEST_F(GameSlider, ASingleStepOrASliderNoWiderThanItsThumbDividesNothingByZero)
{
    // One step is no valid setting: the slider reads and draws as continuous.
    mSlider.mSteps = 1;
    mSlider.SetStep(0);
    EXPECT_EQ(mSlider.mVal, 0.0);
    mSlider.mVal = 0.5;
    EXPECT_EQ(mSlider.GetStep(), 0);
    EXPECT_FLOAT_EQ(mSlider.SnapValue(), 0.5f);
    EXPECT_EQ(Dots().size(), 24u);

    // As narrow as the dot: a press leaves no travel, and the value becomes 0.
    mSlider.Resize(0, 0, 3, 10);
    mSlider.MouseDown(2, 4, 1);
    EXPECT_EQ(mSlider.mVal, 0.0);
    EXPECT_TRUE(Dots().empty());
}

}  // namespace
