// Temporary overrides of the player's mouse-look choice, counted so that they may nest.
#include "space/flow/mouse_look.h"

#include "space/flow/game_context.h"

namespace MouseLook {

namespace {
int gActiveOverrides = 0;
bool gSavedChoice = false;
}  // namespace

void CScopedOverride::Begin()
{
    if (mActive)
        return;
    mActive = true;
    if (gActiveOverrides++ == 0)
        gSavedChoice = Game::gContext.MouseLook;
    Game::gContext.MouseLook = false;
}

void CScopedOverride::End()
{
    if (!mActive)
        return;
    mActive = false;
    if (--gActiveOverrides == 0)
        Game::gContext.MouseLook = gSavedChoice;
}

bool PlayerChoice()
{
    return gActiveOverrides > 0 ? gSavedChoice : Game::gContext.MouseLook;
}

}  // namespace MouseLook
