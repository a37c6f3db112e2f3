// Slider: thumb grab and drag, track clicks, value clamping, the tiled track, and sliders without a
// thumb, with a tiny track or with a thumb as long as the track. Checkbox: toggling and its looks.
#include "control_test_util.h"

#include "framework/widgets/checkbox.h"
#include "framework/widgets/slider.h"

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One class listens to both sliders and checkboxes, so both fixtures share the same log format.
class SliderLog : public Kit::SliderListener, public Kit::CheckboxListener {
public:
    EventLog mLog;
    void SliderVal(int id, double value) override { mLog.push_back("Val " + std::to_string(id) + " " + Str(value)); }
    void CheckboxChecked(int id, bool checked) override
    {
        mLog.push_back("Checked " + std::to_string(id) + " " + (checked ? "on" : "off"));
    }
};

class SliderTest : public ControlTest {
protected:
    // The slider has id 4 and is 300x20 at (0,100), with a 30x8 track and a 20x16 thumb, so the
    // horizontal travel is 300 - 20 = 280.
    SliderTest() : mSlider(&mTrack, &mThumb, 4, &mListener)
    {
        mSlider.Resize(0, 100, 300, 20);
        mMgr.AddWidget(&mSlider);
    }
    // Taking the slider out in the destructor leaves the fixture's manager holding no pointer to
    // it.
    ~SliderTest() override { mMgr.RemoveWidget(&mSlider); }

    RecordingImage mTrack{30, 8, "track"};
    RecordingImage mThumb{20, 16, "thumb"};
    SliderLog mListener;
    Kit::Slider mSlider;
};

TEST_F(SliderTest, GrabDragAndTrackClick)
{
    mSlider.SetValue(0.5);  // thumb spans 140 to 159
    // x 139 is one pixel left of the thumb, which spans 140 to 159, so the cursor stays 0; at 159
    // it switches to 2.
    mMgr.MouseMove(139, 110);
    EXPECT_EQ(mApp.mCursorNum, 0);
    mMgr.MouseMove(159, 110);
    EXPECT_EQ(mApp.mCursorNum, 2);
    mMgr.MouseMove(150, 110);
    mMgr.MouseDown(150, 110, 1);
    EXPECT_TRUE(mSlider.mDragging);
    // The grab offset is 150 - 140 = 10 and is kept for the whole drag.
    EXPECT_EQ(mSlider.mRelX, 10);
    mMgr.MouseMove(10, 110);
    // x 10 already puts the thumb at 0. Moves to 5 and 0 clamp to the same 0 and add no entry to
    // the log.
    mMgr.MouseMove(5, 110);
    mMgr.MouseMove(0, 110);
    EXPECT_THAT(mListener.mLog, ElementsAre("Val 4 0"));
    mMgr.MouseMove(150, 130);  // only x counts
    // (150 - 10) / 280 = 0.5.
    EXPECT_NEAR(mSlider.mVal, 140.0 / 280, 1e-12);
    mSlider.MouseLeave();  // while dragging the cursor stays
    EXPECT_EQ(mApp.mCursorNum, 2);
    mMgr.MouseUp(150, 130, 1);
    EXPECT_FALSE(mSlider.mDragging);
    EXPECT_EQ(mApp.mCursorNum, 0);
    ASSERT_EQ(mListener.mLog.size(), 3u);

    // A click on the track jumps there and reports once, at the release.
    mListener.mLog.clear();
    mMgr.MouseMove(75, 110);
    mMgr.MouseDown(75, 110, 1);
    // A track click takes its offset over the full length, not the travel: 75 / 300 = 0.25.
    EXPECT_EQ(mSlider.mVal, 0.25);
    EXPECT_THAT(mListener.mLog, IsEmpty());
    mMgr.MouseUp(75, 110, 1);
    EXPECT_THAT(mListener.mLog, ElementsAre("Val 4 0.25"));

    // SetValue clamps and tells nobody.
    mListener.mLog.clear();
    mSlider.SetValue(1.5);
    EXPECT_EQ(mSlider.mVal, 1.0);
    mSlider.SetValue(-0.2);
    EXPECT_EQ(mSlider.mVal, 0.0);
    EXPECT_THAT(mListener.mLog, IsEmpty());
}

