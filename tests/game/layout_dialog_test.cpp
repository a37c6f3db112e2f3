// Layout dialogs: the controls a layout names, their properties, placing and centring on joining the
// application, input through the widget manager, the joystick's fire button, and ending by name.
#include "space/ui/dialog_descriptions.h"
#include "space/ui/custom_widget.h"
#include "space/ui/game_button.h"
#include "space/ui/help_dialog.h"
#include "tests/game/dialog_fixture.h"

#include "framework/widgets/checkbox.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the by-name operations are told, and every resize.
class CRecordingDialog : public CCustomDialog {
public:
    using CCustomDialog::CCustomDialog;
    using CCustomDialog::Resize;
    // Creations and button reports, in the order the dialog saw them.
    std::vector<std::string> mEvents;
    // Each resize as "x,y,width,height", recorded before the base class applies it.
    std::vector<std::string> mResizes;

    // The factory calls this once for each control it makes; the test expects the logged id to be
    // mNextControlId at that moment and the size to still be 0x0.
    void OnControlCreated(const std::string& name, Kit::Widget* control) override
    {
        // CButton is tested first, so a button is never taken for one of the later kinds.
        const char* kind = dynamic_cast<CButton*>(control)           ? "button"
                           : dynamic_cast<CSlider*>(control)         ? "slider"
                           : dynamic_cast<Kit::Checkbox*>(control)   ? "checkbox"
                           : dynamic_cast<Kit::ListWidget*>(control) ? "listbox"
                           : dynamic_cast<Kit::EditWidget*>(control) ? "editbox"
                                                                     : "?";
        mEvents.push_back("created " + std::to_string(mNextControlId) + " " + kind + " '" + name + "' " +
                          std::to_string(control->mWidth) + "x" + std::to_string(control->mHeight));
    }
    void OnButton(const std::string& name, bool endModal) override
    {
        mEvents.push_back("button " + name + (endModal ? " end" : ""));
        // Forwarding keeps the base behaviour: ending the dialog and calling the result callback.
        CCustomDialog::OnButton(name, endModal);
    }
    void Resize(int x, int y, int width, int height) override
    {
        mResizes.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
                           std::to_string(height));
        // Forwarding keeps the dialog's real position and size in step with what was recorded.
        CCustomDialog::Resize(x, y, width, height);
    }
};

// The name the result callback was told, and what it could still read of the dialog.
struct SResult {
    std::vector<std::string> mNames;
    // A plain function plus userData, because the dialog stores a function pointer and not a
    // closure.
    static void Callback(void* userData, const std::string& name, CCustomDialog* dialog)
    {
        auto* self = static_cast<SResult*>(userData);
        // Reading the dialog after its removal: ASan tells if it is gone.
        self->mNames.push_back(name + " from " + std::to_string(dialog->mId) +
                               (dialog->GetButton(name) ? " with its button" : ""));
    }
};

// One control of each kind the factory knows, plus a "widget" it cannot make. "TRUE" is upper
// case, both "go" and "volume" ask for the joystick, and the label is a localisation key with a
// fallback text.
const char* const kFixture =
    "<panel width='400' height='300'>"
    "<button id='go' p7='$:7 10;10' width='100' height='30' label='$$GO$$Go' endmodal='TRUE' joystick='true'/>"
    "<slider id='volume' p7='$:7 10;50' width='200' height='20' label='ignored' joystick='true'/>"
    "<checkbox id='tick' p7='$:7 10;80' width='20' height='20' image_button='ignored'/>"
    "<listbox id='names' p7='$:7 10;110' width='100' height='60'/>"
    "<editbox id='typed' p7='$:7 10;180' width='100' height='20' size='7;8'/>"
    "<widget id='odd' p7='$:7 10;210' width='10' height='10'/>"
    "</panel>";

