// The game shell over the board (while one exists) and the game application (null in tests without one).
#pragma once

#include "space/flow/game_shell.h"

class CGameApp;

class CGameShell final : public IGameShell {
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

private:
    CGameApp* mApp;
};

// Installs a shell for its lifetime and puts the previous one back.
class CScopedGameShell {
public:
    explicit CScopedGameShell(CGameApp* app) : mShell(app), mPrevious(Game::SetShell(&mShell)) {}
    ~CScopedGameShell() { Game::SetShell(mPrevious); }
    CScopedGameShell(const CScopedGameShell&) = delete;
    CScopedGameShell& operator=(const CScopedGameShell&) = delete;

private:
    CGameShell mShell;
    IGameShell* mPrevious;
};