TEST_F(SliderTest, VerticalSliderUsesHeights)
{
    mSlider.mHorizontal = false;
    // Vertical travel uses heights: 216 - 16 = 200.
    mSlider.Resize(0, 100, 20, 216);  // thumb 16 high: travel 200
    mMgr.MouseMove(10, 100 + 50);
    mMgr.MouseDown(10, 150, 1);
    // As with a horizontal track click, the offset is taken over the full height: 50 / 216.
    EXPECT_NEAR(mSlider.mVal, 50.0 / 216, 1e-12);
    mMgr.MouseUp(10, 150, 1);
    mSlider.SetValue(0.5);  // thumb spans 100 to 115
    mMgr.MouseDown(3, 205, 1);
    EXPECT_TRUE(mSlider.mDragging);
    // At 0.5 the thumb's top is 100 + 100 = 200, so pressing at 205 grabs 5 pixels in.
    EXPECT_EQ(mSlider.mRelY, 5);
    mMgr.MouseMove(3, 100 + 155);
    // (255 - 5 - 100) / 200 = 0.75.
    EXPECT_EQ(mSlider.mVal, 0.75);
    mMgr.MouseUp(3, 255, 1);
}

TEST_F(SliderTest, TrackIsTiledBetweenItsEnds)
{
    RecordingImage screen(400, 200);
    Kit::Graphics g(&screen);
    mSlider.SetValue(0.5);
    mSlider.Draw(&g);
    // The 30-pixel track is cut into three 10-pixel pieces. The left end is drawn once at x 0, the
    // middle piece is tiled 28 times from x 10 to 280, and the right end is drawn at 290, followed
    // by the thumb. The track is centred at y (20 - 8) / 2 = 6 and the thumb at (20 - 16) / 2 = 2.
    ASSERT_EQ(screen.mCalls.size(), 1u + 28u + 1u + 1u);
    EXPECT_THAT(screen.mCalls.front(), testing::StartsWith("Blt track 0,6 src=(0,0,10,8)"));
    EXPECT_THAT(screen.mCalls[1], testing::StartsWith("Blt track 10,6 src=(10,0,10,8)"));
    EXPECT_THAT(screen.mCalls[28], testing::StartsWith("Blt track 280,6 src=(10,0,10,8)"));
    EXPECT_THAT(screen.mCalls[29], testing::StartsWith("Blt track 290,6 src=(20,0,10,8)"));
    EXPECT_THAT(screen.mCalls[30], testing::StartsWith("Blt thumb 140,2 "));
}

TEST_F(SliderTest, OddShapesSurvivePressDragAndDraw)
{
    RecordingImage tinyTrack(2, 8, "tiny");
    RecordingImage wideThumb(300, 16, "wide");
    struct Case {
        const char* mName;
        Kit::Image* mTrack;
        Kit::Image* mThumb;
        double mValueAfter;
    };
    const std::vector<Case> cases = {
        {"no thumb image", &mTrack, nullptr, 0.5},  // a track click, no drag
        {"two-pixel track", &tinyTrack, &mThumb, 190.0 / 280},
        {"thumb as wide as the track", &mTrack, &wideThumb, 0.5},  // nowhere to go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mSlider.mTrackImage = c.mTrack;
        mSlider.mThumbImage = c.mThumb;
        // Each case starts again from 0.5, so one case's value cannot leak into the next.
        mSlider.SetValue(0.5);
        mMgr.MouseMove(150, 110);
        mMgr.MouseDown(150, 110, 1);
        mMgr.MouseMove(200, 110);
        mMgr.MouseUp(200, 110, 1);
        EXPECT_NEAR(mSlider.mVal, c.mValueAfter, 1e-12);
        RecordingImage screen(400, 200);
        Kit::Graphics g(&screen);
        mSlider.Draw(&g);
    }
}

