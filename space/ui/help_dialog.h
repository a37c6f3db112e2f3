// The help screen: the controls, laid out for the joystick when one was found, else for the mouse.
#pragma once

#include "space/ui/custom_widget.h"

class CHelpDialog : public CCustomDialogTemplate<CDummy> {
public:

    // A new help dialog; the caller sets its user data and callback and adds it to the application.
    static CHelpDialog* Create();

    CHelpDialog();
};
