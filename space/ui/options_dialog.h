// The settings dialog: volumes, screen mode, cursor, mouse look and stereo output, and in its in-game form
// also the game speed, the level's goal and the buttons that resume, restart or leave the level.
//
// Tests give the options a screen-mode switch of their own by deriving from CGameApp
// (DialogTest::DialogFixtureOf<TApp>).
#pragma once

#include "space/ui/custom_widget.h"

#include <string>

class COptionsDialog : public CCustomDialogTemplate<CDummy> {
public:
    // Positions of the speed slider: 0 (refused) and 1 to 10 for the speeds 0 to 9.
    static constexpr int kSpeedSteps = 11;

    // The in-game form reports its end to the user data and callback its opener sets; the main-menu form has
    // neither and only closes.
    explicit COptionsDialog(bool inGame);
    ~COptionsDialog() override;

    void Update() override;
    void KeyDown(int keyCode) override;
    void OnSliderMouseDown(const std::string& name, int x, int y, int clickCount) override;
    void OnCheckbox(const std::string& name, bool checked) override;
    void OnSlider(const std::string& name, double value) override;
    void OnControlCreated(const std::string& name, Kit::Widget* control) override;
    void OnButton(const std::string& name, bool endModal) override;
    void OnLayoutLoaded() override;

    // The plain box of "messagebox.xml" (EDI_MessageBox), with the translated text in its panel "message" unless
    // the text is empty; added through the application and returned (owned by it).
    static CCustomDialog* OpenMessageBox(const char* text, void* userData, DialogResultCallback callback);

    bool mInGame;
    int mSliderSound = -1;     // voice key of the last "slider_moving", -1 when none
    std::string mPendingName;  // the button that switched the screen mode; the dialog ends with it
    bool mFullScreenSeen;      // the application's full-screen state when last looked at
    int mSpeed;                // the game speed chosen here, 0 to 9

private:
    // Starts "slider_moving" unless the last one still plays.
    void PlaySliderSound();
    // Ticks or unticks a box without telling the dialog.
    void SetBox(const std::string& name, bool checked);
    static void OnScreenModeBoxClosed(void* userData, const std::string& name, CCustomDialog* box);
};
