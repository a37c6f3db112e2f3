// Widget manager input: hover, press and drag routing, focus and modality, the key table, and
// corrupt input as a broken demo would replay it.
#include "widget_test_util.h"

#include "platform/messages.h"

#include <climits>

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ManagerInputTest : public WidgetTest {};

// The fixture's identity mapping leaves 800x600 as the logical size. Re-mapping to another window
// size must not change it: only RemoveMouse results move.
TEST_F(ManagerInputTest, ApplicationMakesItsManagerAndMapsTheScreen)
{
    EXPECT_EQ(mMgr.mApp, &mApp);
    EXPECT_EQ(mMgr.mWidgetManager, &mMgr);
    EXPECT_EQ(mMgr.mWidth, 800);
    EXPECT_EQ(mMgr.mHeight, 600);

    // A centred 640x480 area in a 1024x768 window maps window pixels onto the logical screen.
    mMgr.SetMouseMapping(Kit::Rect(0, 0, 1024, 768), Kit::Rect(80, 60, 640, 480));
    EXPECT_EQ(mMgr.mWidth, 800);
    EXPECT_EQ(mMgr.mHeight, 600);
    // Traced: x = 80 + 1023*640/1024 = 80 + 639 (integer division drops .375) = 719. y = 60 +
    // 384*480/768 = 60 + 240 = 300. The right-most window pixel stays inside the 640-wide area.
    int x = 1023, y = 384;
    mMgr.RemapMouse(x, y);
    EXPECT_EQ(x, 80 + 1023 * 640 / 1024);
    EXPECT_EQ(y, 60 + 240);

    // Without a mapping (empty source) nothing divides by zero.
    Kit::WidgetManager bare(nullptr);
    // The bare manager has no host and was never given a mapping, so RemapMouse must leave the
    // point unchanged.
    x = 5, y = 7;
    bare.RemapMouse(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
}

TEST_F(ManagerInputTest, PressDragOutDragBackAndReleaseOutside)
{
    // The button spans 100..300 by 100..150 and the other widget spans 350..450 by 250..350. Every
    // logged coordinate is the global point minus the widget's origin.
    RecordingWidget* button = Make("btn", 100, 100, 200, 50);
    RecordingWidget* other = Make("other", 350, 250, 100, 100);
    TakeLog();

    mMgr.MouseMove(150, 120);
    mMgr.MouseDown(150, 120, 1);
    EXPECT_TRUE(button->mIsDown);
    // While a button is held, moves go to the pressed widget as Drag in its own coordinates, even
    // far outside it. Here 400,300 gives 300,200. Leave and Enter still fire as the pointer
    // crosses its edge.
    mMgr.MouseMove(400, 300);  // off the button, over the other widget
    mMgr.MouseMove(160, 130);  // back
    mMgr.MouseMove(420, 310);  // out again
    mMgr.MouseUp(420, 310, 1);

    // The other widget hears nothing while the button is held. Its Enter and Move 70,60 (420-350,
    // 310-250) come only after the Up, when the hover is recomputed at the release point.
    EXPECT_THAT(TakeLog(), ElementsAre("btn Enter", "btn Move 50,20", "btn Down 50,20 b0 n1", "btn Drag 300,200",
                                       "btn Leave", "btn Drag 60,30", "btn Enter", "btn Drag 320,210", "btn Leave",
                                       "btn Up 320,210 b0 n1", "other Enter", "other Move 70,60"));
    EXPECT_FALSE(button->mIsDown);
    EXPECT_FALSE(button->mIsOver);
    EXPECT_TRUE(other->mIsOver);
    EXPECT_EQ(mMgr.mLastDownWidget, nullptr);
    EXPECT_EQ(mMgr.mOverWidget, other);
}

TEST_F(ManagerInputTest, SecondButtonGoesToTheHeldWidgetWhichStaysHeld)
{
    RecordingWidget* button = Make("btn", 100, 100, 200, 50);
    Make("other", 350, 250, 100, 100);
    mMgr.MouseMove(150, 120);
    mMgr.MouseDown(150, 120, 1);
    mMgr.MouseMove(400, 300);
    TakeLog();

    // From the logs, press ids map to b and n this way: 1 gives b0 n1, -1 gives b1 n1, 3 gives b2
    // n1. A second press while one is held still goes to the held widget, at 300,200 in its
    // coordinates.
    mMgr.MouseDown(400, 300, -1);
    mMgr.MouseUp(400, 300, -1);
    EXPECT_EQ(mMgr.mLastDownWidget, button);
    EXPECT_TRUE(button->mIsDown);
    // Releasing the second button keeps the first press alive: mLastDownWidget and mIsDown stay
    // set, and mLastDownButtonId records the most recent id.
    EXPECT_EQ(mMgr.mLastDownButtonId, -1);
    mMgr.MouseDown(400, 300, 3);
    mMgr.MouseUp(400, 300, 3);
    mMgr.MouseUp(400, 300, 1);

    // The widget under the pointer hears nothing until every button on the held one is up.
    EXPECT_THAT(TakeLog(), ElementsAre("btn Down 300,200 b1 n1", "btn Up 300,200 b1 n1", "btn Down 300,200 b2 n1",
                                       "btn Up 300,200 b2 n1", "btn Up 300,200 b0 n1", "other Enter",
                                       "other Move 50,50"));
    EXPECT_FALSE(button->mIsDown);
    // Both counters return to zero only after the final release of button 1.
    EXPECT_EQ(mMgr.mDownButtons, 0);
    EXPECT_EQ(mMgr.mActualDownButtons, 0);
}

TEST_F(ManagerInputTest, NestedWidgetsGetTheirOwnCoordinates)
{
    RecordingWidget* dialog = Make("dlg", 200, 150, 400, 300);
    // The field is a child of the dialog, so its absolute origin is 200+20, 150+30 = 220,180.
    // Global 225,185 becomes 5,5.
    RecordingWidget* field = Make("field", 20, 30, 100, 20, dialog);
    TakeLog();

    mMgr.MouseMove(225, 185);
    mMgr.MouseDown(225, 185, 1);
    mMgr.MouseMove(230, 190);
    // The release happens at a point the pointer had not moved to yet. The log shows Up 20,15
    // first and then a plain Move 20,15, because no button is held any more.
    mMgr.MouseUp(240, 195, 1);
    // An id of 2 reaches the widget as b0 n2, a double click.
    mMgr.MouseDown(240, 195, 2);
    mMgr.MouseMove(600, 500);  // outside everything
    // ReleaseAllButtons sends the held widget an Up at the last drag point (380,320). It logs n1
    // even though the press was n2, and it clears mLastDownWidget.
    mMgr.ReleaseAllButtons();

    EXPECT_THAT(TakeLog(), ElementsAre("field Enter", "field Move 5,5", "field Down 5,5 b0 n1", "field Drag 10,10",
                                       "field Up 20,15 b0 n1", "field Move 20,15", "field Down 20,15 b0 n2",
                                       "field Drag 380,320", "field Leave", "field Up 380,320 b0 n1"));
    EXPECT_EQ(field->GetAbsPos().mX, 220);
    EXPECT_EQ(mMgr.mLastDownWidget, nullptr);
}

TEST_F(ManagerInputTest, PressOnNothingGoesToTheFallbackWidget)
{
    // The fallback sits outside the widget tree with zero size. It still gets hover and presses
    // when nothing in the tree is hit, in its own coordinates: 400-10, 300-20 = 390,280.
    RecordingWidget board(&mLog, "board", 10, 20, 0, 0);  // not in the tree
    mApp.mFallback = &board;
    Make("btn", 100, 100, 50, 50);
    TakeLog();

    mMgr.MouseMove(400, 300);
    // An id of -2 arrives as b1 n2.
    mMgr.MouseDown(400, 300, -2);
    mMgr.MouseUp(400, 300, -2);
    EXPECT_THAT(TakeLog(), ElementsAre("board Enter", "board Move 390,280", "board Down 390,280 b1 n2",
                                       "board Up 390,280 b1 n2"));

    // A disabled fallback counts as nothing.
    board.mDisabled = true;
    mMgr.MouseMove(401, 300);
    EXPECT_THAT(TakeLog(), ElementsAre("board Leave"));
}

TEST_F(ManagerInputTest, HitTestSkipsInvisibleAndRefusingWidgets)
{
    RecordingWidget* below = Make("below", 0, 0, 800, 600);
    RecordingWidget* round = Make("round", 100, 100, 100, 100);
    // The hit area is a circle of radius 50 around the widget's local centre. Local 1,1 gives
    // 49*49*2 = 4802, which is not below 2500, so that corner falls through.
    round->mPointVisible = [](int x, int y) { return (x - 50) * (x - 50) + (y - 50) * (y - 50) < 50 * 50; };
    RecordingWidget* frame = Make("frame", 300, 300, 200, 200);
    // A widget that is not mouse-visible is skipped itself, but its children are still tested.
    frame->mMouseVisible = false;
    Make("inner", 10, 10, 20, 20, frame);
    RecordingWidget* inset = Make("inset", 600, 0, 100, 100);
    // With a left inset of 50, global x 620 is local 20 and misses. Global x 660 is local 60 and
    // hits.
    inset->mLeftInset = 50;

    struct Case {
        int x, y;
        const char* expected;
    } cases[] = {
        {150, 150, "round"}, {101, 101, "below"},  // corner outside the circle falls through
        {315, 315, "inner"}, {400, 400, "below"},  // the frame itself is never hit, its child is
        {660, 10, "inset"},  {620, 10, "below"},
    };
    for (const Case& c : cases) {
        Kit::Widget* hit = mMgr.GetWidgetAt(c.x, c.y, nullptr, nullptr);
        ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<RecordingWidget*>(hit)->mName, c.expected) << c.x << "," << c.y;
    }
    // Once below is disabled, 400,400 lies only on the frame, and the frame is never hit. The
    // result is then nullptr rather than the frame.
    below->SetDisabled(true);
    EXPECT_EQ(mMgr.GetWidgetAt(400, 400, nullptr, nullptr), nullptr);
    below->SetVisible(false);
    below->SetDisabled(false);
    EXPECT_EQ(mMgr.GetWidgetAt(400, 400, nullptr, nullptr), nullptr);
}

