// The settings dialog: its two forms, the speed slider, Escape, the screen-mode switch and its box, the 3D
// and stereo refusals, the settings that take effect at once, and a mode switch made elsewhere.
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/stereo_output.h"
#include "framework/widgets/checkbox.h"
#include "space/flow/head_tracker.h"
#include "space/flow/player_profile.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/options_dialog.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "tests/game/dialog_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/game/mini_fonts.h"
#include "support/game/game_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game's application without a window: a screen-mode switch is only recorded and takes the new mode.
class CSwitchRecordingApp : public CGameApp {
public:
    using CGameApp::SwitchScreenMode;
    // One recorded switch: the windowed and 3D flags that were asked for. The force flag is
    // dropped, so no test can see it.
    struct SSwitch {
        bool windowed;
        bool is3D;
    };
    // Records the request, then sets the screen's windowed flag and, when a display is installed,
    // its 3D flag. Code that reads the screen or display afterwards sees the new mode as if a real
    // switch had succeeded.
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool /*force*/) override
    {
        mSwitches.push_back({wantWindowed, want3D});
        Screen().mIsWindowed = wantWindowed;
        if (GetDisplay())
            GetDisplay()->Set3D(want3D);
    }
    // Requests in the order they came; tests expect zero or one entry and clear it between cases.
    std::vector<SSwitch> mSwitches;
};

class OptionsDialogTest : public DialogTest::DialogFixtureOf<CSwitchRecordingApp> {
protected:
    // Fonts and both layouts are written before any dialog opens. The string table gives the texts
    // the refusal and mode-changed boxes show. Profile tables are reset with no active player, so
    // the speed slider touches no profile unless a test adds one. Stereo starts with no handle and
    // nothing active or requested, but with gStereoWanted at 1.
    OptionsDialogTest()
    {
        LayoutTest::LoadMiniFonts(mFolder);
        // The message-box layout is needed because refusals and the mode-changed notice open a
        // second dialog.
        for (const char* layout : {"options.xml", "messagebox.xml"})
            mFolder.Write(layout, GameTest::RepositoryData(layout));
        LoadStringsFromText("SCREEN_MODE_CHANGED Screen mode was changed\n"
                            "BRELM_NOT_FOUND Brelm Dralk hardware not found\n"
                            "ONLY_FULLSCREEN Only supported in full-screen mode\n"
                            "NO_3D_ACCELERATION 3D acceleration is not available on this computer.\n");
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        // Starting windowed makes ticking "fullscreen" a change from the current mode.
        mApp.Screen().mIsWindowed = true;
        // A DirectDraw display lets GetDisplay() succeed, so the 3D tester and the Set3D calls
        // have an object to act on.
        mApp.InstallParts({.mDisplay = std::make_unique<Kit::DDInterface>()});
        gStereoHandle = -1;
        gStereoActive = 0;
        gStereoRequested = 0;
        HeadTracker::gStereoWanted = 1;
    }
    // Both dialogs are killed and Update runs before the globals are reset, so no dialog is left
    // for the next test.
    ~OptionsDialogTest() override
    {
        for (int id : {EDI_Options, EDI_MessageBox})
            mApp.KillDialog(id);
        Update();
        PlayerProfile::CreateTables();
        PlayerProfile::LastActive = -1;
        gStereoHandle = -1;
        gStereoRequested = 0;
        HeadTracker::gStereoWanted = 1;
        FreeFonts();
    }

