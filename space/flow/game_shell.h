// The game's one way from its objects, dialogs and level script to the board and the application: what they ask
// of either. The game application installs the real one at start-up; until then every call does nothing.
#pragma once

#include <string>

#include "space/foundation/math_helpers.h"

namespace Kit {
class Graphics;
}
class CMainMenu2;

class IGameShell {
public:
    virtual ~IGameShell() = default;

    // The board: question marks and help, each holding the board paused until its dialog ends.
    virtual void ShowQuestionMark(const std::string& id, const Vector2& worldPoint) = 0;
    virtual void ShowHelpOnce() = 0;
    // The level script's StopGame: one more pause, which the next dialog command takes back.
    virtual void HoldBoard() = 0;
    // The menus' hold (+1) and release (-1) of the board's pause.
    virtual void PauseBoard(int delta) = 0;
    // A named level (empty: the level list's next entry) loads at the next update.
    virtual void RequestLevel(const std::string& name) = 0;
    // The level list's next entry, the board taking the keyboard focus (the level select's start).
    virtual void RequestNextLevel() = 0;
    // The board's side of a level restart (input, view, ramps, tweaks).
    virtual void ResetBoardLevel() = 0;
    // The menu level plays again from its start, unless a load owns the scene (the front end's screen saver).
    virtual void ReplayLiveLevel() = 0;
    // The keyboard focus back to the board.
    virtual void FocusBoard() = 0;
    // The level's backdrop, drawn even where the level goes without it (the menus).
    virtual void DrawBackdrop(Kit::Graphics* g) = 0;
    // What the level script steers: HUD parts (bits), the pointer, the fire button, whether the pointer steers,
    // the tutorial's replay pointer (0 none, 1 to 3 the button pictures) and the tutorial's "Skip" button.
    virtual void ShowHudParts(int bits) = 0;
    virtual void HideHudParts(int bits) = 0;
    virtual void MovePointer(int x, int y) = 0;
    virtual void HoldFire(bool held) = 0;
    virtual void EnablePointerInput(bool enabled) = 0;
    virtual void ShowReplayPointer(int mode) = 0;
    virtual void ShowSkipButton(bool shown) = 0;

    // The application: the front end's menus, the open main menu, a failed run and the stop at shut-down.
    virtual void OpenMainMenu() = 0;
    virtual void OpenLevelSelect() = 0;
    // The main menu tells it opened (the menu) or closed (null, when it was the open one).
    virtual void MainMenuOpened(CMainMenu2* menu) = 0;
    virtual void MainMenuClosed(CMainMenu2* menu) = 0;
    // Ends the run with exit code 1.
    virtual void EndWithFailure() = 0;
    // The stop event of shut-down; safe on the loader thread.
    virtual bool StopRequested() const = 0;
};

// The pause the menus hold through IGameShell::PauseBoard: the board's while one exists, else only this count
// (a menu shown without a board, as in tests).
extern int gMenuPause;

namespace Game {
// The installed shell, or one that does nothing.
IGameShell& Shell();
// Installs the shell (null: the one that does nothing); returns the one it replaces.
IGameShell* SetShell(IGameShell* shell);
}  // namespace Game
