// The HUD as level objects, the drone and the level script see it: the calls they make, through the game shell.
#pragma once

#include <string>

#include "space/foundation/math_helpers.h"

class IUImediator {
public:
    virtual ~IUImediator() = default;

    // The bonus message panel shows the text with the bonus colour and times.
    virtual void ShowBonusGain(const std::string& text) = 0;
    // The tutorial panel shows the text in the colour for showSeconds, then fades over fadeSeconds.
    virtual void ShowTutorialMessage(const std::string& text, SColor color, float showSeconds,
                                     float fadeSeconds) = 0;
    // The full-screen darkening, 0 (none) to 255 (black); any int is kept, the draw clamps it.
    virtual void SetFullscreenFade(int alpha) = 0;
    // Star and kill combos of 2 or more; the points are not shown.
    virtual void ShowStarCombo(int combo, int comboPoints) = 0;
    virtual void ShowKillCombo(int combo, int comboPoints) = 0;
    // The score a finished combo earned, with a congratulation for large star combos.
    virtual void ShowStarComboScore(int combo, int score) = 0;
    virtual void ShowKillComboScore(int combo, int score) = 0;
    // What is left of the level's goal (stars, pieces or enemies).
    virtual void UpdateProgressHint() = 0;
    virtual void ShowRocketKill() = 0;
    // A number floating at a world position; the prefix is a static text, not copied.
    virtual void AddStatusText(const Vector2& pos, int value, const char* prefix) = 0;
};
