// How the board opens the front-end menus, and the interim options and credits until those dialogs land.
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
}  // namespace Menus
