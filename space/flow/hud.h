// The in-game heads-up display: score, timer, shield and rage bars, message panels, floating numbers, fade.
#pragma once

#include <string>

#include "space/flow/ui_mediator.h"

namespace Kit {
class Graphics;
}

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

class CHUD : public IUImediator {
public:
    CHUD();
    ~CHUD() override;
    CHUD(const CHUD&) = delete;
    CHUD& operator=(const CHUD&) = delete;

    // Per-level reset at every level (re)start.
    void StartLevel();
    // Once per framework update (10 ms).
    void Update();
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
};