    // Only the in-game form gets the result callback, with the fixture as user data. A main-menu
    // dialog therefore never adds to mEnded.
    COptionsDialog* Open(bool inGame)
    {
        auto* dialog = new COptionsDialog(inGame);
        if (inGame) {
            dialog->mUserData = this;
            dialog->mResultCallback = &OptionsDialogTest::Ended;
        }
        mApp.AddDialog(dialog);
        return dialog;
    }
    // Casts the user data back to the fixture and appends the name the dialog ended with.
    static void Ended(void* self, const std::string& name, CCustomDialog* /*dialog*/)
    {
        static_cast<OptionsDialogTest*>(self)->mEnded.push_back(name);
    }
    // Null when the dialog is absent or of another type; tests compare with nullptr to check that
    // a dialog has closed.
    COptionsDialog* Options() { return dynamic_cast<COptionsDialog*>(mApp.GetDialog(EDI_Options)); }
    CCustomDialog* Box() { return dynamic_cast<CCustomDialog*>(mApp.GetDialog(EDI_MessageBox)); }
    // Null when no control has that name or the control is not a checkbox.
    Kit::Checkbox* BoxNamed(const std::string& name)
    {
        return dynamic_cast<Kit::Checkbox*>(Options()->FindControl(name));
    }
    // Ticks or unticks a box as a click on it does.
    void Toggle(const std::string& name)
    {
        Kit::Checkbox* box = BoxNamed(name);
        ASSERT_NE(box, nullptr) << name;
        // Flips the current state; the true argument makes the dialog react, so the tests then see
        // its sound, refusal or immediate setting.
        box->SetChecked(!box->mChecked, true);
    }
    CSlider* Slider(const std::string& name) { return dynamic_cast<CSlider*>(Options()->FindControl(name)); }
    // A press at the fraction of the slider's width, as the mouse gives it.
    void PressSlider(const std::string& name, double fraction)
    {
        CSlider* slider = Slider(name);
        ASSERT_NE(slider, nullptr) << name;
        // The fraction maps onto pixels 0 to width-1, so 0.0 hits the leftmost pixel and 1.0 the
        // rightmost one still inside. For example, with width 101, 0.35 gives mX+35; y is the
        // vertical middle.
        const int x = slider->mX + static_cast<int>(fraction * (slider->mWidth - 1));
        const int y = slider->mY + slider->mHeight / 2;
        // The move comes first so the press lands under the pointer; the release at the same spot
        // makes it a click, not a drag.
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
    // A text panel's words, joined by single blanks.
    static std::string PanelText(UI::ILayout& layout, const char* id)
    {
        // A missing panel or a non-text widget yields an empty string instead of a crash.
        auto* panel = static_cast<UI::CPanel*>(layout.FindPanel(id));
        auto* widget = panel ? dynamic_cast<UI::CTextWidget*>(panel->GetWidget()) : nullptr;
        return widget ? KitTest::JoinedWords(*widget) : std::string();
    }
    // Counting one name leaves room for other sounds that the same actions may record.
    static int Count(const std::vector<std::string>& names, const std::string& name)
    {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    std::vector<std::string> mEnded;
};

TEST_F(OptionsDialogTest, EachFormShowsItsRowsAndTheMainMenuFormClosesTheGapOfTheInGameRows)
{
    // A goal is set so the goal hint has text to compare with Game::GetGoalText().
    Game::gContext.Goal = Game::EGoal_Stars;
    // Indexed by the bool: 0 holds the main-menu frame, 1 the in-game frame.
    int frameHeight[2] = {};
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame ? "in game" : "main menu");
        COptionsDialog* dialog = Open(inGame);
        UI::ILayout& layout = *dialog->mLayout;
        // There is no null check, so each id asked about must exist in both forms' layout.
        auto visible = [&](const char* id) { return static_cast<UI::CPanel*>(layout.FindPanel(id))->IsVisible(); };
        for (const char* id : {"game_buttons", "game_menu_caption", "goal_hint", "speed_caption", "speed_slider"})
            EXPECT_EQ(visible(id), inGame) << id;
        for (const char* id : {"main_buttons", "main_menu_caption"})
            EXPECT_EQ(visible(id), !inGame) << id;
        // Hidden in-game rows also collapse to zero height, which is how the main-menu form closes
        // their gap.
        EXPECT_EQ(layout.FindPanel("goal_hint")->GetSize().height == 0, !inGame);
        EXPECT_EQ(layout.FindPanel("speed_caption")->GetSize().height == 0, !inGame);
        EXPECT_EQ(dialog->FindControl("speed_slider")->mVisible, inGame);
        EXPECT_EQ(dialog->FindControl("continue_level")->mVisible, inGame);
        EXPECT_EQ(dialog->FindControl("ok")->mVisible, !inGame);
        if (inGame) {
            EXPECT_EQ(PanelText(layout, "goal_hint"), Game::GetGoalText());
        }
        // The row after the in-game ones starts right below the caption in the main-menu form.
        const UI::IPanel* caption = layout.FindPanel(inGame ? "speed_caption" : "main_menu_caption");
        // The volume row starts at the bottom of the last row above it: the speed caption in game,
        // the main-menu caption otherwise.
        EXPECT_EQ(layout.FindPanel("volume_caption")->GetPos().y, caption->GetPos().y + caption->GetSize().height);
        frameHeight[inGame] = layout.FindPanel("frame")->GetSize().height;
        // Escape leaves only the in-game form.
        dialog->KeyDown(27);
        // Escape closes only the in-game form, so the main-menu dialog is still open here.
        EXPECT_EQ(Options() == nullptr, inGame);
        // Killed either way, so the next pass starts with no options dialog.
        mApp.KillDialog(EDI_Options);
        Update();
    }
    // The main-menu frame is shorter by the two in-game rows (44 and 36 pixels) and the second row of in-game
    // buttons (54).
    EXPECT_EQ(frameHeight[1] - frameHeight[0], 134);
    // Only the in-game pass reports, and Escape ends it as "continue_level".
    EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
}