class LayoutDialog : public DialogTest::DialogFixture {
protected:
    // A dialog of the layout text, loaded (not yet added).
    CRecordingDialog* Load(const std::string& xml, int id = 5, bool centred = true)
    {
        // Written into the test's data folder, where LoadLayout looks for the file.
        mFolder.Write("dialog.xml", xml);
        // Id 5 unless a case gives another; the tests look the dialog up by this id.
        auto* dialog = new CRecordingDialog(id);
        dialog->mCentered = centred;
        dialog->LoadLayout("dialog.xml");
        if (xml == kFixture) {
            // A second control named "go": a layout refuses a repeated panel id, a subclass may not.
            const int id = dialog->CreateControl("button", "go");
            dialog->SetControlProperty(id, "endmodal", "true");
            dialog->SetControlRect(id, {200, 10}, {100, 30});
        }
        // Set after loading, so failures during loading cannot reach the callback.
        dialog->mUserData = &mResult;
        dialog->mResultCallback = &SResult::Callback;
        return dialog;
    }
    CRecordingDialog* Add(CRecordingDialog* dialog)
    {
        mApp.AddDialog(dialog);
        return dialog;
    }
    // The screen rectangle of the panel of that id in the dialog.
    Kit::Rect PanelOnScreen(CCustomDialog* dialog, const std::string& id)
    {
        // The panel's position is relative to the dialog, so the dialog's own origin is added to
        // get screen coordinates.
        UI::IPanel* panel = dialog->mLayout->FindPanel(id);
        const UI::SPoint p = panel->GetPos();
        const UI::SSize s = panel->GetSize();
        return Kit::Rect(dialog->mX + p.x, dialog->mY + p.y, s.width, s.height);
    }

    SResult mResult;
};

