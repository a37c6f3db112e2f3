// The score screen and the level-failed screen.
#include "space/ui/level_end_dialog.h"

#include "space/flow/game_shell.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/foundation/math_helpers.h"
#include "space/foundation/translated_format.h"
#include "space/ui/dialog_descriptions.h"
#include "space/world/sound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The containers in reveal order; each holds the value panel named like it without "_panel".
constexpr const SDialogDescription& kScoreScreen = Dialogs::kLevelComplete;
// Reveal order of the containers on the score screen. The empty last entry is skipped when
// containers are hidden and never matches a real name, so it never gets a value and the reveal
// passes over it.
const char* const kPanelNames[CLevelEndDialog::NUM_PANELS] = {
    kScoreScreen.Name("score_panel"),      kScoreScreen.Name("top_score_panel"),  kScoreScreen.Name("time_panel"),
    kScoreScreen.Name("target_time_panel"), kScoreScreen.Name("time_bonus_panel"), kScoreScreen.Name("stars_panel"),
    kScoreScreen.Name("star_combo_panel"), kScoreScreen.Name("enemies_panel"),    kScoreScreen.Name("enemy_combo_panel"),
    ""};
// The value panel's name is the container's name less its last six characters; for example, a name
// ending in "score_panel" yields the same name ending in "score".
constexpr size_t kContainerSuffixLength = 6;  // "_panel"

// Fade length of the level-failed screen; a drone that left the world's box gets the longer fade
// below.
constexpr int kFadeUpdates = 50;
constexpr int kOutOfWorldFadeUpdates = 300;
constexpr int kOutOfWorldEnd = 2;  // GameEndValue of a drone that left the world's box
// Joke texts to choose from; the constructor maps its random draw onto 1 to this count.
constexpr int kOutOfWorldTexts = 7;

// The quit box's answer: "ok" leaves the score screen for the main menu, anything else keeps it as it was.
void QuitAnswered(void* levelEnd, const std::string& name, CCustomDialog* /*box*/)
{
    if (name != "ok")
        return;
    // The score screen is modal under the box and so still open; a screen already taken away is let be.
    auto* dialog = static_cast<CLevelEndDialog*>(levelEnd);
    // The answer can come after the score screen has already been taken away; only a screen that
    // is still open is ended.
    if (!Game::Shell().IsDialogOpen(EDI_LevelEnd, dialog))
        return;
    dialog->EndDialog("main_menu");
}

// The active user's name, empty without one.
std::string ActiveUserName()
{
    const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
    // An empty name when the last active user is not valid or has no record.
    return user.IsValid && user.User ? user.User->Name : std::string();
}

// Joke text number 1 to 7 for a drone lost in space; three of them name the pilot.
std::string OutOfWorldText(int number, const std::string& name)
{
    switch (number) {
    case 1:
        return Localize("$$OUT_WORLD_1$$ERROR: Universe collapsed");
    case 2:
        return Localize("$$OUT_WORLD_2$$ACCESS DENIED");
    case 3:
        return FormatTranslated("$$OUT_WORLD_3$$%s met God", name.c_str());
    case 4:
        return Localize("$$OUT_WORLD_4$$Congratulations! You`ve been lost in space");
    case 5:
        return FormatTranslated("$$OUT_WORLD_5$$%s won ticket to the moon", name.c_str());
    case 6:
        return FormatTranslated("$$OUT_WORLD_6$$%s come home!", name.c_str());
    // Covers 7 and any number outside 1 to 6.
    default:
        return Localize("$$OUT_WORLD_7$$Aaarrrrrghhhhhhhh");
    }
}

}  // namespace

// Hundredths of a second as minutes:seconds.hundredths. For example, 12345 gives 12345 / 6000 = 2,
// 123 % 60 = 3 and 45, so "02:03.45". Minutes do not wrap at 60, and the buffer is large enough
// for the wider text.
std::string FormatLevelTime(int hundredths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return text;
}

CLevelEndDialog* CLevelEndDialog::Create(const Game::SLevelResult* result)
{
    // Without a result there is nothing to show, so a failed check is reported and no dialog is
    // made.
    if (!result) {
        REPORT_FAILED_CHECK("l");
        return nullptr;
    }
    return new CLevelEndDialog(*result);
}

