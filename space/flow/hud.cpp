// The in-game heads-up display: message panels with their shine and fade, the score and timer, the shield and
// rage bars, the floating numbers and the full-screen fade, laid out from "score.xml".
#include "space/flow/hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image_font.h"
#include "framework/graphics/stereo_output.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/minimap.h"
#include "space/flow/player_profile.h"
#include "space/flow/target_arrow.h"
#include "space/foundation/localize.h"
#include "space/foundation/translated_format.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/simple_layout.h"
#include "space/ui/ui_layout.h"
#include "space/world/image_lookup.h"
#include "space/world/scene.h"
#include "space/world/sound.h"


namespace {

// Tweaks: times in seconds, colours 0x00RRGGBB (the alpha byte is the fade's).
float gStarComboMessageTime = 3.0f;
// Registered by RegisterHudTweaks by address, so an edited tweak is read at the next message that
// uses it. The time values are converted to updates by Ticks.
float gStarComboMessageFade = 1.0f;
uint32_t gStarComboMessageColor = 0x00FFFFFFu;
float gStarComboCommentTime = 3.0f;
float gStarComboCommentFade = 1.0f;
uint32_t gStarComboCommentColor = 0x000000FFu;
float gKillComboMessageTime = 3.0f;
float gKillComboMessageFade = 1.0f;
uint32_t gKillComboMessageColor = 0x00FF0000u;
uint32_t gBonusMessageColor = 0x00FFFFFFu;
float gBonusMessageTime = 1.0f;
float gBonusMessageFade = 1.0f;
uint32_t gGoalHintColor = 0x00A0A0FFu;
uint32_t gLevelNameColor = 0x00A0A0FFu;
// Seconds the board waits for input before the select-and-fire hint is shown again; StartLevel
// also uses it as the clock's start for a player who has not seen the hint.
float gSelAndFireTimeInterval = 25.0f;

// Seconds as updates (100 a second), truncated.
int Ticks(float seconds)
{
    // For example, 1.5 seconds gives 150 updates, and anything under 0.01 gives 0.
    return static_cast<int>(seconds * 100.0f);
}

// The panel ids of the message records, in record order.
const char* const kMessagePanels[EHM_Count] = {
    Dialogs::kScore.Name("star_combo"),   Dialogs::kScore.Name("star_comment"), Dialogs::kScore.Name("kill_comment"),
    Dialogs::kScore.Name("rocket_kill"),  Dialogs::kScore.Name("warning"),      Dialogs::kScore.Name("bonus"),
    Dialogs::kScore.Name("goal_hint"),    Dialogs::kScore.Name("level_name"),   Dialogs::kScore.Name("tutorial_hint"),
    Dialogs::kScore.Name("progress_hint")};
// The order in which an update counts the records down.
const EHudMessage kTickOrder[EHM_Count] = {EHM_StarCombo, EHM_StarComment,  EHM_KillComment, EHM_RocketKill,
                                           EHM_Bonus,     EHM_GoalHint,     EHM_TutorialHint, EHM_LevelName,
                                           EHM_Warning,   EHM_ProgressHint};
// The records HUD_MESSAGES shows, in drawing order.
const EHudMessage kPlayMessages[] = {EHM_StarCombo, EHM_StarComment, EHM_KillComment, EHM_RocketKill,
                                     EHM_Bonus,     EHM_TutorialHint, EHM_ProgressHint};

// The shield and rage bars' cells.
constexpr const char* kShieldBlue = "shield_bar_blue";
constexpr const char* kShieldEmpty = "shield_bar_empty";
constexpr const char* kShieldLightBlue = "shield_bar_lightblue";
constexpr const char* kShieldRed = "shield_bar_red";
constexpr const char* kRageOrange = "rage_bar_orange";
constexpr const char* kRageBlue = "rage_bar_blue";
constexpr const char* kRageEmpty = "rage_bar_empty";
constexpr uint32_t kWarningColor = 0x00FF0000u;
// Combo counts stay for 50 updates and fade over 100, a second and a half in all.
constexpr int kComboShow = 50;
constexpr int kComboFade = 100;
// Long enough that the goal hint and level name last until Update cuts them to their fade once
// play begins.
constexpr int kLevelInfoShow = 0x8000;
constexpr int kLevelInfoFade = 100;
// The progress hint stays until UpdateProgressHint cuts it to its fade on reaching zero.
constexpr int kProgressShow = 9999999;
constexpr int kProgressFade = 100;
constexpr int kStatusFade = 30;           // updates of a status text's fade-out
constexpr size_t kMaxPrefixChars = 31;    // a status prefix is shorter than 32 characters
constexpr int kShieldX = 750;             // pixels; segment 0 lowest
constexpr int kShieldY = 580;
constexpr int kShieldStep = 10;
constexpr int kRageX = 765;
constexpr int kRageY = 587;
constexpr int kRageStep = 5;
// 2.5 pixels to each side.
constexpr float kHudStereoShift = 200 * 0.0125f;  // pixels each eye's HUD moves sideways
// At this health or below, the shield bar blinks.
constexpr int kLowHealth = 15;
constexpr float kBlinkPeriod = 0.5f;  // seconds

// The text after "$$ID$$", or the whole text when it has no id.
const char* Fallback(const char* text)
{
    // "$$GOOD$$Good!" gives "Good!". A text with an opening "$$" but no closing one is returned
    // whole.
    if (text[0] != '$' || text[1] != '$')
        return text;
    const char* end = std::strstr(text + 2, "$$");
    return end ? end + 2 : text;
}

// The translation, or the fallback when the language file lacks the id.
const char* LocalizeText(const char* text)
{
    const char* translated = Localize(text);
    // A result equal to the pointer passed in is taken as no translation.
    return translated == text ? Fallback(text) : translated;
}

// A format text localised: the translation only when it asks for the same arguments as the fallback, so a
// broken language file can never make printf read what was not passed.
const char* LocalizeFormat(const char* text)
{
    const char* fallback = Fallback(text);
    const char* translated = LocalizeText(text);
    return FormatConversions(translated) == FormatConversions(fallback) ? translated : fallback;
}

template <class... Args>
std::string FormatText(const char* text, Args... args)
{
    // Longer results are cut at 255 characters by snprintf.
    char buffer[256];
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    // The format comes from the language file rather than a literal, hence the silenced format
    // warnings around this call.
    std::snprintf(buffer, sizeof buffer, LocalizeFormat(text), args...);
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return buffer;
}

Kit::Graphics* CurrentRenderGraphics(Kit::Graphics* g)
{
    // Returns the renderer's previous graphics so the caller can put it back after drawing, as
    // Draw does.
    Kit::Graphics* previous = UI::gKitRender.GetGraphics();
    UI::gKitRender.SetGraphics(g);
    return previous;
}

// Moves the drawing sideways for the eye a stereo frame is drawn for; undone by the destructor.
class CStereoShift {
public:
    // Eye 0 moves right by kHudStereoShift and the other eye moves left. Without stereo output the
    // shift stays 0.
    explicit CStereoShift(Kit::Graphics* g) : mGraphics(g)
    {
        if (gStereoActive)
            mShift = gStereoEye == 0 ? kHudStereoShift : -kHudStereoShift;
        mGraphics->mTransX += mShift;
    }
    // Subtracting the same amount restores the translation exactly, also when the drawing in
    // between changed nothing.
    ~CStereoShift() { mGraphics->mTransX -= mShift; }
    CStereoShift(const CStereoShift&) = delete;
    CStereoShift& operator=(const CStereoShift&) = delete;

private:
    Kit::Graphics* mGraphics;
    float mShift = 0;
};

// An overlay image drawn tinted white at the alpha (0 drawn as 255).
void DrawOverlay(Kit::Graphics* g, Kit::Image* image, int x, int y, int alpha)
{
    if (!image)
        return;
    // PushState and PopState keep the colourising flag and tint from reaching later drawing.
    g->PushState();
    g->mColorizeImages = true;
    g->mColor = Kit::Color(255, 255, 255, alpha == 0 ? 255 : alpha);
    g->DrawImage(image, x, y);
    g->PopState();
}

void DrawBase(Kit::Graphics* g, Kit::Image* image, int x, int y)
{
    if (image)
        g->DrawImage(image, x, y);
}

}  // namespace