TEST_F(ManagerInputTest, DisablingTheHoveredWidgetAndEnablingItAgain)
{
    RecordingWidget* button = Make("btn", 100, 100, 200, 50);
    // With mDoFinger set, hovering the widget asks the host for cursor 1, and losing that hover
    // resets it to 0.
    button->mDoFinger = true;
    mMgr.MouseMove(150, 120);
    EXPECT_EQ(mApp.mCursorNum, 1);
    mMgr.MouseDown(150, 120, 1);
    TakeLog();

    // Disabling a hovered, pressed widget sends it Leave and then an Up at the press point. It
    // also drops mLastDownWidget and resets the cursor, all within this one call.
    button->SetDisabled(true);
    EXPECT_EQ(mApp.mCursorNum, 0);
    EXPECT_EQ(mMgr.mLastDownWidget, nullptr);
    // Re-enabling re-runs the hover at the unchanged pointer, so Enter and Move 50,20 follow
    // without any pointer event.
    button->SetDisabled(false);
    EXPECT_THAT(TakeLog(), ElementsAre("btn Leave", "btn Up 50,20 b0 n1", "btn Enter", "btn Move 50,20"));
    EXPECT_EQ(mApp.mCursorNum, 1);
    // Each of the hover, disable and enable steps calls SetCursorNum, hence at least three calls.
    EXPECT_GE(mApp.mEnforceCount, 3);
}

