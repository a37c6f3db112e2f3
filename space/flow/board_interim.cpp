// Interim: replaced when the menus land. Smallest bodies of the menus that start-up and the board call.
#include "space/flow/board_interim.h"

#include "framework/app/kit_app_base.h"

namespace Menus {

namespace {
// A framework dialog that names the menu it stands for.
void OpenNamed(Kit::KitAppBase& app, int id, const char* name)
{
    app.DoDialog(id, false, name, "", "", 0);
}
}  // namespace

void OpenMainMenu(Kit::KitAppBase& app) { OpenNamed(app, kMainMenuId, "Main menu"); }
void OpenLevelSelect(Kit::KitAppBase& app) { OpenNamed(app, kLevelSelectId, "Level select"); }
void OpenOptions(Kit::KitAppBase& app) { OpenNamed(app, kOptionsId, "Options"); }

}  // namespace Menus
