// The screen draw: only dirty top-level widgets are drawn into the 800x600 screen, what a hidden
// widget uncovers is drawn again, clipping, the stereo eye offset, queued overlays by priority.
#include "widget_test_util.h"

#include "framework/graphics/stereo_output.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/memory_image.h"

namespace KitTest {
namespace {

using ::testing::ElementsAre;

// These are opaque ARGB fills. No widget paints kMarker, so a surviving marker proves that a pixel
// was not redrawn.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kMarker = 0xFF123456;

class DrawScreenTest : public WidgetTest {
protected:
    // The screen is an 800x600 memory image. The back widget covers all of it, and box and corner
    // sit on it without overlapping each other. They are made in the order they are drawn.
    DrawScreenTest()
    {
        mScreen.Create(800, 600);
        mMgr.mImage = &mScreen;
        mBack = Make("back", 0, 0, 800, 600);
        mBack->mFill = Kit::Color(kBlue);
        mBox = Make("box", 100, 100, 200, 200);
        mBox->mFill = Kit::Color(kRed);
        mCorner = Make("corner", 600, 400, 100, 100);
        mCorner->mFill = Kit::Color(kGreen);
    }

    // Pixels are row-major with a stride of 800.
    uint32_t Pixel(int x, int y) { return mScreen.GetBits()[y * 800 + x]; }
    // Paints a marker straight into the screen's pixels, to see whether a draw covers it.
    void Mark(int x, int y) { mScreen.GetBits()[y * 800 + x] = kMarker; }
    // Draws keeps only log lines containing "Draw", dropping the other events the recording
    // widgets log.
    EventLog Draws()
    {
        EventLog draws;
        for (const std::string& line : TakeLog())
            if (line.find("Draw") != std::string::npos)
                draws.push_back(line);
        return draws;
    }