TEST_F(OptionsDialogTest, SpeedSliderStandsAtSpeedPlusOneAndSnapsBackFromItsLeftmostStep)
{
    Game::gContext.Difficulty = 4;
    // With an active user, each slider step is also written into the profile's difficulty.
    PlayerProfile::SetActiveUser(PlayerProfile::AddUser("Ann"));
    PlayerProfile::GetActiveUser().User->Difficulty = 4;
    Open(true);
    EXPECT_EQ(Slider("speed_slider")->mSteps, 11);
    // Speed 4 stands at step 5 of 11, since the step is speed plus one.
    EXPECT_EQ(Slider("speed_slider")->GetStep(), 5);
    // Clears earlier sounds so the count below sees only the slider press.
    TakeSounds();

    PressSlider("speed_slider", 0.0);
    // A press on the leftmost step 0 snaps back to step 1, which is speed 0; step 0 never holds.
    EXPECT_EQ(Slider("speed_slider")->GetStep(), 1);
    EXPECT_EQ(Options()->mSpeed, 0);
    EXPECT_EQ(PlayerProfile::GetActiveUser().User->Difficulty, 0);
    EXPECT_EQ(Count(TakeSounds(), "slider_moving"), 1);
    // Escape keeps the game at its speed; the player's choice is already stored.
    Options()->KeyDown(27);
    EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
    EXPECT_EQ(Game::gContext.Difficulty, 4);
    // Removes the ended dialog before the second one opens.
    Update();

    // A button gives the game the speed chosen: the rightmost step is speed 9.
    Open(true);
    PressSlider("speed_slider", 1.0);
    // The rightmost step, 10, minus one gives speed 9.
    EXPECT_EQ(Options()->mSpeed, 9);
    // A button copies the dialog's speed into the game context.
    Options()->OnButton("restart_level", true);
    EXPECT_EQ(Game::gContext.Difficulty, 9);
    EXPECT_EQ(mEnded.back(), "restart_level");
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(OptionsDialogTest, SpeedSliderWithoutAnActivePlayerChangesOnlyTheDialogsSpeed)
{
    Game::gContext.Difficulty = 7;
    // No user was added, so there is no active player.
    Open(true);
    PressSlider("speed_slider", 0.35);
    const int speed = Options()->mSpeed;
    // The dialog's speed follows the step-minus-one rule without any profile.
    EXPECT_EQ(speed, Slider("speed_slider")->GetStep() - 1);
    // A press at 0.35 lands away from the step for speed 7, so a change is visible.
    EXPECT_NE(speed, 7);
    EXPECT_TRUE(mReports.Messages().empty());
    // Continuing also applies the chosen speed to the game.
    Options()->OnButton("continue_level", true);
    EXPECT_EQ(Game::gContext.Difficulty, speed);
}

TEST_F(OptionsDialogTest, FullScreenTakesEffectWithAButtonAndTheDialogEndsWhenTheScreenModeBoxCloses)
{
    Open(true);
    TakeSounds();
    Toggle("fullscreen");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"checkbox_changing"});
    // Ticking alone does not switch; the switch waits for a button.
    EXPECT_TRUE(mApp.mSwitches.empty());
    // The button switches to full screen with 3D off, then shows the mode-changed box while the
    // options dialog waits.
    Options()->OnButton("restart_level", true);
    ASSERT_EQ(mApp.mSwitches.size(), 1u);
    EXPECT_FALSE(mApp.mSwitches[0].windowed);
    EXPECT_FALSE(mApp.mSwitches[0].is3D);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(PanelText(*Box()->mLayout, "message"), "Screen mode was changed");
    EXPECT_NE(Options(), nullptr);
    EXPECT_TRUE(mEnded.empty());
    // Update leaves the box ticked without playing a sound, now that the screen really is full
    // screen.
    Update();
    EXPECT_TRUE(BoxNamed("fullscreen")->mChecked);
    EXPECT_TRUE(TakeSounds().empty());

    // Whatever button closes the box, the options end with the button that switched the mode.
    Box()->OnButton("ok", true);
    EXPECT_EQ(mEnded, std::vector<std::string>{"restart_level"});
    EXPECT_EQ(Options(), nullptr);
    // Closing the box makes no second switch.
    EXPECT_EQ(mApp.mSwitches.size(), 1u);
}