class CheckboxTest : public ControlTest {};

TEST_F(CheckboxTest, EveryPressToggles)
{
    SliderLog listener;
    Kit::Checkbox box(nullptr, nullptr, 6, &listener);
    EXPECT_TRUE(box.mDoFinger);
    box.Resize(10, 10, 20, 20);
    mMgr.AddWidget(&box);
    mMgr.MouseMove(15, 15);
    // Click counts of 1, 2 and even -1 each toggle, so a double click is not swallowed.
    for (int clickCount : {1, 2, -1}) {
        mMgr.MouseDown(15, 15, clickCount);
        mMgr.MouseUp(15, 15, clickCount);
    }
    EXPECT_THAT(listener.mLog, ElementsAre("Checked 6 on", "Checked 6 off", "Checked 6 on"));
    EXPECT_TRUE(box.IsChecked());
    // The second argument decides whether the listener hears of the change: the silent call leaves
    // the log at 3 entries, and the other adds the fourth.
    box.SetChecked(false, false);
    box.SetChecked(true, true);
    EXPECT_EQ(listener.mLog.back(), "Checked 6 on");
    EXPECT_EQ(listener.mLog.size(), 4u);
    mMgr.RemoveWidget(&box);

    // Without a listener a press still toggles.
    Kit::Checkbox lonely(nullptr, nullptr, 1, nullptr);
    // MouseDown is called directly, without a manager, to show that a null listener is not called.
    lonely.MouseDown(0, 0, 1);
    EXPECT_TRUE(lonely.IsChecked());
}

TEST_F(CheckboxTest, LooksByImages)
{
    RecordingImage off(16, 16, "off"), on(16, 16, "on");
    RecordingImage screen(100, 100);
    Kit::Graphics g(&screen);
    const auto draw = [&](Kit::Checkbox& box) {
        screen.mCalls.clear();
        box.Draw(&g);
        return screen.mCalls;
    };

    Kit::Checkbox both(&off, &on, 1, nullptr);
    both.mChecked = true;
    EXPECT_THAT(draw(both), ElementsAre(testing::StartsWith("Blt on 0,0 src=(0,0,16,16)")));

    // With only the unchecked image, both states are taken from rects within that one image.
    Kit::Checkbox strip(&off, nullptr, 1, nullptr);
    strip.mUncheckedRect = Kit::Rect(0, 0, 8, 8);
    strip.mCheckedRect = Kit::Rect(8, 0, 8, 8);
    EXPECT_THAT(draw(strip), ElementsAre(testing::StartsWith("Blt off 0,0 src=(0,0,8,8)")));

    Kit::Checkbox onlyChecked(nullptr, &on, 1, nullptr);
    // With only the checked image, an unchecked box draws nothing at all.
    EXPECT_THAT(draw(onlyChecked), IsEmpty());

    Kit::Checkbox plain(nullptr, nullptr, 1, nullptr);
    plain.Resize(0, 0, 12, 10);
    // With no images, the box is a white fill with a grey inner fill inset by 1 pixel; checking it
    // adds two yellow lines that cross the inner area as an X.
    EXPECT_THAT(draw(plain), ElementsAre("FillRect (0,0,12,10) rgba(255,255,255,255) m=0",
                                         "FillRect (1,1,10,8) rgba(80,80,80,255) m=0"));
    plain.mChecked = true;
    const std::vector<std::string> checked = draw(plain);
    ASSERT_EQ(checked.size(), 4u);
    EXPECT_EQ(checked[2], "DrawLine 1,1 10,8 rgba(255,255,0,255) m=0");
    EXPECT_EQ(checked[3], "DrawLine 11,1 1,8 rgba(255,255,0,255) m=0");
}

}  // namespace
}  // namespace KitTest
