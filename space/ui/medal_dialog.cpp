// The medal, congratulations and game-complete announcements.
#include "space/ui/medal_dialog.h"

#include "space/flow/game_shell.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "space/foundation/localize.h"
#include "space/foundation/translated_format.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/game_button.h"
#include "space/world/animation.h"
#include "space/world/sound.h"

#include <cstdio>

namespace {

// These are colours without alpha; SetPanelColor puts the alpha into the top byte.
constexpr uint32_t kMedalWhite = 0x00FFFFFFu;
constexpr uint32_t kHeaderCyan = 0x0000FBFBu;

// Sets the colour of a panel, when the layout has it, with the alpha in the top byte.
void SetPanelColor(UI::ILayout& layout, const char* name, uint32_t rgb, int alpha)
{
    if (UI::IPanel* panel = layout.FindPanel(name))
        panel->SetColor(static_cast<uint32_t>(alpha) << 24 | rgb);
}

// A name that the medal's layout and both announcements' layouts list.
consteval const char* FadedName(std::string_view name)
{
    // Being consteval, all three lookups happen at compile time. Only the medal layout's name is
    // returned, and it is used for the announcements too, so the name must be the same in all
    // three layouts.
    Dialogs::kCongratulations.Name(name);
    Dialogs::kGameComplete.Name(name);
    return Dialogs::kMedal.Name(name);
}

// A name that both announcements' layouts list.
consteval const char* AnnouncementName(std::string_view name)
{
    Dialogs::kGameComplete.Name(name);
    return Dialogs::kCongratulations.Name(name);
}

// The shared part of both fades: background, header, first line and the "ok" button.
void FadeCommon(CCustomDialog& dialog, int alpha)
{
    SetPanelColor(*dialog.mLayout, FadedName("bg"), kMedalWhite, alpha);
    SetPanelColor(*dialog.mLayout, FadedName("header"), kHeaderCyan, alpha);
    SetPanelColor(*dialog.mLayout, FadedName("line1"), kMedalWhite, alpha);
    // The "ok" button fades through its own alpha, not a panel colour.
    if (auto* ok = dynamic_cast<CButton*>(dialog.FindControl(FadedName("ok"))))
        ok->mAlpha = alpha;
}

// The medal line by kind: the medal's name in its colour, the rest white.
std::string MedalText(int kind)
{
    // Kinds 1 to 3 are gold, silver and bronze; any other kind leaves the line empty.
    switch (kind) {
    case 1:
        return FormatTranslated("$$GOLD_MEDAL$$You have won the ^%s*GOLD ^FFFFFF*medal!", "FFF878");
    case 2:
        return FormatTranslated("$$SILVER_MEDAL$$You have won the ^%s*SILVER ^FFFFFF*medal!", "DCD5CE");
    case 3:
        return FormatTranslated("$$BRONZE_MEDAL$$You have won the ^%s*BRONZE ^FFFFFF*medal!", "EFAE89");
    default:
        return std::string();
    }
}

}  // namespace

int AnnouncementAlpha(int fadeCounter)
{
    // Integer arithmetic: 0 gives 1, 25 gives 25 * 254 / 50 + 1 = 128, and 50 gives 255.
    return fadeCounter * 254 / kAnnouncementFadeUpdates + 1;
}

const char* CMedalDialog::MedalName(int kind)
{
    switch (kind) {
    case 1:
        return "medal_gold";
    case 2:
        return "medal_silver";
    case 3:
        return "medal_bronze";
    default:
        return nullptr;
    }
}

CMedalDialog::CMedalDialog(const Game::SLevelResult& result) : CLevelResultDialog(EDI_LevelEnd, result)
{
    mCentered = true;
    // The shadow may be null; Draw checks it.
    mShadow = Game::Shell().LoadPicture("medal_shadow");
    mMedalTime = 0;
    LoadLayout(Dialogs::kMedal.Layout);
    mFadeCounter = 0;
    if (UI::IPanel* line = mLayout->FindPanel(Dialogs::kMedal.Name("line1")))
        line->SetText(MedalText(mResult.Medal));
    // The first frame is drawn at alpha 1.
    FadeStep();
}

CMedalDialog::~CMedalDialog() = default;

void CMedalDialog::FadeStep()
{
    FadeCommon(*this, AnnouncementAlpha(mFadeCounter));
    UpdateLayout();
}

void CMedalDialog::SetUpMedal()
{
    // The flag is set before the check, so a dialog without a medal reports the failed check only
    // once.
    mMedalSetUp = true;
    const char* name = MedalName(mResult.Medal);
    if (!name) {
        REPORT_FAILED_CHECK("false && \"medal dialog invoked without medal\"");
        return;
    }
    if (UI::IPanel* anchor = mLayout->FindPanel(Dialogs::kMedal.Name("medal_anchor"))) {
        // The medal point is the anchor's horizontal centre at its bottom edge.
        mMedalX = anchor->GetPos().x + anchor->GetSize().width / 2;
        mMedalY = anchor->GetPos().y + anchor->GetSize().height;
    }
    mMedalAnimation = Animation::GetAniDef(name);
    const int halfWidth = mMedalAnimation->GetSize().Width / 2;
    // The medal is centred on that point only when half its width is less than X, which keeps X
    // positive. Without an anchor X stays 0 and is not moved.
    if (halfWidth < mMedalX)
        mMedalX -= halfWidth;
}