TEST_F(OptionsDialogTest, TickingAndUntickingBeforeAButtonEndsAtOnce)
{
    Open(true);
    TakeSounds();
    Toggle("fullscreen");
    // The second tick restores the current mode, so the button ends at once with no switch and no
    // box; each toggle still plays its sound.
    Toggle("fullscreen");
    Options()->OnButton("continue_level", true);
    EXPECT_EQ(mEnded, std::vector<std::string>{"continue_level"});
    EXPECT_TRUE(mApp.mSwitches.empty());
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Count(TakeSounds(), "checkbox_changing"), 2);
}

TEST_F(OptionsDialogTest, ThreeDAccelerationNeedsAPassedTest)
{
    // A null reason installs no tester; the one other refused case sets mTestRan with a non-empty
    // reason; only a test that ran with an empty reason accepts.
    struct Case {
        const char* name;
        bool ran;
        const char* reason;  // null: no test object
        bool accepted;
    } cases[] = {
        {"no test", false, nullptr, false},
        {"failed test", true, "Too little video memory", false},
        {"passed test", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the tester so an earlier case cannot carry over.
        mApp.GetDisplay()->Set3DTester(nullptr);
        if (c.reason) {
            mApp.GetDisplay()->Set3DTester(std::make_unique<Kit::D3DTester>());
            mApp.GetDisplay()->Get3DTester()->mTestRan = c.ran;
            mApp.GetDisplay()->Get3DTester()->mFailureReason = c.reason;
        }
        Open(true);
        TakeSounds();
        Toggle("3d_accel");
        // A refused tick stays unticked, plays no sound and opens the box.
        EXPECT_EQ(BoxNamed("3d_accel")->mChecked, c.accepted);
        EXPECT_EQ(Box() != nullptr, !c.accepted);
        // A refusal shows the box's own text.
        if (!c.accepted) {
            EXPECT_EQ(PanelText(*Box()->mLayout, "message"), "3D acceleration is not available on this computer.");
        }
        EXPECT_EQ(Count(TakeSounds(), "checkbox_changing"), c.accepted ? 1 : 0);
        Options()->OnButton("continue_level", true);
        // An accepted 3D tick counts as a mode change, so the button makes one switch.
        EXPECT_EQ(mApp.mSwitches.size(), c.accepted ? 1u : 0u);
        mApp.KillDialog(EDI_MessageBox);
        mApp.KillDialog(EDI_Options);
        Update();
        mApp.mSwitches.clear();
        // The recording app turned 3D on for the accepted case; turning it off restores the
        // display for the next case.
        mApp.GetDisplay()->Set3D(false);
    }
}

TEST_F(OptionsDialogTest, StereoOutputNeedsTheDeviceAndFullScreen)
{
    struct Case {
        const char* name;
        int handle;
        bool windowed;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"no driver", -1, false, "Brelm Dralk hardware not found"},
        {"windowed", 5, true, "Only supported in full-screen mode"},
        {"full screen with a device", 5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gStereoHandle = c.handle;
        mApp.Screen().mIsWindowed = c.windowed;
        // Both flags start at 0, so a 1 afterwards proves the tick set them.
        HeadTracker::gStereoWanted = 0;
        gStereoRequested = 0;
        Open(true);
        Toggle("dralk");
        EXPECT_EQ(BoxNamed("dralk")->mChecked, c.refusal == nullptr);
        EXPECT_EQ(HeadTracker::gStereoWanted, c.refusal ? 0 : 1);
        // An accepted tick sets both the wanted flag and the request at once, with no button.
        EXPECT_EQ(gStereoRequested, c.refusal ? 0 : 1);
        if (c.refusal) {
            ASSERT_NE(Box(), nullptr);
            EXPECT_EQ(PanelText(*Box()->mLayout, "message"), c.refusal);
        } else {
            // Unticked, the choice and the request go off together.
            Toggle("dralk");
            EXPECT_EQ(HeadTracker::gStereoWanted, 0);
            EXPECT_EQ(gStereoRequested, 0);
        }
        mApp.KillDialog(EDI_MessageBox);
        mApp.KillDialog(EDI_Options);
        Update();
    }
}

TEST_F(OptionsDialogTest, VolumesCursorAndMouseLookTakeEffectAtOnce)
{
    // Custom cursors start off and mouse look on, so each tick flips a known state.
    mApp.Screen().mCustomCursorsEnabled = false;
    Game::gContext.MouseLook = true;
    Open(false);
    EXPECT_TRUE(BoxNamed("mouse_look")->mChecked);
    TakeSounds();
    Toggle("custom_cursor");
    Toggle("mouse_look");
    EXPECT_TRUE(mApp.Screen().mCustomCursorsEnabled);
    EXPECT_FALSE(Game::gContext.MouseLook);
    PressSlider("volume_slider", 0.5);
    // The music volume follows the press fraction, here 0.5 within 0.01.
    EXPECT_NEAR(mApp.GetMusicVolume(), 0.5, 0.01);
    PressSlider("sfx_slider", 0.25);
    EXPECT_NEAR(mApp.GetSfxVolume(), 0.25, 0.01);
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(Count(sounds, "checkbox_changing"), 2);
    // The press on the effects slider restarts its sound at the new volume.
    EXPECT_GE(Count(sounds, "slider_moving"), 1);
    // "ok" closes the main-menu form.
    Options()->OnButton("ok", true);
    EXPECT_EQ(Options(), nullptr);
    EXPECT_TRUE(mEnded.empty());  // the main-menu form reports to no one
}

TEST_F(OptionsDialogTest, AScreenModeChangedElsewhereTicksTheBoxWithoutASound)
{
    Open(false);
    TakeSounds();
    // A switch made outside the dialog; Update alone must bring the box in line.
    mApp.Screen().mIsWindowed = false;
    Update();
    EXPECT_TRUE(BoxNamed("fullscreen")->mChecked);
    EXPECT_TRUE(TakeSounds().empty());
    mApp.Screen().mIsWindowed = true;
    Update();
    // Back to windowed, the box unticks the same way.
    EXPECT_FALSE(BoxNamed("fullscreen")->mChecked);
}

}  // namespace
