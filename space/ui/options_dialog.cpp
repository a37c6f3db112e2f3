// The settings dialog in its main-menu and in-game forms.
#include "space/ui/options_dialog.h"

#include "space/flow/game_shell.h"
#include "framework/graphics/stereo_output.h"
#include "framework/widgets/checkbox.h"
#include "space/flow/game_context.h"
#include "space/flow/head_tracker.h"
#include "space/flow/player_profile.h"
#include "space/foundation/localize.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/speed_choice.h"
#include "space/world/sound.h"

namespace {

// Sound names given to Sound::Play. The slider sound's voice key is kept in mSliderSound so it can
// be checked or faded. The checkbox sound plays once after each accepted box change and is not
// tracked.
constexpr char kSliderSound[] = "slider_moving";
constexpr char kCheckboxSound[] = "checkbox_changing";
// Seconds the slider sound fades out over when a button is pressed or the effects slider is pressed anew.
constexpr float kSliderFade = 0.1f;
constexpr int kOptionsKeyEscape = 27;

// Stereo output counts as on only while it is active and a device handle exists. A handle of -1
// means no device, and OnCheckbox treats it the same way.
bool StereoOutputOn()
{
    return gStereoActive != 0 && gStereoHandle != -1;
}

}  // namespace

COptionsDialog::COptionsDialog(bool inGame)
    : CCustomDialogTemplate<CDummy>(EDI_Options), mInGame(inGame), mFullScreenSeen(Game::Shell().IsFullScreen()),
      mSpeed(Game::gContext.Difficulty)
{
    // The controls take their first states while the layout loads, so the speed, the slider voice and the
    // screen state are set above, before it.
    mCentered = true;
    LoadLayout(Dialogs::kOptions.Layout);
    // Only the in-game form does this: the last active player's profile records the current level
    // as its last selected one, when the lookup gives a valid user.
    if (mInGame) {
        const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
        if (user.IsValid && user.User)
            user.User->LastSelected = Game::gContext.LevelName;
    }
}

COptionsDialog::~COptionsDialog() = default;

// The text panel is filled only when there is text and the layout loaded. UpdateLayout then runs
// so the panel fits the new text. The result is null when the shell refuses the box, and the
// callers in this file ignore it.
CCustomDialog* COptionsDialog::OpenMessageBox(const char* text, void* userData, DialogResultCallback callback)
{
    auto* box = new CCustomDialog(EDI_MessageBox);
    box->mCentered = true;
    box->LoadLayout(Dialogs::kMessageBox.Layout);
    if (text && *text && box->mLayout) {
        if (UI::IPanel* message = box->mLayout->FindPanel(Dialogs::kMessageBox.Name("message")))
            message->SetText(Localize(text));
        box->UpdateLayout();
    }
    box->mUserData = userData;
    box->mResultCallback = callback;
    return Game::Shell().ShowDialog(box) ? box : nullptr;
}

void COptionsDialog::OnLayoutLoaded()
{
    if (!mLayout)
        return;
    // Each pair of panels below is shown in only one form, so a panel that is missing from the
    // layout is simply skipped.
    auto show = [this](const char* id, bool visible) {
        if (UI::IPanel* panel = mLayout->FindPanel(id))
            panel->SetVisible(visible);
    };
    show(Dialogs::kOptions.Name("game_buttons"), mInGame);
    show(Dialogs::kOptions.Name("main_buttons"), !mInGame);
    show(Dialogs::kOptions.Name("game_menu_caption"), mInGame);
    show(Dialogs::kOptions.Name("main_menu_caption"), !mInGame);
    show(Dialogs::kOptions.Name("goal_hint"), mInGame);
    show(Dialogs::kOptions.Name("speed_caption"), mInGame);
    show(Dialogs::kOptions.Name("speed_slider"), mInGame);
    for (const char* id : {"goal_hint", "speed_caption"})
        if (UI::IPanel* panel = mLayout->FindPanel(id))
            panel->SetCollapsed(!mInGame);
    // Only the in-game form has a goal, so the hint text is filled only there.
    if (mInGame)
        if (UI::IPanel* goal = mLayout->FindPanel(Dialogs::kOptions.Name("goal_hint")))
            goal->SetText(Game::GetGoalText());
    UpdateLayout();
    MarkDirty();
}