CLevelEndDialog::CLevelEndDialog(const Game::SLevelResult& result) : CLevelResultDialog(EDI_LevelEnd, result)
{
    mCentered = true;
    LoadLayout(Dialogs::kLevelComplete.Layout);
    // Named as the HUD named it at the level's start.
    const std::string levelTitle = LevelList::TitleOf(Game::gContext.LevelName, Game::gContext.LevelTitle);
    if (UI::IPanel* title = mLayout->FindPanel(Dialogs::kLevelComplete.Name("name_lbl")))
        title->SetText(FormatTranslated("$$LEVEL_COMPLETED$$%s completed", levelTitle.c_str()));
    // Applies the title set above; a layout without the label keeps its own text.
    UpdateLayout();
}

void CLevelEndDialog::OnLayoutLoaded()
{
    // Every container starts hidden, and Update shows them one at a time.
    for (const char* name : kPanelNames)
        if (*name)
            if (UI::IPanel* container = mLayout->FindPanel(name))
                container->SetVisible(false);
    mTargetTime = mResult.TargetTime;

    // On the last level there is no next level. Its button is hidden, and the other two buttons
    // move right by half its width so the row stays centred.
    if (gCurrentLevel >= LevelList::GetCount()) {
        if (UI::IPanel* next = mLayout->FindPanel(Dialogs::kLevelComplete.Name("next_level"))) {
            next->SetVisible(false);
            const UI::SPoint shift = {next->GetSize().width / 2, 0};
            for (const char* name : {"restart_level", "main_menu"})
                if (UI::IPanel* button = mLayout->FindPanel(name))
                    button->SetOffset(shift);
        }
    }

    // Score, time and target time are always set. The other values are set only when they mean
    // something (a bonus, stars or enemies present, a high-score place, a combo above 1).
    // Containers left without a value are never revealed.
    const Game::SLevelResult& r = mResult;
    SetPanelValue(Dialogs::kLevelComplete.Name("score_panel"), "%s", FormatThousands(r.Score).c_str());
    SetPanelValue(Dialogs::kLevelComplete.Name("time_panel"), "%s", FormatLevelTime(r.Time).c_str());
    if (r.TimeBonus != 0)
        SetPanelValue(Dialogs::kLevelComplete.Name("time_bonus_panel"), "%s", FormatThousands(r.TimeBonus).c_str());
    SetPanelValue(Dialogs::kLevelComplete.Name("target_time_panel"), "%s", FormatLevelTime(mTargetTime).c_str());
    if (r.StarsTotal != 0)
        SetPanelValue(Dialogs::kLevelComplete.Name("stars_panel"), "%s",
                      FormatTranslated("$$COUNT_OF$$%d/%d", r.StarsCollected, r.StarsTotal).c_str());
    if (r.CreepersTotal != 0)
        SetPanelValue(Dialogs::kLevelComplete.Name("enemies_panel"), "%s",
                      FormatTranslated("$$COUNT_OF$$%d/%d", r.CreepersKilled, r.CreepersTotal).c_str());
    if (r.HiscorePlace != 0)
        SetPanelValue(Dialogs::kLevelComplete.Name("top_score_panel"), "%d", r.HiscorePlace);
    if (r.BestKillCombo > 1)
        SetPanelValue(Dialogs::kLevelComplete.Name("enemy_combo_panel"), "%d", r.BestKillCombo);
    if (r.BestStarCombo > 1)
        SetPanelValue(Dialogs::kLevelComplete.Name("star_combo_panel"), "%d", r.BestStarCombo);
}

void CLevelEndDialog::SetPanelValue(const char* containerName, const char* format, ...)
{
    int i = 0;
    // Linear search for the container's index in reveal order; an unknown name reports a failed
    // check.
    while (i < NUM_PANELS && std::strcmp(kPanelNames[i], containerName) != 0)
        ++i;
    if (i >= NUM_PANELS) {
        REPORT_FAILED_CHECK("i < NUM_PANELS");
        return;
    }
    // A container missing from the layout gets no value flag, so the reveal skips it.
    if (!mLayout->FindPanel(containerName))
        return;
    // The flag is set before the value panel is looked up. A container whose value panel is
    // missing is still revealed, with its layout text.
    mHasValue[i] = true;
    const std::string container = containerName;
    UI::IPanel* value = mLayout->FindPanel(container.substr(0, container.size() - kContainerSuffixLength));
    if (!value)
        return;
    char text[kTranslatedFormatBytes];
    va_list args;
    va_start(args, format);
    // The formatted text is cut to fit kTranslatedFormatBytes.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    value->SetText(text);
}

