// The rockets test level in the running program on the built data set: both stations load, the one over the
// launcher fires as play starts, a rocket homes on the drone as a player should see it, and once a rocket's
// blast has been drawn to its end its station is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/player_interface.h"
#include "space/objects/stoonger.h"
#include "space/objects/stoonger_station.h"
#include "space/world/sound.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;

template <class T> std::vector<T*> AllOf()
{
    std::vector<T*> out;
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* t = dynamic_cast<T*>(entity))
            out.push_back(t);
    return out;
}

TEST(RocketsRun, AStationFiresAsPlayStartsAndIsToldWhenItsRocketsBlastHasPlayed)
{
    GameHarness game;
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shot = fs::path(KIT_BINARY_DIR) / "screenshots" / "rockets_level.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);

    GameDataTest::CLevelSwitch level("t_rockets");
    int stations = -1;
    int playingAt = -1;
    int firstRocketAt = -1;
    int lockedAt = -1;
    int shotAt = -1;
    int rocketGoneAt = -1;
    int blasts = 0;
    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app) || !gPlayerEntity)
            return false;
        CBoard* board = app.GetBoard();
        const int t = gTickCount;
        const std::vector<CStoongerStation*> all = AllOf<CStoongerStation>();
        if (stations < 0) {
            stations = static_cast<int>(all.size());
            // While the creeper row is a stand-in that counts for nothing, the goal would be met at once.
            if (Game::gContext.CreepersTotal == 0)
                Game::gContext.CreepersTotal = 1;
        }
        // Launch the drone along the corridor under the first station.
        GameDataTest::AimAt(*board, Vector2(600, 0));
        if (t >= 20 && t < 40)
            board->SetFireHeld();
        else
            board->ClearFireHeld();
        if (playingAt < 0 && GameState == EGS_Playing)
            playingAt = t;
        const CStoongerStation* first = nullptr;
        for (const CStoongerStation* station : all)
            if (station->GetPos() == Vector2(0, 200))
                first = station;
        if (!first)
            return false;
        if (firstRocketAt < 0 && first->GetShooted() > 0)
            firstRocketAt = t;
        // The picture: a rocket homing on the drone, so both are in view.
        for (const CStoonger* rocket : AllOf<CStoonger>())
            if (lockedAt < 0 && rocket->GetState() == CStoonger::ES_Locked)
                lockedAt = t;
        if (shotAt < 0 && lockedAt >= 0 && t >= lockedAt + 15) {
            shotAt = t;
            game.ShotAt(app.Clock().UpdateCount() + 1, shot);
        }
        if (firstRocketAt >= 0 && rocketGoneAt < 0 && first->GetShooted() == 0)
            rocketGoneAt = t;
        return t > 900 || (rocketGoneAt >= 0 && t > rocketGoneAt + 5);
    });
    game.SetUpdateLimit(8000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    for (const Sound::SPlayRecord& sound : game.Sounds())
        blasts += sound.Name == "stoonger_destroy";

    EXPECT_EQ(stations, 2);
    ASSERT_GE(playingAt, 0) << "play never started";
    ASSERT_GE(firstRocketAt, 0) << "the station over the launcher never fired";
    EXPECT_LE(firstRocketAt - playingAt, 2);
    EXPECT_GE(lockedAt, 0) << "no rocket locked on the drone";
    EXPECT_TRUE(fs::exists(shot));
    ASSERT_GE(rocketGoneAt, 0) << "no blast of the station's rocket was drawn to its end";
    EXPECT_GE(blasts, 1);
}

} // namespace
