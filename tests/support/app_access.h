// White-box tests' way into the application object's private parts: the loop, the run, the demo session,
// the window state and the dialogs, and the owned parts a test puts in place of the real ones.
#pragma once

#include "framework/app/kit_app_base.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"

#include <memory>
#include <utility>

namespace KitTest {

struct AppAccess {
    static auto& Loop(Kit::KitAppBase& app) { return app.mLoop; }
    static auto& Run(Kit::KitAppBase& app) { return app.mRun; }

    // A window of the test's own as the main window (null: none); the application never destroys it
    // as long as the test takes it back before the application goes.
    static void SetMainWindow(Kit::KitAppBase& app, Platform::Window* window) { app.mHWnd = window; }
    static void SetDisplay(Kit::KitAppBase& app, std::unique_ptr<Kit::DDInterface> display)
    {
        app.mDDInterface = std::move(display);
    }
    static void SetWidgetManager(Kit::KitAppBase& app, std::shared_ptr<Kit::WidgetManager> manager)
    {
        app.mWidgetManager = std::move(manager);
    }
    // The shell's own port over the widget manager in place.
    static void UseWidgetManagerPort(Kit::KitAppBase& app)
    {
        app.mWidgetPort = Kit::MakeWidgetManagerPort(app.mWidgetManager);
    }
    static void SetWidgetPort(Kit::KitAppBase& app, std::unique_ptr<Kit::AppWidgetPort> port)
    {
        app.mWidgetPort = std::move(port);
    }
};

}  // namespace KitTest
