// The game's one way from its objects, dialogs and level script to the board, its HUD and the application: what
// they ask of each. The game application installs the real one at start-up; until then the board's side and the
// HUD do nothing and the application's side reaches the running application, if any (game_shell_impl.h).
#pragma once

#include <memory>
#include <string>

#include "space/flow/ui_mediator.h"
#include "space/foundation/math_helpers.h"

namespace Kit {
class DDImage;
class Dialog;
class Graphics;
}  // namespace Kit
class CMainMenu2;

// The HUD's calls (IUImediator) reach the board's HUD while a board exists.
class IGameShell : public IUImediator {
public:
    virtual ~IGameShell() = default;

    // The board: question marks and help, each holding the board paused until its dialog ends.
    virtual void ShowQuestionMark(const std::string& id, const Vector2& worldPoint) = 0;
    virtual void ShowHelpOnce() = 0;
    // The level script's StopGame: one more pause, which the next dialog command takes back.
    virtual void HoldBoard() = 0;
    // The menus' hold (+1) and release (-1) of the board's pause.
    virtual void PauseBoard(int delta) = 0;
    // The menus' holds now taken and not given back: one count whichever shell is installed, kept while no
    // board exists (a menu shown without a board, as in tests).
    virtual int MenuHolds() const = 0;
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

    // The application's dialogs. A dialog shown is the application's to delete; without an application it is
    // deleted at once and the answer is false.
    virtual bool ShowDialog(Kit::Dialog* dialog) = 0;
    // Takes the dialog (or the one open under the number) off the screen; nothing if it is not open.
    virtual void CloseDialog(Kit::Dialog* dialog) = 0;
    virtual void CloseDialog(int dialogId) = 0;
    // Whether this dialog is the one open under the number (false without an application).
    virtual bool IsDialogOpen(int dialogId, const Kit::Dialog* dialog) = 0;
    // An error box with the program's title and one OK button, telling a data file that cannot be read (the
    // message names it); a demo's playback keeps it for its stop to name (Kit::DemoSession::NoteUnreadableData).
    virtual void ShowError(const std::string& message) = 0;
    // A picture of the data, the caller's own; null without an application or the picture.
    virtual std::unique_ptr<Kit::DDImage> LoadPicture(const std::string& name) = 0;
    // Where the pointer was last seen in the window; false (x and y untouched) without a window.
    virtual bool LastPointerPosition(int& x, int& y) const = 0;
    // The program runs as the desktop's screensaver (false without an application).
    virtual bool RunsAsScreenSaver() const = 0;
    // The screen mode the options show and choose: full screen, drawing in 3D, and whether the display's 3D test
    // ran and found nothing against it.
    virtual bool IsFullScreen() const = 0;
    virtual bool Draws3D() const = 0;
    virtual bool Passed3DTest() const = 0;
    virtual void SwitchScreenMode(bool fullScreen, bool use3D) = 0;
    // The player's volumes, 0 to 1, and the custom pointer pictures (0 and off without an application).
    virtual double MusicVolume() const = 0;
    virtual void SetMusicVolume(double volume) = 0;
    virtual double SfxVolume() const = 0;
    virtual void SetSfxVolume(double volume) = 0;
    virtual bool CustomCursors() const = 0;
    virtual void SetCustomCursors(bool on) = 0;
    // The player's quit.
    virtual void Quit() = 0;
    // Opens the web page in the desktop's browser, the page being the last thing the run does (the caller
    // quits next); false when the browser cannot be asked.
    virtual bool OpenWebPageAtQuit(const std::string& address) = 0;
    // An outside fact the run depends on (a file being there): written into the demo being recorded, or
    // replaced by the recorded one while a demo plays.
    virtual void KeepForDemo(bool& fact) = 0;
};

namespace Game {
// The installed shell, or one that does nothing.
IGameShell& Shell();
// Installs the shell (null: the bare one); returns the one it replaces (null: the bare one).
IGameShell* SetShell(IGameShell* shell);

// Installs a shell for its lifetime and puts the previous one back.
class CShellScope {
public:
    explicit CShellScope(IGameShell& shell) : mPrevious(SetShell(&shell)) {}
    ~CShellScope() { SetShell(mPrevious); }
    CShellScope(const CShellScope&) = delete;
    CShellScope& operator=(const CShellScope&) = delete;

private:
    IGameShell* mPrevious;
};
}  // namespace Game
