// The level script's message window: its texts, its row of buttons below the text, the index a release
// reports, and dragging.
#include "space/ui/game_button.h"
#include "space/ui/simple_dialog.h"
#include "tests/game/dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for the level script's window: Open builds and registers a window, and mReported
// records, in order, every index that the window's result callback reports.
class ScriptWindow : public DialogTest::DialogFixture {
protected:
    // A window as the level script opens it, with the labels given.
    CSimpleDialog* Open(const std::vector<std::string>& labels)
    {
        // Header and text are left empty here; each button gets its position in the label list as
        // its index, so the first label reports 0.
        auto* window = new CSimpleDialog("", "");
        for (size_t i = 0; i < labels.size(); ++i)
            window->AddButton(labels[i], static_cast<int>(i));
        window->mUserData = &mReported;
        // The window passes mUserData back as the callback's first argument, so the captureless
        // lambda casts it to the fixture's vector and appends the index.
        window->mResultCallback = [](void* user, int index, CSimpleDialog*) {
            static_cast<std::vector<int>*>(user)->push_back(index);
        };
        // The button rows checked below depend on this script geometry: the buttons split the text
        // area along the bottom.
        window->Resize(CSimpleDialog::kScriptX, CSimpleDialog::kScriptY, CSimpleDialog::kScriptWidth,
                       CSimpleDialog::kScriptHeight);
        mApp.AddDialog(window);
        return window;
    }
    std::vector<int> mReported;
};

TEST_F(ScriptWindow, ShowsTheHeaderAndTextItIsGiven)
{
    CSimpleDialog window("Header", "Some text");
    // The id 11 is what the app lookup uses later to find the same window; the window is modal.
    EXPECT_EQ(window.mId, 11);
    EXPECT_TRUE(window.mIsModal);
    EXPECT_EQ(window.mDialogHeader, "Header");
    EXPECT_EQ(window.mDialogLines, "Some text");
    EXPECT_EQ(window.GetColor(Kit::Dialog::COLOR_LINES), Kit::Color(255, 255, 255, 255));
    EXPECT_EQ(window.mSpaceAfterHeader, 18);
    // The four insets are packed into a Rect only to compare them at once: left 40, top 8, right
    // 40, bottom 32.
    EXPECT_EQ(Kit::Rect(window.mContentInsetLeft, window.mContentInsetTop, window.mContentInsetRight,
                        window.mContentInsetBottom),
              Kit::Rect(40, 8, 40, 32));
}

// One button is 212 wide and two split it into 106 each; with three, 212 / 3 rounds down to 70, so
// that row is 210 wide. Each button starts where the previous one ends, e.g. 283 + 70 = 353 and
// 353 + 70 = 423, all at y 440.
TEST_F(ScriptWindow, ButtonsShareTheTextAreaLessMarginsAlongTheBottom)
{
    struct Case {
        std::vector<std::string> labels;
        int width;
        std::vector<int> xs;
    } cases[] = {
        {{"Ok"}, 212, {283}},
        {{"Yes", "No"}, 106, {283, 389}},
        {{"One", "Two", "Three"}, 70, {283, 353, 423}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.size());
        CSimpleDialog* window = Open(c.labels);
        ASSERT_EQ(window->mButtons.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            CButton* button = window->mButtons[i].get();
            EXPECT_EQ(button->mParent, &Manager());  // top-level, not the window's child
            EXPECT_EQ(button->GetRect(), Kit::Rect(c.xs[i], 440, c.width, window->mButtonHeight));
            EXPECT_EQ(button->mLabel, c.labels[i]);
        }
        // Killing the window takes its buttons off the manager, so the first button's parent is
        // then null.
        mApp.KillDialog(window);
        EXPECT_EQ(window->mButtons.front()->mParent, nullptr);
        Update();
    }
    // Without buttons the framework's button height stays.
    CSimpleDialog* bare = Open({});
    // An empty label list still makes a usable window, and its button height stays at the default
    // of 24.
    EXPECT_EQ(bare->mButtonHeight, 24);
}

// A click on the second button reports 1 and an OK press reports 0, yet the window stays
// registered under id 11 and nothing is deleted after an update.
TEST_F(ScriptWindow, AReleaseReportsTheIndexAndTheWindowStays)
{
    CSimpleDialog* window = Open({"One", "Two", "Three"});
    CButton* second = window->mButtons[1].get();
    // The offset (10, 5) puts the click inside the second button's rectangle.
    Click(second->mX + 10, second->mY + 5);
    window->ButtonDepress(Kit::Dialog::ID_OK);
    EXPECT_EQ(mReported, (std::vector<int>{1, 0}));
    EXPECT_EQ(mApp.GetDialog(11), window);
    Update();
    EXPECT_TRUE(mPort->mDeleted.empty());
}

// A press on the window at (300, 200) and a move to (320, 230) shift it by (20, 30), so it ends at
// (217, 170) from its script position (197, 140).
TEST_F(ScriptWindow, ASinglePressDragsTheWindow)
{
    CSimpleDialog* window = Open({"Ok"});
    Manager().MouseMove(300, 200);
    Manager().MouseDown(300, 200, 1);
    EXPECT_TRUE(window->mDragging);
    Manager().MouseMove(320, 230);
    EXPECT_EQ(window->mX, 217);
    EXPECT_EQ(window->mY, 170);
    Manager().MouseUp(320, 230, 1);
}

}  // namespace