// Each tweak is registered by its address, so a changed value writes straight into the variable
// above.
void RegisterHudTweaks()
{
    TweakMap& registry = TweakRegistry();
    auto reg = [&](const char* key, auto* variable) { RegisterTweak(key, Tweak::CreateTweakValue(variable), registry); };
    reg("StarComboMessageTime", &gStarComboMessageTime);
    reg("StarComboMessageFade", &gStarComboMessageFade);
    reg("StarComboMessageColor", &gStarComboMessageColor);
    reg("StarComboCommentTime", &gStarComboCommentTime);
    reg("StarComboCommentFade", &gStarComboCommentFade);
    reg("StarComboCommentColor", &gStarComboCommentColor);
    reg("KillComboMessageTime", &gKillComboMessageTime);
    reg("KillComboMessageFade", &gKillComboMessageFade);
    reg("KillComboMessageColor", &gKillComboMessageColor);
    reg("BonusMessageColor", &gBonusMessageColor);
    reg("BonusMessageTime", &gBonusMessageTime);
    reg("BonusMessageFade", &gBonusMessageFade);
    reg("GoalHintColor", &gGoalHintColor);
    reg("LevelNameColor", &gLevelNameColor);
    reg("SelAndFireTimeInterval", &gSelAndFireTimeInterval);
    // What the HUD draws inside it: the hint's fades and the minimap's blinks.
    RegisterTargetArrowTweaks();
    Minimap::RegisterTweaks();
}