    Kit::MemoryImage mScreen;
    RecordingWidget* mBack;
    RecordingWidget* mBox;
    RecordingWidget* mCorner;
};

TEST_F(DrawScreenTest, OnlyDirtyVisibleTopLevelWidgetsAreDrawn)
{
    // Every new widget starts dirty, so all three draw. DrawScreen returns true because something
    // was drawn, and the overlay hook runs once per pass that draws.
    EXPECT_TRUE(mMgr.DrawScreen());
    EXPECT_THAT(Draws(), ElementsAre("back Draw", "box Draw", "corner Draw"));
    EXPECT_EQ(Pixel(10, 10), kBlue);
    EXPECT_EQ(Pixel(150, 150), kRed);
    EXPECT_EQ(Pixel(650, 450), kGreen);
    EXPECT_EQ(mApp.mOverlayCount, 1);

    // With nothing dirty, DrawScreen returns false and neither draws nor calls the overlay hook.
    EXPECT_FALSE(mMgr.DrawScreen());  // nothing dirty
    EXPECT_THAT(Draws(), ElementsAre());
    EXPECT_EQ(mApp.mOverlayCount, 1);

    Mark(10, 10);
    Mark(150, 150);
    mCorner->mFill = Kit::Color(kYellow);
    mCorner->MarkDirty();
    // Only the corner is redrawn, so the markers on the back and the box survive.
    EXPECT_TRUE(mMgr.DrawScreen());
    EXPECT_THAT(Draws(), ElementsAre("corner Draw"));
    EXPECT_EQ(Pixel(650, 450), kYellow);
    EXPECT_EQ(Pixel(10, 10), kMarker);
    EXPECT_EQ(Pixel(150, 150), kMarker);

    // A dirty but hidden widget is not drawn.
    mCorner->mVisible = false;
    mCorner->mDirty = true;
    EXPECT_FALSE(mMgr.DrawScreen());
}

TEST_F(DrawScreenTest, HidingAnOpaqueWidgetRepaintsTheOneBeneath)
{
    mMgr.DrawScreen();
    TakeLog();
    // Hiding the box uncovers the back, which draws again and turns the box's former area blue.
    // The expected log redraws the corner as well.
    mBox->SetVisible(false);
    EXPECT_TRUE(mMgr.DrawScreen());
    EXPECT_THAT(Draws(), ElementsAre("back Draw", "corner Draw"));
    EXPECT_EQ(Pixel(150, 150), kBlue);
    EXPECT_EQ(Pixel(299, 299), kBlue);
}

TEST_F(DrawScreenTest, ChildrenAreClippedToTheirParent)
{
    // The child's x and y are taken inside the box, so it spans 250 to 350 on screen. The box's
    // edge at 300 cuts it off.
    RecordingWidget* child = Make("child", 150, 150, 100, 100, mBox);
    child->mFill = Kit::Color(kYellow);
    mMgr.DrawScreen();
    EXPECT_EQ(Pixel(260, 260), kYellow);
    EXPECT_EQ(Pixel(299, 299), kYellow);
    EXPECT_EQ(Pixel(300, 300), kBlue);  // outside the box: not the child's

    // Without the clip bit on the box's subtree the child draws outside too.
    mBox->mWidgetFlagsMod = Kit::FlagsMod(0, Kit::WF_Clip);
    mBox->MarkDirty();
    mMgr.DrawScreen();
    EXPECT_EQ(Pixel(320, 320), kYellow);
}

TEST_F(DrawScreenTest, ModalFlagsReachTheDrawPass)
{
    mMgr.DrawScreen();
    TakeLog();
    // Cornering the base modal with WF_Draw cleared stops the widgets below it from drawing, even
    // after MarkAllDirty. Only the corner draws.
    mMgr.AddBaseModal(mCorner, Kit::FlagsMod(0, Kit::WF_Draw));
    mMgr.MarkAllDirty();
    mMgr.DrawScreen();
    EXPECT_THAT(Draws(), ElementsAre("corner Draw"));
}

TEST_F(DrawScreenTest, ScreenLockSpansTheWholeDraw)
{
    // A surface screen that counts its outermost locks (the widgets' own drawing nests inside).
    struct CountingScreen : Kit::DDImage {
        int mDepth = 0;
        int mLocks = 0;
        int mUnlocks = 0;
        bool LockSurface() override
        {
            if (mDepth++ == 0)
                ++mLocks;
            return true;
        }
        bool UnlockSurface() override
        {
            if (--mDepth == 0)
                ++mUnlocks;
            return true;
        }
    } screen;
    screen.Create(800, 600);
    Kit::Image* previous = mMgr.mImage;
    mMgr.mImage = &screen;
    mMgr.MarkAllDirty();
    mMgr.DrawScreen();
    // The second draw has nothing dirty yet still takes one outer lock, giving two locks and two
    // unlocks for two calls.
    mMgr.DrawScreen();
    mMgr.mImage = previous;
    EXPECT_EQ(screen.mLocks, 2);
    EXPECT_EQ(screen.mUnlocks, 2);
}

TEST_F(DrawScreenTest, OverlaysAreDrawnByPriorityBetweenWidgets)
{
    mMgr.DrawScreen();
    // The back widget queues overlays while it is drawing, in the order corner (5), box (1), back
    // (1).
    mBack->mOnDraw = [this](Kit::Graphics*) {
        mMgr.DeferOverlay(mCorner, 5);
        mMgr.DeferOverlay(mBox, 1);
        mMgr.DeferOverlay(mBack, 1);
    };
    // With the corner at priority 3, overlays of priority 1 are drawn before it and the priority-5
    // one after it. Equal priorities keep their queueing order, box before back, and each reports
    // its widget's position.
    mCorner->mPriority = 3;
    mMgr.MarkAllDirty();
    TakeLog();
    mMgr.DrawScreen();
    EXPECT_THAT(TakeLog(), ElementsAre("back Draw", "box Draw", "box Overlay 1 at 100,100", "back Overlay 1 at 0,0",
                                       "corner Draw", "corner Overlay 5 at 600,400"));
    EXPECT_TRUE(mMgr.mDeferredOverlays.empty());
    // After the pass the queue is empty and the lowest pending priority is back at INT_MAX.
    EXPECT_EQ(mMgr.mMinDeferredOverlayPriority, INT_MAX);
}

TEST(StereoDrawTest, OwnDrawingIsShiftedByTheEyeOffset)
{
    EventLog log;
    Kit::WidgetManager mgr(nullptr);
    mgr.SetMouseMapping(Kit::Rect(0, 0, 800, 600), Kit::Rect(0, 0, 800, 600));
    RecordingImage screen(800, 600, "screen");
    mgr.mImage = &screen;
    RecordingWidget parent(&log, "p", 100, 50, 200, 100);
    RecordingWidget child(&log, "c", 10, 10, 20, 20);
    parent.mLogDrawPlace = child.mLogDrawPlace = true;
    parent.AddWidget(&child);
    mgr.AddWidget(&parent);

    // Stereo eye 0 shifts the widgets' own drawing by +2.5 pixels and eye 1 by -2.5. The clip's x
    // drops the fraction, giving 102 and 97. The parent's After call stays at the unshifted 100
    // but keeps the shifted clip.
    struct {
        int active, eye;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, {"p Draw at 100,50 clip (100,50,200,100)", "c Draw at 110,60 clip (110,60,20,20)",
                "p After at 100,50 clip (100,50,200,100)"}},
        {1, 0, {"p Draw at 102.5,50 clip (102,50,200,100)", "c Draw at 112.5,60 clip (112,60,20,20)",
                "p After at 100,50 clip (102,50,200,100)"}},
        {1, 1, {"p Draw at 97.5,50 clip (97,50,200,100)", "c Draw at 107.5,60 clip (107,60,20,20)",
                "p After at 100,50 clip (97,50,200,100)"}},
    };
    for (const auto& c : cases) {
        gStereoActive = c.active;
        gStereoEye = c.eye;
        parent.MarkDirty();
        log.clear();
        mgr.DrawScreen();
        EXPECT_EQ(log, c.expected) << c.active << " " << c.eye;
    }
    // The stereo globals are reset so later tests draw unshifted.
    gStereoActive = 0;
    gStereoEye = 0;
}

}  // namespace
}  // namespace KitTest
