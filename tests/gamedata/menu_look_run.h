// A look test's run of the program over the menu level with the built data set: once the logos are over and the
// main menu is open, the test schedules its steps from that update on; the run closes after the last of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/logo_sequence.h"
#include "space/world/starfield.h"
#include "support/game/game_harness.h"

namespace GameDataTest {

// `schedule` gets the update the menu opened at and returns the update after which the run closes. Every report
// of the run fails the test.
inline void RunOverMenu(KitTest::GameHarness& game, const std::function<int(int menuAt)>& schedule)
{
    int menuAt = -1;
    int lastUpdate = 0;
    game.CloseWhen([&](CGameApp& app) {
        if (menuAt >= 0 || !LogoSequence::IsDone() || app.GetBoard()->GetLoadState() != ELS_Live || !app.mMainMenu)
            return false;
        menuAt = app.Clock().UpdateCount();
        lastUpdate = schedule(menuAt);
        return false;
    });
    game.CloseWhen([&](CGameApp& app) { return menuAt >= 0 && app.Clock().UpdateCount() >= lastUpdate; });
    game.SetUpdateLimit(3000);
    EXPECT_EQ(game.Run(), 0);
    // The star field keeps the pictures of the run that loaded them; that run's image cache is gone now.
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
}

}  // namespace GameDataTest
