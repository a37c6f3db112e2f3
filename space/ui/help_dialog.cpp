// The help screen.
#include "space/ui/help_dialog.h"

#include "space/flow/game_context.h"

CHelpDialog* CHelpDialog::Create()
{
    return new CHelpDialog();
}

CHelpDialog::CHelpDialog() : CCustomDialogTemplate<CDummy>(kDialogId)
{
    mCentered = true;
    LoadLayout(Game::gContext.Joystick ? "help.xml" : "mouse_help.xml");
}