// Runs for each control as the layout builds and seeds it from the current state. The false passed
// to SetChecked keeps seeding from reaching OnCheckbox and playing its sound.
void COptionsDialog::OnControlCreated(const std::string& name, Kit::Widget* control)
{
    auto* box = dynamic_cast<Kit::Checkbox*>(control);
    auto* slider = dynamic_cast<Kit::Slider*>(control);
    if (name == "volume_slider" && slider) {
        slider->SetValue(Game::Shell().MusicVolume());
    } else if (name == "sfx_slider" && slider) {
        slider->SetValue(Game::Shell().SfxVolume());
    } else if (name == "speed_slider") {
        if (auto* stepped = dynamic_cast<CSlider*>(control)) {
            stepped->mSteps = kSpeedSteps;
            // Step 0 is the refused position, so speed s sits at step s + 1: speed 4 shows as step
            // 5 of kSpeedSteps.
            stepped->SetStep(mSpeed + 1);
        }
    } else if (name == "fullscreen" && box) {
        box->SetChecked(Game::Shell().IsFullScreen(), false);
    } else if (name == "3d_accel" && box) {
        box->SetChecked(Game::Shell().Draws3D(), false);
    } else if (name == "custom_cursor" && box) {
        box->SetChecked(Game::Shell().CustomCursors(), false);
    } else if (name == "mouse_look" && box) {
        box->SetChecked(Game::gContext.MouseLook, false);
    } else if (name == "dralk" && box) {
        box->SetChecked(StereoOutputOn(), false);
    }
}

void COptionsDialog::PlaySliderSound()
{
    if (!Sound::IsPlaying(mSliderSound))
        mSliderSound = Sound::Play(kSliderSound, 0, false);
}

// Volume changes are applied at once. The speed is only stored here and for the active pilot;
// Game::SetDifficulty receives it when a button is pressed.
void COptionsDialog::OnSlider(const std::string& name, double value)
{
    if (name == "volume_slider") {
        Game::Shell().SetMusicVolume(value);
    } else if (name == "sfx_slider") {
        Game::Shell().SetSfxVolume(value);
        PlaySliderSound();
    } else if (name == "speed_slider") {
        auto* slider = dynamic_cast<CSlider*>(FindControl(name));
        if (!slider)
            return;
        const int speed = SpeedChoice::Read(*slider);
        // The sound plays only when the step actually changes, so dragging within one step stays
        // quiet.
        if (speed != mSpeed)
            PlaySliderSound();
        mSpeed = speed;
        SpeedChoice::KeepForActivePilot(mSpeed);
    }
}

void COptionsDialog::OnSliderMouseDown(const std::string& name, int /*x*/, int /*y*/, int /*clickCount*/)
{
    if (name != "sfx_slider")
        return;
    // Every press restarts the sound, at the volume just chosen.
    if (mSliderSound != -1)
        Sound::FadeOut(mSliderSound, kSliderFade);
    // The new voice key replaces the old one, so later fades and the IsPlaying check follow the
    // latest sound.
    mSliderSound = Sound::Play(kSliderSound, 0, false);
}

void COptionsDialog::SetBox(const std::string& name, bool checked)
{
    if (auto* box = dynamic_cast<Kit::Checkbox*>(FindControl(name)))
        box->SetChecked(checked, false);
}

