// Interim: replaced when the level script and the menus land. The level script and the menu dialogs as far
// as start-up and the board call them, with the smallest bodies that let the game run.
#pragma once

namespace Kit {
class KitAppBase;
}

namespace LevelScript {
// The level-script Lua state with its functions, and its end.
void RegisterApi();
void CloseState();
// Calls a named event of the level script when the script defines it.
void CallEvent(const char* name);
}  // namespace LevelScript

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
