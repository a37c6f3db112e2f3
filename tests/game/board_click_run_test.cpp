// A quick click in the running program, its press and release handled in one update between two ticks as a
// touchpad's tap or a scripted click sends them: on the launcher it launches the drone, in flight it links the
// drone to the stick point it aims at for one tick; the input recording keeps both presses and its replay flies
// the same.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game_fixture.h"
#include "space/flow/board.h"
#include "space/flow/cinematic.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/flow/level_load.h"
#include "space/objects/player_interface.h"
#include "support/game/board_probe.h"

namespace {

using KitTest::GameHarness;

// The board pixel the clicks aim at: 300 units right of the drone, where the level's one stick point lies.
constexpr int kAimX = 700;
constexpr int kAimY = 300;
// Updates before the first click once the level has ticked, and between the launch and the second click.
constexpr int kWaitUpdates = 20;

// What one run saw, by the run's tick index (its first tick in the level is 0).
struct SFlight {
    int mLaunchTick = -1;  // the first tick that ended in play
    int mLinkedTicks = 0;  // ticks that ended with the drone linked
    int mTicks = 0;
};

class BoardClickRun : public ::testing::Test {
protected:
    BoardClickRun()
    {
        GameTest::WriteMinimalGame(mGame);
        // The launcher at the origin and a stick point 300 units right of it, inside a wall.
        mGame.WriteData("levels/t_click.ld",
                        "Splines = { { Name = 'coll_wall', Lines = { { {-1000,-1000,0}, {1000,-1000,0}, "
                        "{1000,1000,0}, {-1000,1000,0}, Ids = {1,1,1,1} } } } },\n"
                        "Spheres = {\n"
                        "  { Name = 'start_1', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },\n"
                        "  { Name = 'sp_1', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300, 0, 0 } },\n"
                        "}\n");
        mGame.WriteData("level_list.lua", "\"t_click\",\n");
    }
    ~BoardClickRun() override
    {
        // The debug switch is a global of the process: later runs start on the menu again.
        gSkipMainMenu = false;
    }

    // Runs the level straight from the start with the input recording's mode; with clicks, a quick click on
    // the launcher and another in flight, each press and release pushed together. Runs `ticks` ticks when
    // given, else until a while after the second click.
    SFlight Fly(int cinematicMode, bool clicks, int ticks = 0)
    {
        mGame.WriteData("tweaks.lua", "Tweaks = { Language = \"english\", SkipMainMenu = true, CinematicMode = " +
                                          std::to_string(cinematicMode) + " }\n");
        mGame.ClearScript();
        SFlight flight;
        mGame.EachTick([&flight](CGameApp&) {
            if (flight.mLaunchTick < 0 && GameState == EGS_Playing)
                flight.mLaunchTick = flight.mTicks;
            if (gPlayer && gPlayer->GetLinkedStickPoint())
                ++flight.mLinkedTicks;
            ++flight.mTicks;
        });
        int waited = 0;
        int clicked = 0;
        mGame.CloseWhen([&](CGameApp& app) {
            if (ticks > 0)
                return flight.mTicks >= ticks;
            CBoard* board = app.GetBoard();
            if (!board || board->GetLoadState() != ELS_Live || !CBoardProbe(*board).Ticked())
                return false;
            // The first click a while after the level's first tick, the second a while after the launch; the
            // run ends a while after that.
            if (clicked == 1 && flight.mLaunchTick < 0)
                return false;
            if (++waited < kWaitUpdates)
                return false;
            waited = 0;
            if (clicked == 2)
                return true;
            if (clicks)
                GameHarness::ClickAt(app, kAimX, kAimY);
            ++clicked;
            return false;
        });
        mGame.SetUpdateLimit(1500);
        gCurrentLevel = 0;
        EXPECT_EQ(mGame.Run(), 0);
        for (const std::string& report : mGame.Reports())
            ADD_FAILURE() << report;
        return flight;
    }

    GameHarness mGame;
};

TEST_F(BoardClickRun, AQuickClickLaunchesAndLinksAndTheInputRecordingReplaysIt)
{
    const SFlight played = Fly(0, true);
    EXPECT_GE(played.mLaunchTick, 0) << "the click on the launcher did not launch";
    EXPECT_EQ(played.mLinkedTicks, 1) << "the click in flight";

    const SFlight recorded = Fly(1, true);
    EXPECT_GE(recorded.mLaunchTick, 0);
    EXPECT_EQ(recorded.mLinkedTicks, 1);
    // The recording holds each click's press in the one tick that saw it.
    std::string bytes;
    {
        std::ifstream in(std::filesystem::path(mGame.WriteFolder()) / "cinematic", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(bytes.size(), static_cast<size_t>(recorded.mTicks) * Cinematic::kFrameBytes);
    int pressedTicks = 0;
    for (size_t tick = 0; tick < bytes.size() / Cinematic::kFrameBytes; ++tick)
        pressedTicks += bytes[tick * Cinematic::kFrameBytes + 8] != 0 ? 1 : 0;
    EXPECT_EQ(pressedTicks, 2);

    // Its replay, with no input of its own, launches and links at the same ticks.
    const SFlight replayed = Fly(2, false, recorded.mTicks);
    EXPECT_EQ(replayed.mLaunchTick, recorded.mLaunchTick);
    EXPECT_EQ(replayed.mLinkedTicks, 1);
}

}  // namespace
