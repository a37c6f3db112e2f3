// The credits screen: the pages of "credits.lua" shown one after another in an endless cycle, the heading
// dropping in from the top and the other lines rising from below while they fade in, then fading out.
#pragma once

#include "space/flow/mouse_look.h"
#include "space/ui/custom_widget.h"

#include <string>
#include <vector>

class CCredits : public CCustomDialogTemplate<CDummy> {
public:
    // Updates (10 ms each) a page stays: 50 to come in, then held until 350, then faded out until 419.
    static constexpr int kPageUpdates = 420;
    static constexpr int kInUpdates = 50;
    static constexpr int kHoldUntil = 350;
    static constexpr int kOutUpdates = 70;
    // Pixels between a page's heading and its other lines.
    static constexpr int kHeadingGap = 20;

    // Reads the credits afresh; the dialog is its own result callback ("cancel" brings the main menu back).
    CCredits();
    ~CCredits() override;

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // Credits whose layout or text file cannot be loaded close at once, and the main menu comes back.
    void CloseForBrokenLayout() override;

    // The alpha (1 to 255) and squared ease (0 to 1) at update c of a page.
    static int AlphaAt(int c);
    static float EaseAt(int c);

    std::vector<std::vector<std::string>> mPages;
    int mUpdateCounter = 0;

private:
    static void OnEnd(void* userData, const std::string& name, CCustomDialog* dialog);
    // Mouse look is off while the credits are up; the player's own choice is what the settings keep.
    MouseLook::CScopedOverride mMouseLookOff;
};
