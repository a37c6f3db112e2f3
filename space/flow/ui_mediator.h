// The HUD as level objects and the level script see it: the calls they make and the one global instance.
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
    // The full-screen darkening, 0 (none) to 255 (black).
    virtual void SetFullscreenFade(int alpha) = 0;
};

// The HUD while a board exists, else null: calls through it are then skipped.
extern IUImediator* gHUD;
