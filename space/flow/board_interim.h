// How the board and the menus open the main menu and the level select.
#pragma once

namespace Kit {
class Graphics;
class KitAppBase;
}  // namespace Kit

namespace Menus {
// The main menu and the level select, each added through the application.
void OpenMainMenu(Kit::KitAppBase& app);
void OpenLevelSelect(Kit::KitAppBase& app);
}  // namespace Menus
