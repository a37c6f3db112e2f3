// What the application shares with the desktop: screensaver mode, idle blanking and a web page being opened.
#pragma once

#include "framework/app/screensaver_state.h"
#include "framework/app/web_page_opening.h"

namespace Kit {

// The three parts kit_app_screensaver.cpp serves, each with its own rules and test.
struct DesktopState {
    ScreenSaverFilter mSaver;
    IdleBlanking mIdle;
    WebPageOpening mWeb;
};

}  // namespace Kit