// 5 gives " 005", 12345 gives " 12 345" and 1234567 gives " 1 234 567". Each group after the first
// is zero-padded to three digits.
std::string FormatHudScore(int d)
{
    char text[32];
    if (d < 1000)
        std::snprintf(text, sizeof text, " %03d", d);
    else if (d < 1000000)
        std::snprintf(text, sizeof text, " %d %03d", d / 1000, d % 1000);
    else
        std::snprintf(text, sizeof text, " %d %03d %03d", d / 1000000, d / 1000 % 1000, d % 1000);
    return text;
}

// ---- SHudMessage ----

void SHudMessage::Start(const std::string& text, SColor color, int showTime, int fadeTime)
{
    // Text longer than the record's buffer is cut to fit, leaving room for the terminator.
    const size_t n = std::min(text.size(), sizeof Text - 1);
    std::memcpy(Text, text.data(), n);
    Text[n] = '\0';
    Color = color;
    ShowTime = showTime;
    FadeTime = fadeTime;
    // TimeLeft counts down through the show time first and then the fade; Apply derives both the
    // shine and the alpha from it.
    TimeLeft = showTime + fadeTime;
}

void SHudMessage::Clear()
{
    TimeLeft = 0;
    Text[0] = '\0';
    if (Panel)
        Panel->SetVisible(false);
}

void SHudMessage::Tick()
{
    // The panel stays visible until the count reaches 0; Withhold hides it without stopping the
    // count.
    if (TimeLeft <= 0)
        return;
    --TimeLeft;
    if (Panel)
        Panel->SetVisible(TimeLeft != 0);
}

void SHudMessage::Withhold()
{
    // Only hides the panel. TimeLeft keeps counting in Tick, so a later Apply shows the record
    // again if time is left.
    if (Panel)
        Panel->SetVisible(false);
}

void SHudMessage::Apply()
{
    // Returning at TimeLeft 0 also keeps the fade division below from dividing by a FadeTime of 0.
    if (TimeLeft == 0 || !Panel)
        return;
    char coded[1024];
    size_t out = 0;
    // The character that shines, advancing one character every two updates. With a show time of 50
    // and a fade of 100, a TimeLeft of 150 gives 0 and a TimeLeft of 140 gives 5.
    const int centre = (ShowTime + FadeTime - TimeLeft) / 2;
    const SColor white(0x00FFFFFFu);
    int index = 0;
    for (const char* p = Text; *p; ++p, ++index) {
        if (index == kMaxCodedChars) {
            // The coded form holds no more; the rest of the text is not shown.
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__,
                        "the message fits the coded text");
            break;
        }
        // The weight is 1 on the centre character, 2/3 one character away, 1/3 two away and 0
        // beyond. The shine is therefore five characters wide and blends the record's colour
        // towards white.
        float w = 1.0f - static_cast<float>(std::abs(index - centre)) / 3.0f;
        w = std::clamp(w, 0.0f, 1.0f);
        SColor c;
        SColor::Lerp(Color, white, c, w);
        // Each character takes a nine-byte "^RRGGBB*" colour code followed by itself, which is why
        // the character count is capped.
        out += static_cast<size_t>(std::snprintf(coded + out, sizeof coded - out, "^%02X%02X%02X*", c.r, c.g, c.b));
        coded[out++] = *p;
        // A byte 1 and the byte after it form one character.
        if (*p == '\x01' && p[1])
            coded[out++] = *++p;
    }
    coded[out] = '\0';
    Panel->SetText(coded);
    // Full alpha while the show time lasts, then falling linearly through the fade: with a fade of
    // 100, a TimeLeft of 50 gives 50 * 254 / 100 + 1 = 128. The +1 keeps it from reaching 0.
    const int alpha = TimeLeft > FadeTime ? 255 : TimeLeft * 254 / FadeTime + 1;
    Color.a = static_cast<uint8_t>(alpha);
    Panel->SetColor(Color.Uint);
}