void CLevelEndDialog::Update()
{
    CCustomDialog::Update();
    if (mLayoutFailed)
        return;
    ++mUpdateCounter;
    if (mDone)
        return;
    // Every kRevealUpdates updates, the next container with a value is shown with a tick sound.
    // For example, with values only at indices 0, 2 and 3, the first three intervals show those,
    // and the fourth finds no more and sets mDone without a sound.
    if (mUpdateCounter >= kRevealUpdates) {
        mUpdateCounter = 0;
        while (mNextPanel < NUM_PANELS && !mHasValue[mNextPanel])
            ++mNextPanel;
        if (mNextPanel >= NUM_PANELS) {
            mDone = true;
        } else {
            if (UI::IPanel* container = mLayout->FindPanel(kPanelNames[mNextPanel]))
                container->SetVisible(true);
            Sound::Play("score_tick", 0, false);
            ++mNextPanel;
        }
    }
    UpdateLayout();
}

void CLevelEndDialog::OnButton(const std::string& name, bool endModal)
{
    // A button flagged to end the modal ends the dialog and reports its own name as the result.
    // Among the other buttons only "main_menu" does anything: it asks for confirmation first.
    if (endModal) {
        EndDialog(name);
        return;
    }
    if (name != "main_menu")
        return;
    auto* box = new CCustomDialog(EDI_MessageBox);
    box->mCentered = true;
    box->LoadLayout(Dialogs::kQuestionBox.Layout);
    if (UI::IPanel* message = box->mLayout->FindPanel(Dialogs::kQuestionBox.Name("message")))
        message->SetText(Localize("$$QUIT_COMFIRMATION$$Do you really want to quit?"));
    box->UpdateLayout();
    // The score screen travels as the box's user data, so QuitAnswered can end it.
    box->mUserData = this;
    box->mResultCallback = &QuitAnswered;
    Game::Shell().ShowDialog(box);
}

CLevelFailedDialog* CLevelFailedDialog::Create()
{
    return new CLevelFailedDialog();
}

CLevelFailedDialog::CLevelFailedDialog() : CCustomDialog(EDI_LevelEnd)
{
    mCentered = true;
    LoadLayout(Dialogs::kLevelFailed.Layout);
    // A drone lost outside the world gets a random joke text and the long fade; any other failure
    // keeps the layout's text.
    if (GameEndValue == kOutOfWorldEnd) {
        // For a non-negative draw this yields 1 to kOutOfWorldTexts.
        const int number = GameRandom::Next() % kOutOfWorldTexts + 1;
        if (UI::IPanel* text = mLayout->FindPanel(Dialogs::kLevelFailed.Name("text")))
            text->SetText(OutOfWorldText(number, ActiveUserName()));
        UpdateLayout();
        mFadeLength = kOutOfWorldFadeUpdates;
    } else {
        mFadeLength = kFadeUpdates;
    }
    mUpdateCounter = 0;
}

void CLevelFailedDialog::Draw(Kit::Graphics* g)
{
    // Alpha rises from 1 to 255 over the fade and then holds at 255; for example, with a fade of
    // 50 and 25 updates shown, 25 * 254 / 50 + 1 = 128. It goes into the colour's top byte: the
    // fill stays black and the text white, both fading in.
    const int shown = mUpdateCounter < mFadeLength ? mUpdateCounter : mFadeLength;
    const uint32_t alpha = static_cast<uint32_t>(shown * 254 / mFadeLength + 1) << 24;
    if (UI::IPanel* fill = mLayout->FindPanel(Dialogs::kLevelFailed.Name("fill")))
        fill->SetFillColor(alpha);
    if (UI::IPanel* text = mLayout->FindPanel(Dialogs::kLevelFailed.Name("text")))
        text->SetColor(alpha | 0x00FFFFFFu);
    CCustomDialog::Draw(g);
}

void CLevelFailedDialog::Update()
{
    CCustomDialog::Update();
    if (mLayoutFailed)
        return;
    ++mUpdateCounter;
    // The equality fires exactly once, when the fade plus the hold have passed, and restarts the
    // level.
    if (mUpdateCounter == mFadeLength + kHoldUpdates)
        EndDialog("restart_level");
}