void CMedalDialog::Update()
{
    // The counter climbs to 50 and stops there. The medal is set up on the update after it
    // arrives.
    if (mFadeCounter != kAnnouncementFadeUpdates) {
        ++mFadeCounter;
    } else if (!mMedalSetUp) {
        // Once: a dialog without a medal reports that once and plays its silent sound once.
        SetUpMedal();
        const char* name = MedalName(mResult.Medal);
        Sound::Play(name ? name : "medal_void", 0, false);
    }
    // Medal time starts on the update on which the counter reaches 50.
    if (mFadeCounter >= kAnnouncementFadeUpdates)
        ++mMedalTime;
    FadeStep();
    CLevelResultDialog::Update();
}

void CMedalDialog::Draw(Kit::Graphics* g)
{
    CLevelResultDialog::Draw(g);
    // Nothing extra is drawn until SetUpMedal has found the animation.
    if (!mMedalAnimation)
        return;
    if (mShadow)
        g->DrawImage(mShadow.get(), mMedalX, mMedalY);
    Animation::DrawFrame(*g, mMedalAnimation, mMedalX, mMedalY, MedalFrame());
}

int CMedalDialog::MedalFrame() const
{
    // Medal time counts 10-ms updates; a frame lasts 100 ms.
    const int frames = mMedalAnimation ? mMedalAnimation->GetNumFrames() : 0;
    // With a medal time of 25 and 4 frames: 250 / 100 = 2, so frame 2 is drawn.
    return frames > 0 ? (mMedalTime * 10 / 100) % frames : 0;
}

CAnnouncementDialog::CAnnouncementDialog(const SDialogDescription& dialog, const Game::SLevelResult& result)
    : CLevelResultDialog(dialog.Id, result)
{
    mCentered = true;
    // Only the layout is loaded here; each subclass sets its texts and starts the fade.
    LoadLayout(dialog.Layout);
}

void CAnnouncementDialog::FadeStep()
{
    const int alpha = AnnouncementAlpha(mFadeCounter);
    FadeCommon(*this, alpha);
    // line2 is the one panel the announcements fade beyond the shared set.
    SetPanelColor(*mLayout, AnnouncementName("line2"), kMedalWhite, alpha);
    UpdateLayout();
}

void CAnnouncementDialog::Update()
{
    if (mFadeCounter != kAnnouncementFadeUpdates)
        ++mFadeCounter;
    FadeStep();
    CLevelResultDialog::Update();
}

// Places past 5 get the number and "th", so place 7 gives "7th".
std::string CCongratulationsDialog::Ordinal(int place)
{
    switch (place) {
    case 1:
        return Localize("$$NUM_FIRST$$1st");
    case 2:
        return Localize("$$NUM_SECOND$$2nd");
    case 3:
        return Localize("$$NUM_THIRD$$3rd");
    case 4:
        return Localize("$$NUM_FOURTH$$4th");
    case 5:
        return Localize("$$NUM_FIFTH$$5th");
    default:
        return std::to_string(place) + Localize("$$NUM_SUFFIX$$th");
    }
}

CCongratulationsDialog::CCongratulationsDialog(const Game::SLevelResult& result)
    : CAnnouncementDialog(Dialogs::kCongratulations, result)
{
    const char* const lines[] = {Dialogs::kCongratulations.Name("line1"), Dialogs::kCongratulations.Name("line2")};
    int filled = 0;
    auto setLine = [&](int index, const std::string& text) {
        if (UI::IPanel* line = mLayout->FindPanel(lines[index]))
            line->SetText(text);
    };
    // Texts fill the lines in order. With only a time record, line1 gets it and line2 is cleared.
    if (mResult.HiscorePlace != 0)
        setLine(filled++, FormatTranslated("$$HISCORE_PLACE$$You are ^FFFF00*%s ^FFFFFF*in ^FFFF00*High Score Table",
                                           Ordinal(mResult.HiscorePlace).c_str()));
    if (mResult.MadeBestTime)
        setLine(filled++, Localize("$$TIME_RECORD$$You beat ^FFFF00*the level time record"));
    // With neither text, only line1 is cleared, and line2 keeps its layout text.
    if (filled < 2)
        setLine(filled, std::string());
    mFadeCounter = 0;
    FadeStep();
}

CGameCompleteDialog::CGameCompleteDialog(const Game::SLevelResult& result)
    : CAnnouncementDialog(Dialogs::kGameComplete, result)
{
    // The game-complete texts come from the layout alone; only the fade is started here.
    mFadeCounter = 0;
    FadeStep();
}
