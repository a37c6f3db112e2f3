// The in-game heads-up display: score, timer, shield and rage bars, message panels, floating numbers, fade,
// the minimap and the select-and-fire hint.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "space/flow/ui_mediator.h"

class CSelAndFireHint;

namespace Kit {
class Graphics;
}
namespace UI {
class ILayout;
class IPanel;
}  // namespace UI

// What the HUD shows, one bit each; the board keeps the mask per level and the level script changes it.
enum EHudFlags : unsigned {
    HUD_SCORE = 0x001,
    HUD_TIMER = 0x002,
    HUD_RAGE = 0x004,
    HUD_MAP = 0x010,
    HUD_SHIELD = 0x020,
    HUD_HINT = 0x040,
    HUD_MESSAGES = 0x080,
    HUD_LEVEL_INFO = 0x100,
};

// The message panels of the HUD layout, one record each, in the order the HUD holds them.
enum EHudMessage : int {
    EHM_StarCombo,
    EHM_StarComment,
    EHM_KillComment,
    EHM_RocketKill,
    EHM_Warning,
    EHM_Bonus,
    EHM_GoalHint,
    EHM_LevelName,
    EHM_TutorialHint,
    EHM_ProgressHint,
    EHM_Count
};

// One message panel: a text shown for ShowTime updates, then faded out over FadeTime updates, with a white
// shine running along it at half a character per update.
struct SHudMessage {
    // Longest text a panel codes: 9 bytes a character and the NUL fill the 1024-byte coded form.
    static constexpr int kMaxCodedChars = 113;

    UI::ILayout* Layout = nullptr;  // not owned
    UI::IPanel* Panel = nullptr;    // not owned; null when the layout lacks the panel
    int TimeLeft = 0;               // updates until the message disappears; 0: hidden
    int ShowTime = 0;               // updates at full opacity
    int FadeTime = 0;               // updates of fade-out at the end
    SColor Color{0xFFFFFFFFu};      // base colour; the alpha byte is rewritten on every draw
    char Text[256] = {};

    // Shows the text (cut at 255 bytes) from the start.
    void Start(const std::string& text, SColor color, int showTime, int fadeTime);
    // Hidden, empty, panel hidden.
    void Clear();
    // Counts one update down; the panel is visible exactly while time is left.
    void Tick();
    // Gives the panel the colour-coded text and the faded colour; nothing while hidden.
    void Apply();
    // Left out of this draw (the HUD's flags hide it): the panel is hidden, whatever time is left.
    void Withhold();
};

// The score as the HUD shows it: a blank, then groups of three digits (" 005", " 12 000", " 1 234 567").
std::string FormatHudScore(int score);

// A number floating at a world position.
struct SStatusText {
    Vector2 Pos;
    int TimeLeft = 0;               // updates
    int Value = 0;
    const char* Prefix = nullptr;   // static text, not copied
};

// Registers the HUD's tweaks (message colours and times, the hint's repeat time and fades, the minimap's blinks).
void RegisterHudTweaks();

class CHUD : public IUImediator {
public:
    // Updates a status text floats.
    static constexpr int kStatusTextTime = 130;
    static constexpr int kStatusRingSize = 64;
    static constexpr int kShieldSegments = 20;
    static constexpr int kRageCells = 40;

    CHUD();
    ~CHUD() override;
    CHUD(const CHUD&) = delete;
    CHUD& operator=(const CHUD&) = delete;

    // Per-level reset at every level (re)start.
    void StartLevel();
    // Once per framework update (10 ms). While the board is paused (a dialog over the level) the launch hint and
    // its repeat clock hold where they are: the player finds it where it was when the dialog closes.
    void Update(bool boardPaused);
    // The panels, bars, minimap, hint and fade.
    void Draw(unsigned flags, Kit::Graphics* g);
    // The floating numbers, placed around the drawn view centre.
    void DrawStatusTexts(Kit::Graphics* g, const Vector2& camera, unsigned flags);
    // The warning panel shows the text in red.
    void ShowWarning(const std::string& text);

    void ShowBonusGain(const std::string& text) override;
    void ShowTutorialMessage(const std::string& text, SColor color, float showSeconds, float fadeSeconds) override;
    void SetFullscreenFade(int alpha) override;
    void ShowStarCombo(int combo, int comboPoints) override;
    void ShowKillCombo(int combo, int comboPoints) override;
    void ShowStarComboScore(int combo, int score) override;
    void ShowKillComboScore(int combo, int score) override;
    void UpdateProgressHint() override;
    void ShowRocketKill() override;
    void AddStatusText(const Vector2& pos, int value, const char* prefix) override;

    // What tests and the bench read back.
    const SHudMessage& GetMessage(EHudMessage which) const { return mMessages[which]; }
    UI::ILayout* GetLayout() const { return mLayout.get(); }
    int GetStatusTextCount() const { return mStatusCount; }
    // The ring's records from the oldest; i below GetStatusTextCount().
    const SStatusText& GetStatusText(int i) const { return mStatus[(mStatusHead + i) % kStatusRingSize]; }
    int GetDisplayedScore() const { return mDisplayedScore; }
    int GetFullscreenFade() const { return mFade; }
    CSelAndFireHint* GetHint() const { return mHint.get(); }

private:
    void StartMessage(EHudMessage which, const std::string& text, SColor color, int showTime, int fadeTime);
    void SetPanelVisible(const char* id, bool visible);
    void DrawShieldBar(Kit::Graphics* g);
    void DrawRageBar(Kit::Graphics* g);
    void DrawFade(Kit::Graphics* g);

    SHudMessage mMessages[EHM_Count];
    std::unique_ptr<UI::ILayout> mLayout;
    std::unique_ptr<CSelAndFireHint> mHint;
    std::array<SStatusText, kStatusRingSize> mStatus{};
    int mStatusHead = 0;
    int mStatusCount = 0;
    float mShieldTimers[kShieldSegments] = {};
    int mShieldCount = kShieldSegments;  // segments at the last draw
    int mDisplayedScore = 0;
    float mBlinkTimer = 0;               // seconds; above 0 while the low-health blink runs
    int mBerserkSlide = 0;               // pixels, 0 to 100
    float mSelAndFireClock = 0;          // seconds waited since the hint was last shown
    int mFade = 0;                       // full-screen darkening, drawn clamped to 0..255
};
