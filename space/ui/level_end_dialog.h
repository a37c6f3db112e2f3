// The score screen that ends a completed level, revealing its values one by one, and the screen of a lost
// level, which fades to black and restarts the level by itself.
#pragma once

#include "space/foundation/base/kit_utils.h"
#include "space/ui/level_result_dialog.h"

#include <string>

class CLevelEndDialog : public CLevelResultDialog {
public:
    // The box that asks before the way to the main menu is taken.
    // Value panels at most, plus the table's empty end entry.
    static constexpr int NUM_PANELS = 10;
    // Updates (10 ms each) between two reveals.
    static constexpr int kRevealUpdates = 20;

    // A new score screen for the result (copied); the caller sets its user data and callback and adds it to
    // the application. A null result is a failed check and gives null.
    static CLevelEndDialog* Create(const Game::SLevelResult* result);

    explicit CLevelEndDialog(const Game::SLevelResult& result);

    void Update() override;
    void OnButton(const std::string& name, bool endModal) override;
    void OnLayoutLoaded() override;
    // Without its layout the score screen has nothing to offer: the way on is the main menu.
    void CloseForBrokenLayout() override { EndDialog("main_menu"); }

    // Gives the container's value panel the formatted text (cut at 127 bytes) and marks it for the reveal.
    void SetPanelValue(const char* containerName, const char* format, ...) KIT_PRINTF_FORMAT(3, 4);

    int mUpdateCounter = 0;      // updates since the last reveal step
    int mTargetTime = 0;         // hundredths of a second
    bool mDone = false;          // nothing left to reveal
    bool mHasValue[NUM_PANELS] = {};
    int mNextPanel = 0;          // next candidate entry of the panel table
};

class CLevelFailedDialog : public CCustomDialog {
public:
    // Updates (10 ms each) the screen holds after its fade before the level restarts.
    static constexpr int kHoldUpdates = 70;

    // A new level-failed screen; the caller sets its user data and callback and adds it to the application.
    static CLevelFailedDialog* Create();

    CLevelFailedDialog();

    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // Without its layout the screen restarts the level at once, as it would after its fade.
    void CloseForBrokenLayout() override { EndDialog("restart_level"); }

    int mUpdateCounter = 0;
    int mFadeLength = 50;  // updates: 300 when the drone left the world
};

// The time in hundredths of a second as minutes (unlimited), seconds and hundredths: "102:03.45".
std::string FormatLevelTime(int hundredths);
