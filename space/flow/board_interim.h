// Interim: replaced when the level script and the menus land. The level script and the menu dialogs as far
// as start-up and the board call them, with the smallest bodies that let the game run.
#pragma once

namespace Kit {
class Graphics;
class KitAppBase;
}  // namespace Kit

namespace LevelScript {
// The level-script Lua state with its functions, and its end.
void RegisterApi();
void CloseState();
// Calls a named event of the level script when the script defines it.
void CallEvent(const char* name);
}  // namespace LevelScript

namespace Menus {
// Dialog numbers of the menus.
constexpr int kOptionsId = 9;
constexpr int kLevelSelectId = 14;
constexpr int kMainMenuId = 17;
constexpr int kCreditsId = 19;
// The main menu and the level select, each added through the application.
void OpenMainMenu(Kit::KitAppBase& app);
void OpenLevelSelect(Kit::KitAppBase& app);
// Interim until the options dialog and the credits land: both only log that they were asked for.
void OpenOptions(Kit::KitAppBase& app);
// Whether a credits screen was shown (the main menu then gives way to it).
bool OpenCredits(Kit::KitAppBase& app);
// Interim until the board keeps its own menu-pause count: the front-end menus hold the board paused
// through this count; the board's pause count rises when it leaves 0 and falls when it returns to 0.
void PauseBoard(int delta);
int GetMenuPauseCount();
// Interim until the board draws its own background for the menus: black over the whole view.
void DrawBoardBackground(Kit::Graphics* g, int width, int height);
}  // namespace Menus