// ---- CHUD ----

CHUD::CHUD() : mLayout(UI::LoadSimpleLayout(Dialogs::kScore.Layout)), mHint(std::make_unique<CSelAndFireHint>())
{
    // Binds each record to its panel in the score layout. A missing panel is reported, and the
    // record then runs without a panel, since Tick, Apply and Withhold all check for one.
    for (int i = 0; i < EHM_Count; ++i) {
        SHudMessage& message = mMessages[i];
        message.Layout = mLayout.get();
        message.Panel = mLayout->FindPanel(kMessagePanels[i]);
        if (!message.Panel)
            REPORT_FAILED_CHECK("Panel");
    }
}

CHUD::~CHUD()
{
    Minimap::Release();
}

void CHUD::StartMessage(EHudMessage which, const std::string& text, SColor color, int showTime, int fadeTime)
{
    mMessages[which].Start(text, color, showTime, fadeTime);
}

void CHUD::SetPanelVisible(const char* id, bool visible)
{
    if (UI::IPanel* panel = mLayout->FindPanel(id))
        panel->SetVisible(visible);
}

void CHUD::StartLevel()
{
    PreloadImages({kShieldBlue, kShieldEmpty, kShieldLightBlue, kShieldRed, kRageOrange, kRageBlue, kRageEmpty});
    for (SHudMessage& message : mMessages)
        message.Clear();
    StartMessage(EHM_GoalHint, LocalizeText(Game::GetGoalText().c_str()), SColor(gGoalHintColor), kLevelInfoShow,
                 kLevelInfoFade);
    // A level is named by its text in the language file, as the level selection names it, also when a script
    // or the start-up level loaded it by its file name.
    const std::string title = LevelList::TitleOf(Game::gContext.LevelName, Game::gContext.LevelTitle);
    StartMessage(EHM_LevelName, FormatText("$$ENTERING_LEVEL$$Entering: %s", title.c_str()),
                 SColor(gLevelNameColor), kLevelInfoShow, kLevelInfoFade);
    mDisplayedScore = 0;
    // No shield segment is left animating from the previous level.
    std::fill(std::begin(mShieldTimers), std::end(mShieldTimers), 0.0f);
    mBlinkTimer = 0;
    // Starting from a full bar, the first draw at full health starts no gain flash.
    mShieldCount = kShieldSegments;
    mBerserkSlide = 0;
    // Without an active user (a first start) the hint comes at once; asking for the active user would report.
    const PlayerProfile::SUserRef user = PlayerProfile::GetUser(PlayerProfile::LastActive);
    // A clock already at the interval passes it on the first update that waits for input, so the
    // hint comes at once for a player who has not seen it.
    mSelAndFireClock = user.IsValid && user.User->SelAndFireShowed ? 0.0f : gSelAndFireTimeInterval;
    mHint->Reset();
    Minimap::StartLevel();
    mFade = 0;
    mStatusHead = 0;
    mStatusCount = 0;
}