TEST_F(ManagerInputTest, ShowingHidingAndMovingRehupTheHover)
{
    RecordingWidget* below = Make("below", 0, 0, 400, 400);
    mMgr.MouseMove(50, 50);
    // Adding, hiding, showing and moving a widget each recompute the hover at the last pointer
    // position, 50,50. Each change logs a Leave and Enter pair between top and below.
    RecordingWidget* top = Make("top", 0, 0, 100, 100);
    top->SetVisible(false);
    top->SetVisible(true);
    top->Move(200, 200);
    EXPECT_THAT(TakeLog(), ElementsAre("below Added", "below Enter", "below Move 50,50", "top Added", "below Leave",
                                       "top Enter", "top Move 50,50", "top Leave", "below Enter", "below Move 50,50",
                                       "below Leave", "top Enter", "top Move 50,50", "top Leave", "below Enter",
                                       "below Move 50,50"));
    EXPECT_EQ(mMgr.mOverWidget, below);
    mMgr.MouseExit();
    EXPECT_THAT(TakeLog(), ElementsAre("below Leave"));
    EXPECT_FALSE(mMgr.mMouseIn);
    // Out of the window, a change of the tree gives no hover.
    top->Move(0, 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(ManagerInputTest, PopupIsRemovedByAPressOutsideIt)
{
    RecordingWidget* menu = Make("menu", 100, 100, 100, 100);
    mMgr.mPopupCommandWidget = menu;
    // A press inside the popup widget keeps it in the manager.
    mMgr.MouseDown(150, 150, 1);
    mMgr.MouseUp(150, 150, 1);
    EXPECT_TRUE(mMgr.HasWidget(menu));
    TakeLog();

    // A press outside removes the popup and clears mPopupCommandWidget. The removed widget gets
    // Leave before Removed.
    mMgr.MouseDown(500, 500, -1);
    EXPECT_FALSE(mMgr.HasWidget(menu));
    EXPECT_EQ(mMgr.mPopupCommandWidget, nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("menu Leave", "menu Removed"));
}

TEST_F(ManagerInputTest, FocusFollowsPressesTabAndSetFocus)
{
    RecordingWidget* a = Make("a", 0, 0, 100, 100);
    RecordingWidget* b = Make("b", 200, 0, 100, 100);
    RecordingWidget* c = Make("c", 400, 0, 100, 100);
    // Only a accepts focus from a press, so the press on c leaves the focus with a. The tab links
    // form a, b, c forward and b back to a.
    a->mWantsFocus = true;
    a->mTabNext = b;
    b->mTabPrev = a;
    b->mTabNext = c;
    RecordingWidget detached(&mLog, "detached");
    TakeLog();

    mMgr.MouseDown(50, 50, 1);
    mMgr.MouseUp(50, 50, 1);
    mMgr.MouseDown(450, 50, 1);  // c does not want the focus
    mMgr.MouseUp(450, 50, 1);
    mMgr.MouseWheel(-120);  // goes to the focus widget, not the one under the pointer
    // Tab's KeyDown reaches the old focus widget before focus moves along mTabNext, so the
    // matching KeyUp goes to the new one. With Shift held, focus moves along mTabPrev.
    mMgr.KeyDown(Platform::VK_TAB);
    mMgr.KeyUp(Platform::VK_TAB);
    mMgr.KeyDown(Platform::VK_SHIFT);
    mMgr.KeyDown(Platform::VK_TAB);
    mMgr.KeyUp(Platform::VK_TAB);
    mMgr.KeyUp(Platform::VK_SHIFT);
    // Hover lines are stripped so that only the focus, key, button and wheel routing is compared.
    mLog.erase(std::remove_if(mLog.begin(), mLog.end(),
                              [](const std::string& s) { return s.find(" Move ") != std::string::npos ||
                                                                s.find("Enter") != std::string::npos ||
                                                                s.find("Leave") != std::string::npos; }),
               mLog.end());
    EXPECT_THAT(TakeLog(),
                ElementsAre("a GotFocus", "a Down 50,50 b0 n1", "a Up 50,50 b0 n1", "c Down 50,50 b0 n1",
                            "c Up 50,50 b0 n1", "a Wheel -120", "a KeyDown 9", "a LostFocus", "b GotFocus", "b KeyUp 9",
                            "b KeyDown 16", "b KeyDown 9", "b LostFocus", "a GotFocus", "a KeyUp 9", "a KeyUp 16"));

    // SetFocus on a widget this manager does not hold still takes the focus from a, and leaves
    // mFocusWidget null.
    mMgr.SetFocus(&detached);  // not in this manager: nobody has the focus
    EXPECT_EQ(mMgr.mFocusWidget, nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("a LostFocus"));
}

TEST_F(ManagerInputTest, CtrlTabGoesToTheDefaultTabWidgetOnly)
{
    RecordingWidget* field = Make("field", 0, 0, 100, 100);
    RecordingWidget* tabber = Make("tabber", 200, 0, 100, 100);
    mMgr.SetFocus(field);
    TakeLog();

    mMgr.KeyDown(Platform::VK_CONTROL);
    mMgr.KeyDown(Platform::VK_TAB);
    // While Control is held and mDefaultTab is null, the tab character is dropped. Once
    // mDefaultTab is set, the character goes to mDefaultTab instead of the focus widget. After
    // Control is released, tab characters reach the focus widget again.
    mMgr.KeyChar('\t');
    mMgr.KeyUp(Platform::VK_TAB);
    mMgr.mDefaultTab = tabber;
    mMgr.KeyChar('\t');
    mMgr.KeyUp(Platform::VK_CONTROL);
    mMgr.KeyChar('\t');
    EXPECT_THAT(TakeLog(), ElementsAre("field KeyDown 17", "field KeyDown 9", "tabber KeyChar 9", "field KeyUp 17",
                                       "field KeyChar 9"));
}

TEST_F(ManagerInputTest, LosingTheApplicationFocusReleasesHeldKeys)
{
    RecordingWidget* field = Make("field", 0, 0, 100, 100);
    mMgr.SetFocus(field);
    mMgr.MouseDown(50, 50, 1);
    mMgr.KeyDown('A');
    mMgr.KeyDown(Platform::VK_SHIFT);
    mMgr.UpdateFrame();
    mMgr.UpdateFrame();
    TakeLog();

    // ReleaseAllKeys sends KeyUp for each held key to the focus widget: 16 (Shift) before 65
    // ('A'). It then sends LostFocus. The held mouse button is cleared from the counters without
    // an Up being logged.
    mMgr.ReleaseAllKeys();
    mMgr.ReleaseAllKeys();  // already without focus: nothing
    // The count matches the two UpdateFrame calls made before focus was lost.
    EXPECT_EQ(mMgr.mLastInputUpdateCnt, 2);
    EXPECT_EQ(mMgr.mActualDownButtons, 0);
    EXPECT_FALSE(mMgr.IsKeyDown('A'));
    EXPECT_EQ(mMgr.mFocusWidget, field);
    mMgr.SetFocus(nullptr);
    // While the application is unfocused, SetFocus records the widget without a GotFocus. The
    // first GotFocus below delivers it, and the second changes nothing.
    mMgr.SetFocus(field);  // while the application lacks the focus: no GotFocus
    mMgr.GotFocus();
    mMgr.GotFocus();
    EXPECT_THAT(TakeLog(), ElementsAre("field KeyUp 16", "field KeyUp 65", "field LostFocus", "field LostFocus",
                                       "field GotFocus"));
}

TEST_F(ManagerInputTest, LostFocusFlagsApplyWhileTheApplicationLacksFocus)
{
    RecordingWidget* a = Make("a", 0, 0, 100, 100);
    a->mLogUpdates = true;
    // The mod removes WF_Update, so only the frame run while the application lacks focus skips the
    // update. The two logged updates come from the frames before ReleaseAllKeys and after
    // GotFocus.
    mMgr.mLostFocusFlagsMod = Kit::FlagsMod(0, Kit::WF_Update);
    mMgr.UpdateFrame();
    mMgr.ReleaseAllKeys();
    mMgr.UpdateFrame();
    mMgr.GotFocus();
    mMgr.UpdateFrame();
    EXPECT_THAT(TakeLog(), ElementsAre("a Added", "a Update", "a Update"));
}

class ModalTest : public WidgetTest {
protected:
    // The board covers the screen and accepts focus. The press and release at 50,50 give it both
    // hover and focus before the dialog is added above it.
    ModalTest()
    {
        mApp.mFallback = nullptr;
        mBoard = Make("board", 0, 0, 800, 600);
        mBoard->mWantsFocus = true;
        mMgr.MouseMove(50, 50);
        mMgr.MouseDown(50, 50, 1);
        mMgr.MouseUp(50, 50, 1);
        mDialog = Make("dlg", 200, 150, 400, 300);
        TakeLog();
    }

    RecordingWidget* mBoard;
    RecordingWidget* mDialog;
};

TEST_F(ModalTest, PressBeneathReachesNothingAndClosingRestoresFocus)
{
    // Under a base modal widget, a press on the area beneath reaches neither the board nor the
    // fallback.
    mApp.mFallback = mBoard;  // not consulted under a modal widget
    mMgr.AddBaseModal(mDialog, mMgr.mDefaultBelowModalFlagsMod);
    EXPECT_THAT(TakeLog(), ElementsAre("board Leave", "board LostFocus", "dlg GotFocus"));

    // Moves and presses at 60,60 lie beneath the modal and produce no log lines. Only the key and
    // the hover on the dialog (250-200, 200-150 = 50,50) are routed.
    mMgr.MouseMove(60, 60);
    mMgr.MouseDown(60, 60, 1);
    mMgr.MouseUp(60, 60, 1);
    mMgr.KeyDown('X');
    mMgr.MouseMove(250, 200);
    mMgr.MouseDown(250, 200, 1);
    mMgr.MouseUp(250, 200, 1);
    EXPECT_THAT(TakeLog(), ElementsAre("dlg KeyDown 88", "dlg Enter", "dlg Move 50,50", "dlg Down 50,50 b0 n1",
                                       "dlg Up 50,50 b0 n1"));

    mMgr.RemoveWidget(mDialog);
    // Closing the modal hands focus back to the widget that had it before. The hover on the board
    // is not restored until the next move.
    mMgr.RemoveBaseModal(mDialog);
    EXPECT_THAT(TakeLog(), ElementsAre("dlg Leave", "dlg LostFocus", "dlg Removed", "board GotFocus"));
    EXPECT_EQ(mMgr.mFocusWidget, mBoard);
    EXPECT_EQ(mMgr.mBaseModalWidget, nullptr);
    EXPECT_TRUE(mMgr.mPreModalInfoList.empty());
    // The hover beneath comes back with the next pointer move.
    mMgr.MouseMove(251, 200);
    EXPECT_THAT(TakeLog(), ElementsAre("board Enter", "board Move 251,200"));
}

TEST_F(ModalTest, FocusTakenMeanwhileIsKept)
{
    mMgr.AddBaseModal(mDialog, mMgr.mDefaultBelowModalFlagsMod);
    RecordingWidget* field = Make("field", 250, 200, 50, 20);  // above the dialog
    // A widget created during the modal lies above the dialog. Its focus survives the modal's
    // removal, so the earlier focus widget is not restored.
    mMgr.SetFocus(field);
    mMgr.RemoveWidget(mDialog);
    mMgr.RemoveBaseModal(mDialog);
    EXPECT_EQ(mMgr.mFocusWidget, field);
    EXPECT_FALSE(mBoard->mHasFocus);
}

TEST_F(ModalTest, PressHeldBeneathIsReleasedWhenTheModalOpens)
{
    mMgr.MouseDown(50, 50, 1);
    TakeLog();
    // Opening the modal sends the held board a Leave, an Up at its press point and a LostFocus, in
    // that order, and clears mLastDownWidget.
    mMgr.AddBaseModal(mDialog, mMgr.mDefaultBelowModalFlagsMod);
    EXPECT_THAT(TakeLog(), ElementsAre("board Leave", "board Up 50,50 b0 n1", "board LostFocus", "dlg GotFocus"));
    EXPECT_EQ(mMgr.mLastDownWidget, nullptr);
}

TEST_F(ModalTest, ChainWhoseModalWidgetHasGoneUnwindsTogether)
{
    RecordingWidget* second = Make("second", 300, 200, 100, 100);
    mMgr.AddBaseModal(mDialog, mMgr.mDefaultBelowModalFlagsMod);
    mMgr.AddBaseModal(second, mMgr.mDefaultBelowModalFlagsMod);
    mMgr.RemoveWidget(mDialog);  // the first modal goes while the second is open
    // Only the newest modal entry is unwound by RemoveBaseModal, so removing the older one leaves
    // both entries in place.
    mMgr.RemoveBaseModal(mDialog);  // not the newest entry: nothing
    EXPECT_EQ(mMgr.mPreModalInfoList.size(), 2u);
    mMgr.RemoveWidget(second);
    // Removing the newest modal, whose predecessor's widget is already gone, unwinds both entries.
    // Focus falls back to the board from before the first modal.
    mMgr.RemoveBaseModal(second);
    EXPECT_TRUE(mMgr.mPreModalInfoList.empty());
    EXPECT_EQ(mMgr.mBaseModalWidget, nullptr);
    EXPECT_EQ(mMgr.mBelowModalFlagsMod.mRemoveFlags, 0);
    EXPECT_EQ(mMgr.mFocusWidget, mBoard);
}

TEST_F(ModalTest, PassesUseOverFlagsFromTheModalWidgetOn)
{
    RecordingWidget* child = Make("child", 0, 0, 10, 10, mBoard);
    RecordingWidget* top = Make("top", 0, 0, 10, 10);
    RecordingWidget* topChild = Make("topChild", 0, 0, 5, 5, top);
    for (RecordingWidget* w : {mBoard, child, mDialog, top, topChild})
        w->mLogUpdates = true;
    TakeLog();
    // The mod strips WF_Update from widgets below the modal. The dialog, top and top's child still
    // update, while the board and its child do not.
    mMgr.AddBaseModal(mDialog, Kit::FlagsMod(0, Kit::WF_Update | Kit::WF_AllowMouse | Kit::WF_AllowFocus));
    TakeLog();
    mMgr.UpdateFrame();
    EXPECT_THAT(TakeLog(), ElementsAre("dlg Update", "top Update", "topChild Update"));
}

TEST_F(ManagerInputTest, CorruptKeyCodesAndClickCountsRunClean)
{
    RecordingWidget* field = Make("field", 0, 0, 100, 100);
    mMgr.SetFocus(field);
    TakeLog();

    // KeyDown and KeyUp return true for any code and pass it unchanged to the focus widget. None
    // of these codes may be left set in the key table.
    for (int code : {-5, 255, 100000, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(mMgr.KeyDown(code));
        EXPECT_TRUE(mMgr.KeyUp(code));
    }
    for (int key = 0; key < Kit::WidgetManager::kNumKeys; ++key)
        EXPECT_FALSE(mMgr.mKeyDown[key]) << key;
    EXPECT_FALSE(mMgr.IsKeyDown(-5));
    EXPECT_FALSE(mMgr.IsKeyDown(255));
    // 254 is tracked by the table, while 255 and -5 report as not held.
    mMgr.KeyDown(254);
    EXPECT_TRUE(mMgr.IsKeyDown(254));
    mMgr.KeyUp(254);

    // From the log, a count of 0 or 7 reaches the widget as b0 with that count. INT_MIN reaches it
    // as b1 n2147483647, so its magnitude does not overflow.
    for (int count : {0, 7, INT_MIN}) {
        EXPECT_TRUE(mMgr.MouseDown(50, 50, count));
        EXPECT_TRUE(mMgr.MouseUp(50, 50, count));
    }
    EXPECT_THAT(TakeLog(), ElementsAre("field KeyDown -5", "field KeyUp -5", "field KeyDown 255", "field KeyUp 255",
                                       "field KeyDown 100000", "field KeyUp 100000", "field KeyDown -2147483648",
                                       "field KeyUp -2147483648", "field KeyDown 2147483647", "field KeyUp 2147483647",
                                       "field KeyDown 254", "field KeyUp 254", "field Enter", "field Move 50,50",
                                       "field Down 50,50 b0 n0", "field Up 50,50 b0 n0", "field Down 50,50 b0 n7",
                                       "field Up 50,50 b0 n7", "field Down 50,50 b1 n2147483647",
                                       "field Up 50,50 b1 n2147483647"));
    EXPECT_EQ(mMgr.mDownButtons, 0);

    // Pointer positions at the ends of the int range reach nobody and overflow nothing.
    Make("inside", 10, 10, 50, 50, field);
    TakeLog();
    // Each pair is used both ways round so that both the minimum and the maximum reach each axis.
    // The fixture has no fallback, so presses land on nothing. The only line expected is field's
    // Leave when the pointer first leaves it; inside never hears a thing.
    for (auto [v, w] : {std::pair{INT_MIN, INT_MAX}, std::pair{INT_MAX, INT_MIN}}) {
        mMgr.MouseMove(v, w);
        mMgr.MouseDown(v, v, 1);
        mMgr.MouseMove(w, v);
        mMgr.MouseUp(v, w, 1);
    }
    EXPECT_THAT(TakeLog(), ElementsAre("field Leave"));
}

}  // namespace
}  // namespace KitTest
