// The installed game shell and the one that does nothing before the application installs its own.
#include "space/flow/game_shell.h"

#include <atomic>

int gMenuPause = 0;

namespace {

class CNoShell final : public IGameShell {
public:
    void ShowQuestionMark(const std::string&, const Vector2&) override {}
    void ShowHelpOnce() override {}
    void HoldBoard() override {}
    void PauseBoard(int delta) override { gMenuPause += delta; }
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
};

CNoShell gNoShell;
// Read by the loader thread (the stop event) while the main thread may install another.
std::atomic<IGameShell*> gShell{&gNoShell};

}  // namespace

namespace Game {

IGameShell& Shell()
{
    return *gShell.load(std::memory_order_acquire);
}

IGameShell* SetShell(IGameShell* shell)
{
    IGameShell* previous = gShell.exchange(shell ? shell : &gNoShell, std::memory_order_acq_rel);
    return previous == &gNoShell ? nullptr : previous;
}

}  // namespace Game