TEST_F(LayoutDialog, TheFactoryMakesTheNamedControlsWithTheirProperties)
{
    // The string table maps GO to "Start", so the button's label comes from the table and not from
    // the fallback text "Go".
    LoadStringsFromText("GO Start\n");
    testing::internal::CaptureStdout();
    CRecordingDialog* dialog = Load(kFixture);
    const std::string log = testing::internal::GetCapturedStdout();

    // Ids in creation order; each seen before its attributes and position.
    EXPECT_EQ(dialog->mEvents, (std::vector<std::string>{"created 1 button 'go' 0x0", "created 2 slider 'volume' 0x0",
                                                         "created 3 checkbox 'tick' 0x0",
                                                         "created 4 listbox 'names' 0x0",
                                                         "created 5 editbox 'typed' 0x0",
                                                         "created 6 button 'go' 0x0"}));
    EXPECT_EQ(dialog->mNextControlId, 7);
    // Counts every occurrence, so a second warning for the same layout would fail the test.
    size_t warnings = 0;
    for (size_t at = log.find("Cannot create control"); at != std::string::npos;
         at = log.find("Cannot create control", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_NE(log.find("Cannot create control 'widget'"), std::string::npos);

    // mControls is keyed by the factory's id; the pair's first member owns the control.
    auto* first = dynamic_cast<CButton*>(dialog->mControls.at(1).first.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mLabel, "Start");
    EXPECT_FALSE(first->mEndModal);  // "TRUE" is not "true"
    auto* second = dynamic_cast<CButton*>(dialog->mControls.at(6).first.get());
    EXPECT_TRUE(second->mEndModal);
    // With two controls named "go", lookup by name finds the one made last, id 6.
    EXPECT_EQ(dialog->GetButton("go"), second);
    // GetButton finds only buttons, so the slider's name gives null.
    EXPECT_EQ(dialog->GetButton("volume"), nullptr);
    EXPECT_EQ(dialog->GetButton("nothing"), nullptr);
    EXPECT_EQ(dialog->mJoystickButton, "volume");  // the later "joystick" wins
    // The checkbox's image_button attribute leaves finger handling off.
    EXPECT_FALSE(dynamic_cast<Kit::Checkbox*>(dialog->mControls.at(3).first.get())->mDoFinger);
    EXPECT_FALSE(dynamic_cast<Kit::ListWidget*>(dialog->mControls.at(4).first.get())->mHandCursorOverLines);
    EXPECT_TRUE(mReports.Messages().empty());

    // An id the factory never handed out is ignored.
    dialog->SetControlVisible(99, false);
    // Neither an id above the last one handed out nor a negative id is reported.
    dialog->SetControlVisible(-1, false);
    EXPECT_TRUE(mReports.Messages().empty());
    delete dialog;
}

TEST_F(LayoutDialog, BrokenLayoutsAndPropertiesAreReported)
{
    // A size with a part that is not a number ("10;x") makes one report, whose text is the failed
    // check.
    delete Load("<panel width='40' height='30'><button id='b' p7='$:7' width='10' height='10' size='10;x'/></panel>");
    EXPECT_EQ(mReports.Messages(), std::vector<std::string>{"false && \"ivalid size\""});

}

TEST_F(LayoutDialog, AnUnreadableOrMalformedLayoutIsNamedInABoxAndItsDialogClosesAtItsFirstUpdate)
{
    // The button element is never closed, so the parser fails on the closing panel tag, row 3.
    mFolder.Write("broken.xml", "<panel width='40' height='30'>\n  <button id='b'>\n</panel>\n");
    const struct {
        const char* file;
        const char* expected;  // the start of the box's text
    } cases[] = {
        {"missing.xml", "The layout missing.xml cannot be loaded:\nmissing.xml not found in "},
        {"broken.xml", "The layout broken.xml cannot be loaded:\nbroken.xml, row 3, column "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> boxes;
        // Answers every box at once with OK, so the test never waits on one, and keeps its text.
        Platform::ScopedMessageBoxAnswerer answerer([&boxes](const Platform::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return Platform::IDOK;
        });
        auto* dialog = new CRecordingDialog(5);
        dialog->LoadLayout(c.file);
        dialog->mUserData = &mResult;
        dialog->mResultCallback = &SResult::Callback;
        ASSERT_EQ(boxes.size(), 1u);
        // An rfind at position 0 checks that the text starts with the expected words; the rest
        // names folders and columns.
        EXPECT_EQ(boxes[0].rfind(c.expected, 0), 0u) << boxes[0];
        // A message for the player, not a failed check.
        EXPECT_TRUE(mReports.Messages().empty()) << mReports.Messages().front();
        EXPECT_TRUE(dialog->mLayoutFailed);
        // It joins the application without controls or size, and leaves it at once, closed without a button.
        Add(dialog);
        EXPECT_EQ(dialog->mWidth, 0);
        mResult.mNames.clear();
        Update();
        // The callback gets an empty button name, shown as " from 5".
        EXPECT_EQ(mResult.mNames, std::vector<std::string>{" from 5"});
        // The dialog has already left the application after one update.
        EXPECT_EQ(mApp.GetDialog(5), nullptr);
    }
}

TEST_F(LayoutDialog, JoiningTheApplicationSizesCentresAndPlacesTheControls)
{
    // Worked numbers for an 800x600 screen: centring 400x300 gives ((800 - 400) / 2, (600 - 300) /
    // 2) = (200, 150); without centring the application's own placement, (200, 120), stays.
    struct Case {
        const char* name;
        int width, height;
        bool centred;
        Kit::Rect expected;
    } cases[] = {
        {"centred full screen", 800, 600, true, {0, 0, 800, 600}},
        {"centred", 400, 300, true, {200, 150, 400, 300}},
        {"placed by the application", 400, 300, false, {200, 120, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDialog* dialog = Add(Load("<panel width='" + std::to_string(c.width) + "' height='" +
                                                std::to_string(c.height) +
                                                "'><button id='ok' p3='$:3 -10;-10' width='90' height='30'/>"
                                                "<slider id='s' p7='$:7 5;5' width='120' height='12'/></panel>",
                                            5, c.centred));
        EXPECT_EQ(dialog->GetRect(), c.expected);
        for (const char* name : {"ok", "s"}) {
            Kit::Widget* control = dialog->FindControl(name);
            // Joining the application makes the dialog the parent of each control.
            EXPECT_EQ(control->mParent, dialog);
            EXPECT_EQ(Kit::Rect(dialog->mX + control->mX, dialog->mY + control->mY, control->mWidth,
                                control->mHeight),
                      PanelOnScreen(dialog, name));
        }
        // The application's first placement of a dialog without a width, then the layout's.
        ASSERT_EQ(dialog->mResizes.size(), 2u);
        // Only the first 12 characters are checked, so this resize's height is not part of the
        // test.
        EXPECT_EQ(dialog->mResizes[0].substr(0, 12), "200,120,400,");
        EXPECT_EQ(dialog->mResizes[1], std::to_string(c.expected.mX) + "," + std::to_string(c.expected.mY) + "," +
                                           std::to_string(c.expected.mWidth) + "," +
                                           std::to_string(c.expected.mHeight));
        // Leaving takes the controls off the dialog.
        EXPECT_TRUE(mApp.KillDialog(dialog));
        EXPECT_EQ(dialog->FindControl("ok")->mParent, nullptr);
        // The update runs the delayed removal before the next case adds a new dialog with the same
        // id.
        Update();
    }
}

TEST_F(LayoutDialog, PressesReportNothingAndOnlyAReleaseOverAButtonReportsIt)
{
    // The centred fixture dialog sits at (200, 150); button 1 is the first "go", whose end-modal
    // flag was "TRUE" and so is off.
    CRecordingDialog* dialog = Add(Load(kFixture));
    Kit::Widget* go = dialog->mControls.at(1).first.get();
    const int x = dialog->mX + go->mX + 20, y = dialog->mY + go->mY + 10;
    Manager().MouseMove(x, y);
    // Moving onto the button plays only the hover sound.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"button_over"});

    // Left and right presses: a click sound each, no report; their releases over the button report it
    // (without ending the dialog: its flag is "TRUE").
    for (int clicks : {1, -1}) {
        dialog->mEvents.clear();
        // A negative count is the right button.
        Manager().MouseDown(x, y, clicks);
        EXPECT_TRUE(dialog->mEvents.empty());
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"click"});
        Manager().MouseUp(x, y, clicks);
        EXPECT_EQ(dialog->mEvents, std::vector<std::string>{"button go"});
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"button_up"});
    }
    dialog->mEvents.clear();

    // A release away from the button only sounds.
    Manager().MouseDown(x, y, 1);
    // Moving away first means the release lands 200 pixels below the button.
    Manager().MouseMove(x, y + 200);
    Manager().MouseUp(x, y + 200, 1);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"click", "button_up"}));
    EXPECT_TRUE(dialog->mEvents.empty());
    // No button report, so the dialog stays open.
    EXPECT_EQ(mApp.GetDialog(5), dialog);
}

