// A headless application with a widget manager of 800x600 for the dialog tests: layout files written into a
// data folder, the sounds the controls play recorded, deferred deletions carried out, reports recorded.
#pragma once

#include "app/app_fixture.h"
#include "app/loop_fixture.h"
#include "framework/widgets/widget_manager.h"
#include "space/flow/game_app.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/flow/joystick.h"
#include "space/flow/level_script.h"
#include "space/foundation/localize.h"
#include "space/world/sound.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "support/data_folder.h"
#include "support/report_recorder.h"

#include <string>
#include <utility>
#include <vector>

namespace DialogTest {

using KitTest::DeletingPort;

// TApp: the game's application, or a test's own derived from it.
template <class TApp = CGameApp>
class DialogFixtureOf : public KitTest::AppTest {
protected:
    DialogFixtureOf()
    {
        mApp.Screen().mWidth = 800;
        mApp.Screen().mHeight = 600;
        auto manager = std::make_shared<Kit::WidgetManager>(&mApp);
        manager->mWidth = 800;
        manager->mHeight = 600;
        mPort = new DeletingPort;
        mApp.InstallParts({.mWidgetManager = manager, .mWidgetPort = std::unique_ptr<Kit::AppWidgetPort>(mPort)});
        Sound::SetPlayHook([this](const Sound::SPlayRecord& r) { mSounds.push_back(r.Name); });
        InstallImageCache();
        Game::gContext = {};
        Joystick::gButton0 = Joystick::EBS_Up;
    }
    ~DialogFixtureOf() override
    {
        Sound::SetPlayHook({});
        ClearImageCache();
        FreeStrings();
        Game::gContext = {};
        Joystick::gButton0 = Joystick::EBS_Up;
    }

    Kit::WidgetManager& Manager() { return *mApp.GetWidgetManager(); }
    // One application update: the widgets' updates, then the deferred deletions.
    void Update()
    {
        Manager().UpdateFrame();
        mApp.ProcessSafeDeleteList();
    }
    // A left click (press and release) at a screen point.
    void Click(int x, int y)
    {
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
    std::vector<std::string> TakeSounds() { return std::exchange(mSounds, {}); }

    KitTest::ScopedDataFolder mFolder;
    KitTest::ReportRecorder mReports;
    // The game's application: images are found as the game finds them (any extension, PNG first).
    TApp mApp;
    DeletingPort* mPort = nullptr;
    std::vector<std::string> mSounds;
};

using DialogFixture = DialogFixtureOf<>;

}  // namespace DialogTest
