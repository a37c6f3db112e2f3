// The board's way into the front-end menus, and the interim options, credits, menu pause and menu background.
#include "space/flow/board_interim.h"

#include "framework/app/kit_app_base.h"
#include "framework/graphics/graphics.h"
#include "space/flow/board.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/ui/level_select_dialog.h"
#include "space/ui/main_menu.h"

namespace Menus {

namespace {
// Pause requests of the open front-end menus.
int gMenuPauseCount = 0;
}  // namespace

void OpenMainMenu(Kit::KitAppBase& app) { app.AddDialog(new CMainMenu2()); }
void OpenLevelSelect(Kit::KitAppBase& app) { app.AddDialog(new CLevelSelectDialog()); }
void OpenOptions(Kit::KitAppBase&) { LogInfo("Options dialog requested\n"); }
bool OpenCredits(Kit::KitAppBase&)
{
    LogInfo("Credits requested\n");
    return false;
}

void PauseBoard(int delta)
{
    const int before = gMenuPauseCount;
    gMenuPauseCount += delta;
    CBoard* board = gBoard;
    if (!board)
        return;
    if (before == 0 && gMenuPauseCount != 0) {
        ++board->mPauseCount;
    } else if (before != 0 && gMenuPauseCount == 0) {
        CHECK(board->mPauseCount > 0);
        if (board->mPauseCount > 0)
            --board->mPauseCount;
    }
}

int GetMenuPauseCount()
{
    return gMenuPauseCount;
}

void DrawBoardBackground(Kit::Graphics* g, int width, int height)
{
    g->mColor = Kit::Color(0, 0, 0, 255);
    g->FillRect(0, 0, width, height);
}

}  // namespace Menus
