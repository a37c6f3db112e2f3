// How the board opens the front-end menus, and the interim parts the menus call until the options dialog,
// the credits and the board's own menu pause and menu background land.
#pragma once

namespace Kit {
class Graphics;
class KitAppBase;
}  // namespace Kit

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
