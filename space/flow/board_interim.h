// Interim: replaced when the menus land. The menu dialogs as far as start-up and the board call them, with
// the smallest bodies that let the game run.
#pragma once

namespace Kit {
class KitAppBase;
}

namespace Menus {
// Dialog numbers of the menus.
constexpr int kMainMenuId = 17;
constexpr int kLevelSelectId = 18;
constexpr int kOptionsId = 19;
// The main menu, the level select and the in-game options, each added through the application.
void OpenMainMenu(Kit::KitAppBase& app);
void OpenLevelSelect(Kit::KitAppBase& app);
void OpenOptions(Kit::KitAppBase& app);
}  // namespace Menus
