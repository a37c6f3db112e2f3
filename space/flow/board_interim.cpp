// The board's way into the front-end menus.
#include "space/flow/board_interim.h"

#include "framework/app/kit_app_base.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"

namespace Menus {

void OpenMainMenu(Kit::KitAppBase& app) { app.AddDialog(new CMainMenu2()); }
void OpenLevelSelect(Kit::KitAppBase& app) { app.AddDialog(new CLevelSelectDialog()); }

}  // namespace Menus
