// The base of the front-end menus: it holds the board paused while the menu is open, draws the menu
// backdrop, and after a stretch without input runs a screen saver that replays the menu level behind a
// mock television overlay until the player touches anything.
#pragma once

#include "space/flow/mouse_look.h"
#include "space/ui/custom_widget.h"

#include <string>

// The tweak "MainMenuScreenSaverTime": idle updates (10 ms each) before the fade to the screen saver
// begins; the saver itself starts 100 updates later.
extern int gMainMenuScreenSaverTime;
// The idle updates before the fade begins: the tweak's, or 100 when the program runs as the desktop's
// screensaver, which should show its picture soon rather than the interactive menu (the tweak keeps the
// normal menu up for a minute).
int MainMenuIdleLimit();
// Registers the front-end menus' tweaks; once at start-up, before the tweak defaults are saved.
void RegisterFrontEndTweaks();

#include "framework/graphics/value_types.h"

namespace Kit {
class Image;
class ListWidget;
}  // namespace Kit

namespace FrontEnd {
// Pixels per row of a list: its item height, else its font's height; 0 without either.
int RowHeight(const Kit::ListWidget* list);
// The selection bar's picture drawn around a list row whose bar starts at y `top` (3 pixels above the row),
// reaching `extraRight` pixels further right than usual. Its rim keeps 8 pixels clear of the row's text,
// which starts 4 pixels left of the list.
Kit::Rect SelectionBar(const Kit::ListWidget* list, int top, int extraRight = 0);
// How far left of its list the selection bar starts (pixels).
constexpr int kSelectionBarLeft = 16;
// An image through the application's loader, owned by the caller; null when there is none.
Kit::Image* LoadOwnedImage(const std::string& name);
}  // namespace FrontEnd

class CMainDialog : public CCustomDialog {
public:
    // Updates the fade to black lasts, and the saver overlay's fade in.
    static constexpr int kFadeUpdates = 100;
    // Vertical drift of the backdrop's star field (camera units per update) and its period.
    static constexpr float kBackdropStep = 5.0f;
    static constexpr float kBackdropPeriod = 38400.0f;

    explicit CMainDialog(int dialogId);
    ~CMainDialog() override;

    // Replaces the layout dialog's update: counts idle updates and starts or ends the screen saver.
    void Update() override;
    // The fade to black and the saver's overlay, over the controls.
    void DrawAfterChildren(Kit::Graphics* g) override;
    void MouseWheel(int delta) override;
    void EndDialog(const std::string& name) override;

    // Ends a running screen saver and starts the idle count again.
    void ResetIdle();
    // Called when the screen saver ended and every control was shown again.
    virtual void OnScreenSaverEnd() {}

    // For the subclasses' drawing: the board's background, the drifting stars and a dark blue veil.
    void DrawBackdrop(Kit::Graphics* g);
    // Whether the subclass's drawing is to be left out: the screen is black or the saver runs.
    bool IsBlackedOut() const;
    // The television overlay m updates after the saver started.
    void DrawNewsOverlay(Kit::Graphics* g, int m);

    int mIdleTicks = 0;
    float mBackdropScroll = 35400.0f;
    bool mScreenSaverActive = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    std::string mNewsText;

protected:
    // The board resumed, the dialog taken off, the result reported; for subclasses ending themselves.
    void FinishDialog(const std::string& name);

private:
    void StartScreenSaver();
    // The player's mouse look, switched off while the saver runs.
    MouseLook::CScopedOverride mMouseLookOverride;
    // This menu's request holds the board paused (from construction until the saver starts or it ends).
    bool mHoldsPause = false;
};
