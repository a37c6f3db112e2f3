// The game's application object: its settings, start-up and shut-down hooks, the board, the game's image
// lookup, command-line options, debug keys and the "MouseLook" setting.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "framework/app/kit_app_base.h"
#include "space/flow/game_shell_impl.h"
#include "space/flow/screen_mode.h"

class CBoard;
class CMainMenu2;

// The game's tweaks of start-up and the application.
extern int gDefaultDifficulty;    // difficulty at start-up
extern bool gPauseOnFocusLost;    // losing the focus opens the options (and so pauses)
extern std::string gStatisticsAddress;  // web page opened at exit; empty opens none
extern bool gTestLeak;            // start-up leaks one block of 492 bytes (the leak report's test)
// Registers every tweak of the game flow; once at start-up, before the tweak defaults are saved.
void RegisterGameTweaks();

class CGameApp : public Kit::KitAppBase {
public:
    CGameApp();
    ~CGameApp() override;

    void UpdateFrames() override;
    void PreTerminate() override;
    void HandleCmdLineParam(const std::string& key, const std::string& value) override;
    std::vector<std::string> ValidCmdLineOptions() const override;
    std::string OwnRunWork() const override;
    void Start() override;
    void Init() override;
    bool ChangeDirHook(const std::string& folder) override;
    Kit::DDImage* GetImage(const std::string& fileName, bool commitBits = true) override;
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool force) override;
    using Kit::KitAppBase::SwitchScreenMode;
    Kit::Widget* GetFallbackWidget() override;
    void LostFocus() override;
    bool DebugKeyDownImmediate(int key, bool ctrl, bool alt) override;
    bool DrawDirtyStuff() override;
    // The board's pointer over everything, at the last pointer position (stereo output draws it in the board).
    void DrawOverlay(Kit::Graphics* g) override;

    CBoard* GetBoard() const { return mBoard.get(); }
    // The open main menu, which sets and clears this itself; null when none.
    CMainMenu2* mMainMenu = nullptr;
    // The stop event: set once at shut-down, polled by the loader, which then gives up.
    bool StopRequested() const { return mStopEvent.load(std::memory_order_acquire); }
    // Sets the stop event and waits for a level load under way, which gives up or finishes: the run's end
    // calls it before it clears what a load reads, whichever way the run ended.
    void StopLoading();
    bool IsSwitchingScreenMode() const { return mSwitchingScreenMode; }
    bool WantsTweakWindow() const { return mTweakWindow; }
    bool IsPreparingData() const { return mPrepareData; }

private:
    // What the settings store found wrong with the settings file (kept aside, or left unread): logged, and told
    // to the player as the profile's problems are.
    void TellSettingsFileReport();
    // The pointer in the logical screen (the main window's client area, in a window and in full screen alike).
    ScreenMode::SPoint PointerInLogicalScreen();
    void PlacePointerInLogicalScreen(ScreenMode::SPoint logical);

    // The game's way to the board and to this application, installed while the application lives.
    CScopedGameShell mShell{this};
    std::unique_ptr<CBoard> mBoard;
    bool mTweakWindow = false;
    bool mSwitchingScreenMode = false;
    bool mPrepareData = false;
    bool mLevelShots = false;
    // Taken once after a font is stored, so a drawing thread never sees half a font table.
    std::recursive_mutex mFontLock;
    std::atomic<bool> mStopEvent{false};
};