void CHUD::Update(bool boardPaused)
{
    // Once play starts, the goal hint and level name are cut to at most their fade, so they fade
    // out. A TimeLeft of 0x8000 + 100 becomes 100.
    if (Game::GetGameState() == EGS_Playing)
        for (EHudMessage which : {EHM_GoalHint, EHM_LevelName})
            mMessages[which].TimeLeft = std::min(mMessages[which].TimeLeft, mMessages[which].FadeTime);
    for (EHudMessage which : kTickOrder)
        mMessages[which].Tick();
    Minimap::Update();

    // Slides 1 pixel per update towards 100 while the power mode is 2, and back towards 0
    // otherwise. Both bars move right by it.
    mBerserkSlide += gPlayer && gPlayer->GetPowerMode() == 2 ? 1 : -1;
    mBerserkSlide = std::clamp(mBerserkSlide, 0, 100);

    if (gPlayer) {
        const int s = gPlayer->GetScore()->Score;
        int& d = mDisplayedScore;
        // The shown score catches up by a tenth of the gap, at least 1: a gap of 1000 adds 100, a
        // gap of 5 adds 1. It never counts down, and StartLevel resets it to 0.
        if (d < s)
            d = std::min(d + std::max((s - d) / 10, 1), s);
    }
    // Each segment's timer falls by 0.01 per update, so a timer of 1.0 runs out in about 100
    // updates.
    for (float& timer : mShieldTimers)
        if (timer > 0)
            timer -= 0.01f;
    if (!gPlayer || gPlayer->GetHealth() > kLowHealth) {
        mBlinkTimer = 0;
    } else {
        // At low health the timer runs from kBlinkPeriod down to below 0 and restarts, giving one
        // blink cycle every half second.
        mBlinkTimer -= 0.01f;
        if (mBlinkTimer < 0)
            mBlinkTimer = kBlinkPeriod;
    }

    // The hint's clock and fades advance only while the board is not paused.
    if (!boardPaused) {
        if (Game::GetGameState() == EGS_WaitingForInput && Game::gWaitingForInput) {
            mSelAndFireClock += 0.01f;
            if (mSelAndFireClock > gSelAndFireTimeInterval) {
                mSelAndFireClock = 0;
                mHint->Restart();
            }
        } else {
            mHint->FadeOut();
        }
        mHint->Update();
    }

    // The layout's own status panel is kept hidden; status texts are drawn by DrawStatusTexts
    // instead.
    SetPanelVisible(Dialogs::kScore.Name("status_text"), false);

    // Every record counts down, but only expired records at the head are dropped. All are pushed
    // with the same kStatusTextTime, so the oldest expire first.
    for (int i = 0; i < mStatusCount; ++i)
        --mStatus[(mStatusHead + i) % kStatusRingSize].TimeLeft;
    while (mStatusCount > 0 && mStatus[mStatusHead].TimeLeft <= 0) {
        mStatusHead = (mStatusHead + 1) % kStatusRingSize;
        --mStatusCount;
    }
}

void CHUD::Draw(unsigned flags, Kit::Graphics* g)
{
    // The shift covers everything drawn in this call and is undone when it returns.
    CStereoShift shift(g);
    if (flags & HUD_SCORE)
        if (UI::IPanel* score = mLayout->FindPanel(Dialogs::kScore.Name("score")))
            score->SetText(FormatHudScore(mDisplayedScore));
    SetPanelVisible(Dialogs::kScore.Name("score_group"), (flags & HUD_SCORE) != 0);

    // A record the flags leave out is not drawn at all: its panel holds the text of the last draw that applied
    // it, another level's caption when a level before this one drew it.
    const auto show = [this](EHudMessage which, bool shown) {
        if (shown)
            mMessages[which].Apply();
        else
            mMessages[which].Withhold();
    };
    for (EHudMessage which : kPlayMessages)
        show(which, (flags & HUD_MESSAGES) != 0);
    show(EHM_LevelName, (flags & HUD_LEVEL_INFO) != 0);
    show(EHM_GoalHint, (flags & HUD_LEVEL_INFO) != 0);
    // The warning ignores the flags, so it shows whatever the caller hides.
    mMessages[EHM_Warning].Apply();

    SetPanelVisible(Dialogs::kScore.Name("timer"), (flags & HUD_TIMER) != 0);
    if (UI::IPanel* timer = mLayout->FindPanel(Dialogs::kScore.Name("timer"))) {
        const double factor = Game::GetDifficultyFactor();
        // Hundredths of a second, scaled by the difficulty factor. With a factor of 1 and 12345
        // ticks, c is 12345 and the timer reads "02:03.45".
        const int c = static_cast<int>(Game::gContext.ElapsedTicks / (factor * 100.0) * 100.0);
        timer->SetColor(0xFFFFFFFFu);
        timer->SetTextF("%02d:%02d.%02d", c / 6000, c / 100 % 60, c % 100);
    }

    if (flags & HUD_SHIELD)
        DrawShieldBar(g);

    mLayout->Arrange(&UI::gKitLayoutHelper, nullptr);
    Kit::Graphics* previous = CurrentRenderGraphics(g);
    mLayout->Draw(&UI::gKitRender);
    // Puts back the renderer's previous graphics, which CurrentRenderGraphics swapped out.
    UI::gKitRender.SetGraphics(previous);

    if (flags & HUD_HINT)
        mHint->Draw(g);
    if (flags & HUD_MAP)
        Minimap::Draw(g);
    if (flags & HUD_RAGE)
        DrawRageBar(g);
    // The fade is drawn last, so it darkens everything above.
    DrawFade(g);
}

