// The game shells: the bare one that reaches only the application, and the one over the board and the game
// application as well.
#pragma once

#include "space/flow/game_shell.h"

class CGameApp;

// The shell while the game application has not installed its own: the board's side does nothing (the menus'
// holds are only counted), the application's side reaches the running application (`Kit::gKitAppBase`) while
// there is one. Test shells derive from it and replace what they watch.
class CBareGameShell : public IGameShell {
public:
    void ShowQuestionMark(const std::string&, const Vector2&) override {}
    void ShowHelpOnce() override {}
    void HoldBoard() override {}
    void PauseBoard(int delta) override { AddMenuHolds(delta); }
    int MenuHolds() const override;
    void RequestLevel(const std::string&) override {}
    void RequestNextLevel() override {}
    void ResetBoardLevel() override {}
    void ReplayLiveLevel() override {}
    void FocusBoard() override {}
    void DrawBackdrop(Kit::Graphics*) override {}
    void ShowHudParts(int) override {}
    void HideHudParts(int) override {}
    void MovePointer(int, int) override {}
    void HoldFire(bool) override {}
    void EnablePointerInput(bool) override {}
    void ShowReplayPointer(int) override {}
    void ShowSkipButton(bool) override {}
    void OpenMainMenu() override {}
    void OpenLevelSelect() override {}
    void MainMenuOpened(CMainMenu2*) override {}
    void MainMenuClosed(CMainMenu2*) override {}
    void EndWithFailure() override {}
    bool StopRequested() const override { return false; }

    void ShowBonusGain(const std::string&) override {}
    void ShowTutorialMessage(const std::string&, SColor, float, float) override {}
    void SetFullscreenFade(int) override {}
    void ShowStarCombo(int, int) override {}
    void ShowKillCombo(int, int) override {}
    void ShowStarComboScore(int, int) override {}
    void ShowKillComboScore(int, int) override {}
    void UpdateProgressHint() override {}
    void ShowRocketKill() override {}
    void AddStatusText(const Vector2&, int, const char*) override {}

    bool ShowDialog(Kit::Dialog* dialog) override;
    void CloseDialog(Kit::Dialog* dialog) override;
    void CloseDialog(int dialogId) override;
    bool IsDialogOpen(int dialogId, const Kit::Dialog* dialog) override;
    void ShowError(const std::string& message) override;
    std::unique_ptr<Kit::DDImage> LoadPicture(const std::string& name) override;
    bool LastPointerPosition(int& x, int& y) const override;
    bool RunsAsScreenSaver() const override;
    bool IsFullScreen() const override;
    bool Draws3D() const override;
    bool Passed3DTest() const override;
    void SwitchScreenMode(bool fullScreen, bool use3D) override;
    double MusicVolume() const override;
    void SetMusicVolume(double volume) override;
    double SfxVolume() const override;
    void SetSfxVolume(double volume) override;
    bool CustomCursors() const override;
    void SetCustomCursors(bool on) override;
    void Quit() override;
    bool OpenWebPageAtQuit(const std::string& address) override;
    void KeepForDemo(bool& fact) override;

protected:
    // Adds to the menus' holds and returns the count before.
    static int AddMenuHolds(int delta);
};

// The game shell over the board (while one exists) and the game application (null in tests without one).
class CGameShell final : public CBareGameShell {
public:
    explicit CGameShell(CGameApp* app) : mApp(app) {}

    void ShowQuestionMark(const std::string& id, const Vector2& worldPoint) override;
    void ShowHelpOnce() override;
    void HoldBoard() override;
    void PauseBoard(int delta) override;
    void RequestLevel(const std::string& name) override;
    void RequestNextLevel() override;
    void ResetBoardLevel() override;
    void ReplayLiveLevel() override;
    void FocusBoard() override;
    void DrawBackdrop(Kit::Graphics* g) override;
    void ShowHudParts(int bits) override;
    void HideHudParts(int bits) override;
    void MovePointer(int x, int y) override;
    void HoldFire(bool held) override;
    void EnablePointerInput(bool enabled) override;
    void ShowReplayPointer(int mode) override;
    void ShowSkipButton(bool shown) override;
    void OpenMainMenu() override;
    void OpenLevelSelect() override;
    void MainMenuOpened(CMainMenu2* menu) override;
    void MainMenuClosed(CMainMenu2* menu) override;
    void EndWithFailure() override;
    bool StopRequested() const override;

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

private:
    CGameApp* mApp;
};

// The game shell installed for its lifetime (the game application's, or a test's without one).
class CScopedGameShell {
public:
    explicit CScopedGameShell(CGameApp* app) : mShell(app), mScope(mShell) {}

private:
    CGameShell mShell;
    Game::CShellScope mScope;
};