// A refused change unticks its box through SetBox, which does not call back here. The checkbox
// sound plays only for accepted changes of known boxes. A change to "fullscreen" is only kept in
// the box until OnButton applies it, and any other name returns silently.
void COptionsDialog::OnCheckbox(const std::string& name, bool checked)
{
    if (!dynamic_cast<Kit::Checkbox*>(FindControl(name)))
        return;
    if (name == "3d_accel") {
        // 3D drawing may be chosen only after the display's 3D test ran and found nothing against it.
        if (!Game::Shell().Passed3DTest()) {
            SetBox(name, false);
            // The box's own text says why.
            OpenMessageBox(nullptr, nullptr, nullptr);
            return;
        }
    } else if (name == "dralk") {
        if (gStereoHandle == -1) {
            SetBox(name, false);
            OpenMessageBox("$$BRELM_NOT_FOUND$$Brelm Dralk hardware not found", nullptr, nullptr);
            return;
        }
        if (!Game::Shell().IsFullScreen()) {
            SetBox(name, false);
            OpenMessageBox("$$ONLY_FULLSCREEN$$Only\xA0" "supported in\xA0" "full-screen mode", nullptr, nullptr);
            return;
        }
        // The stereo choice is recorded as 0 or 1 in both flags.
        HeadTracker::gStereoWanted = checked ? 1 : 0;
        gStereoRequested = checked ? 1 : 0;
    } else if (name == "custom_cursor") {
        Game::Shell().SetCustomCursors(checked);
    } else if (name == "mouse_look") {
        Game::gContext.MouseLook = checked;
    } else if (name != "fullscreen") {
        return;
    }
    Sound::Play(kCheckboxSound, 0, false);
}

// The speed is applied and the slider sound faded for every button. A box that cannot be found
// falls back to the shell's current state, so it counts as unchanged.
void COptionsDialog::OnButton(const std::string& name, bool endModal)
{
    Game::SetDifficulty(mSpeed);
    Sound::FadeOut(mSliderSound, kSliderFade);
    auto* accel = dynamic_cast<Kit::Checkbox*>(FindControl(Dialogs::kOptions.Name("3d_accel")));
    auto* fullScreen = dynamic_cast<Kit::Checkbox*>(FindControl(Dialogs::kOptions.Name("fullscreen")));
    const bool want3D = accel ? accel->mChecked : Game::Shell().Draws3D();
    const bool wantFullScreen = fullScreen ? fullScreen->mChecked : Game::Shell().IsFullScreen();
    // When nothing changed, the dialog ends at once, or stays open if endModal is false.
    if (want3D == Game::Shell().Draws3D() && wantFullScreen == Game::Shell().IsFullScreen()) {
        if (endModal)
            EndDialog(name);
        return;
    }
    // After a mode switch the dialog stays open. OnScreenModeBoxClosed ends it with the button
    // name saved in mPendingName once the notice is closed.
    Game::Shell().SwitchScreenMode(wantFullScreen, want3D);
    OpenMessageBox("$$SCREEN_MODE_CHANGED$$Screen mode was changed", this, &COptionsDialog::OnScreenModeBoxClosed);
    mPendingName = name;
}

// The static callback gets the options dialog back from the user data that OnButton passed to
// OpenMessageBox.
void COptionsDialog::OnScreenModeBoxClosed(void* userData, const std::string& /*name*/, CCustomDialog* /*box*/)
{
    // Whatever the box's button, the options end with the button that switched the mode.
    auto* dialog = static_cast<COptionsDialog*>(userData);
    // Only while that dialog is still the open options (nothing else may have replaced it meanwhile).
    if (!Game::Shell().IsDialogOpen(EDI_Options, dialog))
        return;
    const std::string name = dialog->mPendingName;
    dialog->EndDialog(name);
}

void COptionsDialog::KeyDown(int keyCode)
{
    // Escape leaves without applying the speed or a screen mode; the player's Difficulty holds the speed.
    if (mInGame && keyCode == kOptionsKeyEscape)
        EndDialog("continue_level");
}

// The fullscreen box is written only when the shell's state differs from the last one seen. A box
// the player ticked but has not applied yet therefore stays ticked, and only a mode change made
// elsewhere moves it.
void COptionsDialog::Update()
{
    CCustomDialogTemplate<CDummy>::Update();
    if (mLayoutFailed)
        return;
    const bool fullScreen = Game::Shell().IsFullScreen();
    if (fullScreen != mFullScreenSeen) {
        SetBox(Dialogs::kOptions.Name("fullscreen"), fullScreen);
        mFullScreenSeen = fullScreen;
    }
}