void CHUD::DrawShieldBar(Kit::Graphics* g)
{
    const int health = gPlayer ? gPlayer->GetHealth() : 100;
    // Segments are whole hundredths of health per segment, truncated; without a player the bar is
    // drawn full.
    int n = std::clamp(health * kShieldSegments / 100, 0, kShieldSegments);
    int& p = mShieldCount;
    // Gained segments get a timer of 1.0, a light-blue flash that fades. Lost segments get
    // staggered timers above start: losing three, the top one gets start + 1/3, the next start +
    // 2/3 and the lowest start + 1, so they turn empty from the top down.
    if (n > p) {
        for (int i = p; i < n; ++i)
            mShieldTimers[i] = 1.0f;
    } else if (n < p) {
        const int k = p - n;
        // A segment just above that is still fading passes on its timer, so a second loss queues
        // after the first.
        const float start = p < kShieldSegments && mShieldTimers[p] > 0 ? mShieldTimers[p] : 1.0f;
        for (int j = 1; j <= k; ++j)
            mShieldTimers[p - j] = start + static_cast<float>(j) / static_cast<float>(k);
    }
    p = n;
    // At least one segment counts as filled, so even zero health shows the lowest segment.
    if (n == 0)
        n = 1;

    Kit::Image* blue = GetCachedImage(kShieldBlue);
    Kit::Image* empty = GetCachedImage(kShieldEmpty);
    Kit::Image* lightBlue = GetCachedImage(kShieldLightBlue);
    Kit::Image* red = GetCachedImage(kShieldRed);
    const int x = kShieldX + mBerserkSlide;
    for (int i = 0; i < kShieldSegments; ++i) {
        const int y = kShieldY - i * kShieldStep;
        const float timer = mShieldTimers[i];
        // While blinking, every filled or still-animating segment is drawn red: at full alpha for
        // the first half of the period and almost transparent for the second.
        if (mBlinkTimer > 0 && (i < n || timer > 0)) {
            DrawBase(g, empty, x, y);
            DrawOverlay(g, red, x, y, mBlinkTimer >= kBlinkPeriod / 2 ? 255 : 1);
        } else if (i < n) {
            DrawBase(g, blue, x, y);
            if (timer > 0)
                DrawOverlay(g, lightBlue, x, y, 1 + static_cast<int>(timer * 254));
        } else {
            DrawBase(g, empty, x, y);
            if (timer > 0)
                DrawOverlay(g, red, x, y, 255);
        }
    }
}

void CHUD::DrawRageBar(Kit::Graphics* g)
{
    if (!gPlayer)
        return;
    const SRageInfo rage = gPlayer->GetRage();
    const float r = rage.Rage, t = rage.RageThreshold, m = rage.MaxRage;
    int cells = 0;
    const char* filledName;
    const char* emptyName;
    // Above the threshold, orange fills over blue from the threshold to the maximum. With a rage
    // of 75, a threshold of 50 and a maximum of 100, f is 0.5 and half the cells are orange. An f
    // of 0.99 or more counts as full.
    if (r > t) {
        // A maximum at or below the threshold leaves no range to fill: the bar is full.
        const float f = m > t ? (r - t) / (m - t) : 1.0f;
        cells = f >= 0.99f ? kRageCells : static_cast<int>(f * kRageCells);
        filledName = kRageOrange;
        emptyName = kRageBlue;
    } else {
        // A threshold of 0 or less with no rage above it fills nothing.
        cells = t > 0 ? static_cast<int>(r * kRageCells / t) : 0;
        filledName = kRageBlue;
        emptyName = kRageEmpty;
    }
    // The clamp keeps negative rage, or rage above the maximum, inside the bar.
    cells = std::clamp(cells, 0, kRageCells);
    Kit::Image* filled = GetCachedImage(filledName);
    Kit::Image* empty = GetCachedImage(emptyName);
    const int x = kRageX + mBerserkSlide;
    for (int i = 0; i < kRageCells; ++i)
        DrawBase(g, i < cells ? filled : empty, x, kRageY - i * kRageStep);
}

