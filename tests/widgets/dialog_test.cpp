// Dialog: button layout per mode, preferred height, box drawing, dragging kept on screen, the button
// listener path to the dialog listener, and the modal wait.
#include "control_test_util.h"

#include "framework/widgets/button_widget.h"
#include "framework/widgets/dialog.h"

#include <climits>

namespace KitTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps each listener call in order as "Press" or "Depress" with the dialog id and the button id.
// The modal-wait test can then check that both calls arrive, carrying the dialog's own id.
class DialogLog : public Kit::DialogListener {
public:
    EventLog mLog;
    void DialogButtonPress(int dialogId, int buttonId) override
    {
        mLog.push_back("Press " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        mLog.push_back("Depress " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
};

// Rect gives "none" for a null widget, so each table row can compare an absent button as a plain
// string.
class DialogTest : public ControlTest {
protected:
    std::string Rect(Kit::Widget* w) { return w ? Str(w->GetRect()) : "none"; }
};

TEST_F(DialogTest, ButtonsOfEachModeAlongTheBottom)
{
    struct Case {
        int mMode;
        std::string mYes, mYesLabel, mNo, mNoLabel;
    };
    // The dialog is resized to (50,40,400,200). Each button of a pair is 172 wide, sits 24 in from
    // its side and 8 from the other: 24+172+8+172+24 = 400, and 50+24 = 74. The single mode-3
    // button spans 400-48 = 352. Every button sits at y 40+152 = 192, so its bottom edge is 24
    // above the dialog's. Modes 0 and 7 make no buttons.
    const std::vector<Case> cases = {
        {0, "none", "", "none", ""},
        {1, "(74,192,172,24)", "YES", "(254,192,172,24)", "NO"},
        {2, "(74,192,172,24)", "OK", "(254,192,172,24)", "CANCEL"},
        {3, "(74,192,352,24)", "Continue", "none", ""},
        {7, "none", "", "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mMode);
        // The footer "Continue" is given to every mode, but only the mode-3 row expects it back as
        // a button label.
        Kit::Dialog dialog(5, false, "Header", "Lines", "Continue", c.mMode);
        dialog.Resize(50, 40, 400, 200);
        EXPECT_EQ(Rect(dialog.mYesButton.get()), c.mYes);
        EXPECT_EQ(Rect(dialog.mNoButton.get()), c.mNo);
        if (dialog.mYesButton) {
            // Yes is 1000 and No is 1001; WaitForResult later returns these ids. The Yes button's
            // listener is the dialog itself, so a button press passes through the dialog before
            // reaching its dialog listener.
            EXPECT_EQ(dialog.mYesButton->mId, 1000);
            EXPECT_EQ(dialog.mYesButton->mLabel, c.mYesLabel);
            EXPECT_EQ(dialog.mYesButton->mButtonListener, &dialog);
        }
        if (dialog.mNoButton) {
            EXPECT_EQ(dialog.mNoButton->mId, 1001);
            EXPECT_EQ(dialog.mNoButton->mLabel, c.mNoLabel);
        }
    }

    // Side insets and spacing apply to a pair only.
    Kit::Dialog pair(5, false, "", "", "", 1);
    // With these values the pair starts at 24+10 = 34, and each button is (400-2*34-20)/2 = 156
    // wide: 34+156+20 = 210 for No. The bottom inset of 6 lifts y from 152 to 146.
    pair.mButtonSidePadding = 10;
    pair.mButtonHorzSpacing = 20;
    pair.mBackgroundInsetBottom = 6;
    pair.Resize(0, 0, 400, 200);
    EXPECT_EQ(Rect(pair.mYesButton.get()), "(34,146,156,24)");
    EXPECT_EQ(Rect(pair.mNoButton.get()), "(210,146,156,24)");
}

TEST_F(DialogTest, PreferredHeight)
{
    FixedFont font;  // height 12, ascent padding 1, line spacing 14
    Kit::Graphics measure;
    measure.mFont = &font;
    const std::string lines = "The quick brown fox jumps over the lazy dog again and again and again";
    // The wrapped height is measured at width 400-48-4 and line spacing 14, with the same fixed
    // font the dialogs get. The "lines" rows therefore follow the font rather than a hard-coded
    // count.
    const int wrapped = measure.GetWordWrappedHeight(400 - 48 - 4, lines, 14);
    ASSERT_GT(wrapped, 14);  // more than one line

    struct Case {
        const char* mName;
        std::string mHeader, mLines, mFooter;
        int mMode;
        int mHeight;
    };
    // 48 is the height with nothing to show. The mode-3 footer adds only the 32 of the button row,
    // since it is drawn as the button. A mode-1 footer adds a text line of 14, a gap of 8 and that
    // same 32.
    const std::vector<Case> cases = {
        {"lines only", "", lines, "", 0, 48 + wrapped},
        {"header, mode 2", "Title", "", "", 2, 48 + 12 - 1 + 8 + 24 + 8},
        {"header and lines", "Title", lines, "", 0, 48 + 11 + 10 + wrapped},
        {"footer, mode 1", "", "", "Sure?", 1, 48 + 14 + 8 + 32},
        {"footer is the button in mode 3", "", "", "Go", 3, 48 + 32},
        {"nothing", "", "", "", 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Kit::Dialog dialog(1, false, c.mHeader, c.mLines, c.mFooter, c.mMode);
        dialog.SetHeaderFont(&font);
        dialog.SetLinesFont(&font);
        EXPECT_EQ(dialog.GetPreferredHeight(400), c.mHeight);
    }

    // Without fonts given, the default ones are made: 14 and 12 points.
    Kit::Dialog dialog(1, false, "T", "L", "", 0);
    // No font was set, so measuring makes both fonts through the fixture's factory: the header's
    // 14 point first, then the lines' 12.
    dialog.GetPreferredHeight(400);
    EXPECT_THAT(mFontRequests, ElementsAre("Arial Unicode MS 14 cs0", "Arial Unicode MS 12 cs0"));
}

TEST_F(DialogTest, DrawsBoxTextAndFooterUnlessItIsTheButton)
{
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        Kit::Dialog dialog(1, false, "Head", "Body", "Foot", mode);
        dialog.Resize(0, 0, 400, 200);
        RecordingImage screen(800, 600);
        Kit::Graphics g(&screen);
        dialog.Draw(&g);
        ASSERT_GE(screen.mCalls.size(), 4u);
        // For a 400x200 dialog at the origin, the expected calls are a white outline 12 pixels in,
        // a grey fill one pixel inside it, then two half-transparent black strips as a shadow. The
        // strips lie along the right and bottom edges, offset 12 from the box's top and left.
        EXPECT_EQ(screen.mCalls[0], "DrawRect (12,12,375,175) rgba(255,255,255,255) m=0");
        EXPECT_EQ(screen.mCalls[1], "FillRect (13,13,374,174) rgba(80,80,80,255) m=0");
        EXPECT_EQ(screen.mCalls[2], "FillRect (388,24,12,164) rgba(0,0,0,128) m=0");
        EXPECT_EQ(screen.mCalls[3], "FillRect (24,188,376,12) rgba(0,0,0,128) m=0");
        const auto has = [&](const std::string& text) {
            return std::any_of(screen.mCalls.begin(), screen.mCalls.end(),
                               [&](const std::string& call) { return call.find("'" + text + "'") != std::string::npos; });
        };
        EXPECT_TRUE(has("Head"));
        EXPECT_TRUE(has("Body"));
        // In mode 3 the footer text goes to the button, so the dialog itself must not draw it.
        EXPECT_EQ(has("Foot"), mode != 3);
    }
}

TEST_F(DialogTest, ButtonsJoinLeaveAndStayInFrontOfTheDialog)
{
    Kit::Dialog dialog(3, false, "", "", "", 2);
    RecordingWidget* other = Make("other", 0, 0, 10, 10);
    // Adding the dialog also gives both buttons the same manager, with no separate AddWidget for
    // them.
    mMgr.AddWidget(&dialog);
    EXPECT_EQ(dialog.mYesButton->mWidgetManager, &mMgr);
    EXPECT_EQ(dialog.mNoButton->mWidgetManager, &mMgr);
    mMgr.BringToFront(other);
    // Bringing the dialog to the front moves its buttons after it, No then Yes, so they stay drawn
    // over it.
    mMgr.BringToFront(&dialog);
    std::vector<Kit::Widget*> order(mMgr.mWidgets.begin(), mMgr.mWidgets.end());
    EXPECT_THAT(order, ElementsAre(other, &dialog, dialog.mNoButton.get(), dialog.mYesButton.get()));

    // SetColor 3 and 4 are the buttons' label colours.
    dialog.SetColor(3, Kit::Color(1, 2, 3));
    dialog.SetColor(4, Kit::Color(4, 5, 6));
    EXPECT_EQ(dialog.mNoButton->GetColor(0), Kit::Color(1, 2, 3));
    EXPECT_EQ(dialog.mYesButton->GetColor(1), Kit::Color(4, 5, 6));

    // Removal detaches the buttons too; only "other" remains.
    mMgr.RemoveWidget(&dialog);
    EXPECT_EQ(dialog.mYesButton->mWidgetManager, nullptr);
    EXPECT_EQ(mMgr.mWidgets.size(), 1u);

    // A dialog deleted while shown takes its buttons along.
    auto shown = std::make_unique<Kit::Dialog>(4, false, "", "", "", 1);
    mMgr.AddWidget(shown.get());
    // The count of 4 is other, the dialog and its two buttons.
    EXPECT_EQ(mMgr.mWidgets.size(), 4u);
    // Destroying the shown dialog removes it and its buttons from the manager.
    shown.reset();
    EXPECT_THAT(mMgr.mWidgets, ElementsAre(other));
}

TEST_F(DialogTest, DragStopsEightPixelsOffScreenWithTheGrabPointInside)
{
    Kit::Dialog dialog(1, false, "", "", "", 0);
    dialog.Resize(20, 100, 400, 200);
    mMgr.AddWidget(&dialog);
    // The move comes before the press so the manager has the dialog under the pointer when the
    // button goes down.
    mMgr.MouseMove(50, 150);
    mMgr.MouseDown(50, 150, 1);  // grab at (30, 50)
    EXPECT_TRUE(dialog.mDragging);
    // Cursor 2 is set while dragging and 0 after release.
    EXPECT_EQ(mApp.mCursorNum, 2);
    // Following the pointer exactly would put the dialog at x -30. It stops at -8, and the grab
    // offset shrinks from 30 to 8, so the pointer stays on the same dialog pixel.
    mMgr.MouseMove(0, 150);
    EXPECT_EQ(dialog.mX, -8);
    EXPECT_EQ(dialog.mDragMouseX, 8);
    EXPECT_EQ(dialog.mDragMouseY, 50);
    // With the offset already 8, x is 5-8 = -3, with no catch-up distance.
    mMgr.MouseMove(5, 150);  // back to the right: follows at once
    EXPECT_EQ(dialog.mX, -3);
    // At 799 the dialog stops at 408. The offset becomes 799-408 = 391 = 400-9, which keeps the
    // grab point one pixel inside the right edge. Along y, 599-408 = 191 = 200-9.
    mMgr.MouseMove(799, 599);  // right and bottom edges
    EXPECT_EQ(dialog.mX, 800 - 400 + 8);
    EXPECT_EQ(dialog.mY, 600 - 200 + 8);
    EXPECT_EQ(dialog.mDragMouseX, 400 - 9);
    EXPECT_EQ(dialog.mDragMouseY, 200 - 9);
    mMgr.MouseUp(799, 599, 1);
    EXPECT_FALSE(dialog.mDragging);
    EXPECT_EQ(mApp.mCursorNum, 0);

    // The right button drags too; a double click does not.
    mMgr.MouseDown(500, 500, -1);
    EXPECT_TRUE(dialog.mDragging);
    mMgr.MouseUp(500, 500, -1);
    mMgr.MouseDown(500, 500, 2);
    EXPECT_FALSE(dialog.mDragging);
    mMgr.MouseUp(500, 500, 2);
    mMgr.RemoveWidget(&dialog);
}

TEST_F(DialogTest, WaitForResultRunsTheLoopUntilAButtonIsReleased)
{
    // The true argument makes the application the default dialog listener. The test then swaps in
    // a recorder.
    Kit::Dialog dialog(9, true, "", "Quit?", "", 1);
    EXPECT_EQ(dialog.mDialogListener, static_cast<Kit::DialogListener*>(&mApp));
    DialogLog listener;
    dialog.mDialogListener = &listener;
    dialog.Resize(200, 200, 400, 200);
    mMgr.AddWidget(&dialog);
    const Kit::Rect no = dialog.mNoButton->GetRect();
    const int x = no.mX + 5, y = no.mY + 5;
    // Each step of the application loop runs one action on the No button: move, press, release.
    std::vector<std::function<void()>> script = {
        [&] { mMgr.MouseMove(x, y); },
        [&] { mMgr.MouseDown(x, y, 1); },
        [&] { mMgr.MouseUp(x, y, 1); },
    };
    size_t steps = 0;
    // Returning true keeps the loop running; once the script is used up, steps still count.
    Kit::GetWidgetServices().mUpdateAppStep = [&] {
        if (steps < script.size())
            script[steps]();
        ++steps;
        return true;
    };
    std::vector<int> killed;
    Kit::GetWidgetServices().mKillDialog = [&](int id) { killed.push_back(id); };

    // The wait ends on the release after exactly three steps and returns No's id. The dialog is
    // also killed by its id, 9.
    EXPECT_EQ(dialog.WaitForResult(true), 1001);
    EXPECT_EQ(steps, 3u);
    EXPECT_THAT(listener.mLog, ElementsAre("Press 9 1001", "Depress 9 1001"));
    EXPECT_THAT(killed, ElementsAre(9));

    // The dialog leaves the manager before any button was released.
    Kit::Dialog other(10, true, "", "", "", 2);
    mMgr.AddWidget(&other);
    steps = 0;
    // A dialog removed before any release ends the wait with INT_MAX after one step.
    script = {[&] { mMgr.RemoveWidget(&other); }};
    EXPECT_EQ(other.WaitForResult(false), INT_MAX);
    EXPECT_EQ(steps, 1u);

    // A loop that ends stops the wait; without a loop the wait checks once.
    mMgr.AddWidget(&other);
    // An update step that returns false ends the wait. A null step makes the wait check once and
    // return.
    Kit::GetWidgetServices().mUpdateAppStep = [] { return false; };
    EXPECT_EQ(other.WaitForResult(false), INT_MAX);
    Kit::GetWidgetServices().mUpdateAppStep = nullptr;
    EXPECT_EQ(other.WaitForResult(false), INT_MAX);
    // Waits that end without a released button kill nothing, so only dialog 9 is in the list.
    EXPECT_THAT(killed, ElementsAre(9));
    mMgr.RemoveWidget(&other);
    mMgr.RemoveWidget(&dialog);
}

}  // namespace
}  // namespace KitTest