TEST_F(LayoutDialog, ReleasingAnEndModalButtonEndsTheDialogWhichLivesThroughTheCallback)
{
    CRecordingDialog* dialog = Add(Load(kFixture));
    Kit::Widget* second = dialog->mControls.at(6).first.get();
    // The second "go" (id 6) ends the dialog.
    Click(dialog->mX + second->mX + 5, dialog->mY + second->mY + 5);
    EXPECT_EQ(dialog->mEvents.back(), "button go end");
    // "with its button" shows the callback could still look up the button, so the dialog was still
    // alive when the callback ran.
    EXPECT_EQ(mResult.mNames, std::vector<std::string>{"go from 5 with its button"});
    EXPECT_EQ(mApp.GetDialog(5), nullptr);
    // The dialog has left the application but is not deleted until the next update.
    EXPECT_TRUE(mPort->mDeleted.empty());
    Update();
    EXPECT_EQ(mPort->mDeleted, std::vector<Kit::Widget*>{dialog});
}

TEST_F(LayoutDialog, AButtonMadeUnderThePointerShowsItsHoverAtOnce)
{
    // With the dialog centred at (200, 150), the first button covers x 210 to 310 and y 160 to
    // 190, so (250, 170) is already on it before the dialog exists.
    Manager().MouseMove(250, 170);
    CRecordingDialog* dialog = Add(Load(kFixture));
    auto* go = dynamic_cast<CButton*>(dialog->mControls.at(1).first.get());
    ASSERT_TRUE(go->mIsOver);
    // A button made under the pointer starts at full hover and does not fade in.
    EXPECT_EQ(go->mOverAlpha, 1.0);

    // After its first update a button fades its hover in, a tenth per update.
    auto* other = dynamic_cast<CButton*>(dialog->mControls.at(6).first.get());
    // This first update lets the button count as updated; only then does the fade apply.
    Update();
    Manager().MouseMove(other->mX + dialog->mX + 5, other->mY + dialog->mY + 5);
    EXPECT_EQ(other->mOverAlpha, 0.0);
    Update();
    // One update after hovering, the fade reaches 0.1.
    EXPECT_FLOAT_EQ(static_cast<float>(other->mOverAlpha), 0.1f);
}