void CHUD::DrawFade(Kit::Graphics* g)
{
    // The clamp keeps the alpha passed to the fill in 0..255; 0 draws nothing.
    mFade = std::clamp(mFade, 0, 255);
    if (mFade == 0)
        return;
    g->PushState();
    // Zeroing the translation keeps the fill on the clip rectangle, unmoved by the stereo shift.
    g->mTransX = 0;
    g->mTransY = 0;
    g->mColor = Kit::Color(0, 0, 0, mFade);
    g->FillRect(g->mClipRect);
    g->PopState();
}

void CHUD::DrawStatusTexts(Kit::Graphics* g, const Vector2& camera, unsigned flags)
{
    CStereoShift shift(g);
    // The font is set even when nothing is drawn.
    Kit::ImageFont* font = gFonts[0];
    g->mFont = font;
    if (!(flags & HUD_SCORE) || !font)
        return;
    for (int i = 0; i < mStatusCount; ++i) {
        const SStatusText& status = GetStatusText(i);
        // A prefix too long (reported when pushed) is cut, so the text stays as short as the code expects.
        const std::string prefix = status.Prefix ? std::string(status.Prefix, strnlen(status.Prefix, kMaxPrefixChars)) : "";
        const std::string text = prefix + std::to_string(status.Value);
        // The last kStatusFade updates fade the text: with 15 left the alpha is 15 * 254 / 30 + 1
        // = 128.
        const int alpha = status.TimeLeft > kStatusFade ? 255 : status.TimeLeft * 254 / kStatusFade + 1;
        const int width = font->StringWidth(text);
        // World position relative to the camera, offset by 400 and 300, with y flipped. At (110,
        // 40) with the camera at (100, 50), a text 20 pixels wide is drawn at x 400, y 310.
        const int x = static_cast<int>(status.Pos.x - camera.x) - width / 2 + 400;
        const int y = 300 - static_cast<int>(status.Pos.y - camera.y);
        g->mColor = Kit::Color(255, 255, 255, alpha);
        g->DrawString(text, x, y);
    }
}

void CHUD::ShowWarning(const std::string& text)
{
    // One second shown and one fading, at 100 updates a second.
    StartMessage(EHM_Warning, text, SColor(kWarningColor), 100, 100);
}

void CHUD::ShowBonusGain(const std::string& text)
{
    StartMessage(EHM_Bonus, LocalizeText(text.c_str()), SColor(gBonusMessageColor), Ticks(gBonusMessageTime),
                 Ticks(gBonusMessageFade));
}

void CHUD::ShowTutorialMessage(const std::string& text, SColor color, float showSeconds, float fadeSeconds)
{
    StartMessage(EHM_TutorialHint, LocalizeText(text.c_str()), color, Ticks(showSeconds), Ticks(fadeSeconds));
}

void CHUD::SetFullscreenFade(int alpha)
{
    mFade = alpha;
}

void CHUD::ShowStarCombo(int combo, int)
{
    // Combos under 2 show nothing; the points argument is not used.
    if (combo < 2)
        return;
    StartMessage(EHM_StarCombo, FormatText("$$COMBO_STARS$$combo x%d", combo), SColor(gStarComboMessageColor),
                 kComboShow, kComboFade);
}

void CHUD::ShowKillCombo(int combo, int)
{
    if (combo < 2)
        return;
    StartMessage(EHM_KillComment, FormatText("$$COMBO_KILL$$combo kill x%d", combo), SColor(gKillComboMessageColor),
                 kComboShow, kComboFade);
}

