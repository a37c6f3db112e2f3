// The help screen.
#include "space/ui/help_dialog.h"

#include "space/flow/game_context.h"
#include "space/ui/dialog_descriptions.h"

CHelpDialog* CHelpDialog::Create()
{
    return new CHelpDialog();
}

CHelpDialog::CHelpDialog() : CCustomDialogTemplate<CDummy>(EDI_Help)
{
    mCentered = true;
    // The joystick layout is chosen whenever the context reports a joystick, the mouse layout
    // otherwise; it is chosen once, here.
    LoadLayout((Game::gContext.Joystick ? Dialogs::kJoystickHelp : Dialogs::kMouseHelp).Layout);
}