TEST_F(LayoutDialog, TheFireButtonPressesTheJoystickControl)
{
    const std::string xml = "<panel width='400' height='300'>"
                            "<button id='resume' p7='$:7 10;10' width='100' height='30' joystick='true'/></panel>";
    struct Case {
        const char* name;
        bool joystick;
        bool hidden;
        bool ends;
    } cases[] = {
        {"joystick", true, false, true},
        {"hidden control", true, true, false},
        {"no joystick found", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mResult.mNames.clear();
        // The game's joystick flag controls whether the fire button works at all, even though the
        // button itself is not touched here.
        Game::gContext.Joystick = c.joystick;
        CRecordingDialog* dialog = Add(Load(xml));
        Kit::ButtonWidget* resume = dialog->GetButton("resume");
        if (c.hidden)
            dialog->SetControlVisible(1, false);

        // While the fire button reads as pressed, the update holds the joystick control down
        // instead of ending the dialog.
        Joystick::gButton0 = Joystick::EBS_Pressed;
        Update();
        EXPECT_EQ(resume->mForcedDown, c.ends);
        EXPECT_TRUE(mResult.mNames.empty());
        Joystick::gButton0 = Joystick::EBS_Released;
        // The released state ends the dialog on this frame; the next Update() below deletes it.
        Manager().UpdateFrame();  // the ended dialog is deleted after the update, by Update() below
        EXPECT_FALSE(resume->mForcedDown);
        // Ended with the end-modal flag, though the button has none of its own.
        EXPECT_EQ(mResult.mNames, c.ends ? std::vector<std::string>{"resume from 5 with its button"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(mApp.GetDialog(5) == nullptr, c.ends);
        // Resets the button and removes any dialog that did not end, so the next case starts with
        // no dialog 5.
        Joystick::gButton0 = Joystick::EBS_Up;
        mApp.KillDialog(5);
        Update();
    }
}

TEST_F(LayoutDialog, KeysAndPressesOnTheDialogItselfDoNothing)
{
    CRecordingDialog* dialog = Add(Load(kFixture));
    Kit::Widget* focus = Manager().mFocusWidget;
    // The key codes for tab, escape and return; none of them moves focus or closes the dialog.
    for (int key : {9, 27, 13})
        Manager().KeyDown(key);
    EXPECT_EQ(Manager().mFocusWidget, focus);
    EXPECT_EQ(mApp.GetDialog(5), dialog);

    // No drag from the dialog's background.
    const int x = dialog->mX + 300, y = dialog->mY + 250;
    Manager().MouseMove(x, y);
    Manager().MouseDown(x, y, 1);
    Manager().MouseMove(x + 30, y + 30);
    Manager().MouseUp(x + 30, y + 30, 1);
    // Still at its centred place: the background does not drag the dialog.
    EXPECT_EQ(dialog->GetRect(), Kit::Rect(200, 150, 400, 300));
    // The six events are the control creations from loading.
    EXPECT_EQ(dialog->mEvents.size(), 6u);  // only the creations
}

TEST_F(LayoutDialog, AMessageBoxReplacesAnOpenOneWithoutItsCallback)
{
    mFolder.Write("box.xml", "<panel width='300' height='100'><text id='message' p7='$:7' width='300' height='60'/>"
                             "<button id='ok' p3='$:3' width='80' height='30' endmodal='true'/></panel>");
    LoadStringsFromText("QUIT_COMFIRMATION Really?\n");
    auto open = [&](const char* text) {
        // GetDialog(13) below finds a box of this id, so both boxes share one id.
        auto* box = new CCustomDialog(EDI_MessageBox);
        box->mCentered = true;
        box->LoadLayout("box.xml");
        box->mLayout->FindPanel("message")->SetText(Localize(text));
        // Called after the text is set, so the layout uses the new text.
        box->UpdateLayout();
        box->mUserData = &mResult;
        box->mResultCallback = &SResult::Callback;
        mApp.AddDialog(box);
        return box;
    };
    CCustomDialog* first = open("$$QUIT_COMFIRMATION$$Do you really want to quit?");
    CCustomDialog* second = open("Plain");
    EXPECT_EQ(mApp.GetDialog(13), second);
    Update();
    // Adding the second box removes the first at the next update, and the first box's callback is
    // never called.
    EXPECT_EQ(mPort->mDeleted, std::vector<Kit::Widget*>{first});
    EXPECT_TRUE(mResult.mNames.empty());
    // (800 - 300) / 2 = 250: the second box is centred by its own layout width.
    EXPECT_EQ(second->mX, 250);
}

TEST_F(LayoutDialog, HelpLoadsTheLayoutOfTheInputFound)
{
    mFolder.Write("help.xml", "<panel id='joystick_help' width='400' height='300'/>");
    mFolder.Write("mouse_help.xml", "<panel id='mouse_help' width='400' height='300'/>");
    for (bool joystick : {false, true}) {
        Game::gContext.Joystick = joystick;
        // Create chooses the layout by the joystick flag: help.xml with a joystick, mouse_help.xml
        // without.
        std::unique_ptr<CHelpDialog> help(CHelpDialog::Create());
        // Help dialogs use id 22 and are always centred, in both cases.
        EXPECT_EQ(help->mId, 22);
        EXPECT_TRUE(help->mCentered);
        EXPECT_NE(help->mLayout->FindPanel(joystick ? "joystick_help" : "mouse_help"), nullptr);
    }
    EXPECT_TRUE(mReports.Messages().empty());
}

}  // namespace