void CHUD::ShowStarComboScore(int combo, int score)
{
    if (combo < 2)
        return;
    // The score message comes first; the comment below is added only when a congratulation
    // matches.
    StartMessage(EHM_StarCombo, FormatText("$$COMBO_STAR_SCORE$$%s combo score!", FormatThousands(score).c_str()),
                 SColor(gStarComboMessageColor), Ticks(gStarComboMessageTime), Ticks(gStarComboMessageFade));
    struct SCongratulation {
        int MinCombo;
        const char* Text;
        const char* Sound;
    };
    // Ordered from the highest combo down, so the first match is the best one: a combo of 35 gives
    // "Amazing!". Under 10 there is no comment and no sound.
    static const SCongratulation kCongratulations[] = {
        {100, "$$COMBO_STAR_CONGR_1$$Miracle!", "miracle"},
        {50, "$$COMBO_STAR_CONGR_2$$Fabulous!", "fabulous"},
        {20, "$$COMBO_STAR_CONGR_3$$Amazing!", "amazing"},
        {10, "$$GOOD$$Good!", "good"},
    };
    for (const SCongratulation& entry : kCongratulations)
        if (combo >= entry.MinCombo) {
            StartMessage(EHM_StarComment, LocalizeText(entry.Text), SColor(gStarComboCommentColor),
                         Ticks(gStarComboCommentTime), Ticks(gStarComboCommentFade));
            Sound::Play(entry.Sound, 0, false);
            return;
        }
}

void CHUD::ShowKillComboScore(int combo, int score)
{
    if (combo < 2)
        return;
    StartMessage(EHM_KillComment, FormatText("$$COMBO_KILL_SCORE$$%s combo score", FormatThousands(score).c_str()),
                 SColor(gKillComboMessageColor), Ticks(gKillComboMessageTime), Ticks(gKillComboMessageFade));
}

void CHUD::UpdateProgressHint()
{
    int n = 0;
    const char* many = nullptr;
    const char* one = nullptr;
    uint32_t color = 0;
    switch (Game::gContext.Goal) {
    case Game::EGoal_Puzzle: {
        // Without a puzzle host the failure is reported and the hint is left as it was.
        auto* host = dynamic_cast<IPuzzleHost*>(Game::gContext.PuzzleHost);
        if (!host) {
            REPORT_FAILED_CHECK("ph");
            return;
        }
        n = host->CountMissingPieces();
        many = "$$PROGRESS_PUZZLE_MANY$$%d pieces to go";
        one = "$$PROGRESS_PUZZLE_ONE$$1 piece to go";
        color = 0xFFB5E7A6u;
        break;
    }
    case Game::EGoal_Stars:
        // Stars still to collect; without a player, all of them.
        n = Game::gContext.StarsTotal - (gPlayer ? gPlayer->GetScore()->Stars : 0);
        many = "$$PROGRESS_STARS_MANY$$%d stars left";
        one = "$$PROGRESS_STARS_ONE$$1 star left";
        color = 0xFFA6BEE7u;
        break;
    case Game::EGoal_Creepers:
        n = static_cast<int>(Game::gContext.GoalTargets.size());
        many = "$$PROGRESS_ENEMY_MANY$$%d enemies left";
        one = "$$PROGRESS_ENEMY_ONE$$1 enemy left";
        color = 0xFFE7B5A6u;
        break;
    default:
        return;
    }
    SHudMessage& hint = mMessages[EHM_ProgressHint];
    // Several left get the counted text and exactly one gets the singular text. Zero or fewer cut
    // the hint to its fade, so it fades out.
    if (n > 1)
        hint.Start(FormatText(many, n), SColor(color), kProgressShow, kProgressFade);
    else if (n == 1)
        hint.Start(LocalizeText(one), SColor(color), kProgressShow, kProgressFade);
    else
        hint.TimeLeft = std::min(hint.TimeLeft, hint.FadeTime);
}

void CHUD::ShowRocketKill()
{
    StartMessage(EHM_RocketKill, LocalizeText("$$ROCKET_KILL$$ROCKET KILL!"), SColor(gKillComboMessageColor),
                 Ticks(gKillComboMessageTime), Ticks(gKillComboMessageFade));
}

void CHUD::AddStatusText(const Vector2& pos, int value, const char* prefix)
{
    // A long prefix is only reported here; it is still stored, and it is cut when drawn.
    if (prefix && std::strlen(prefix) > kMaxPrefixChars)
        REPORT_FAILED_CHECK("l < 32");
    // The oldest record is dropped to make room, so the newest always gets a slot.
    if (mStatusCount == kStatusRingSize) {
        // A full ring drops its oldest record.
        mStatusHead = (mStatusHead + 1) % kStatusRingSize;
        --mStatusCount;
    }
    // The record keeps the prefix pointer as passed, so its text must stay alive for as long as
    // the record lasts.
    mStatus[(mStatusHead + mStatusCount) % kStatusRingSize] = {pos, kStatusTextTime, value, prefix};
    ++mStatusCount;
}
