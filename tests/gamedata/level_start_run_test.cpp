// Every campaign level in the running program on the built data set, as the player finds it on the launcher: no
// star is lit and no point scored before the drone is launched (a star near the launcher would light itself).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/player_interface.h"
#include "space/objects/star.h"
#include "space/world/world_clock.h"
#include "tests/gamedata/campaign_run.h"
#include "tests/gamedata/level_switch.h"

namespace {

// What a level showed after a second and a half on the launcher.
struct SOnLauncher {
    int Ticks = 0;
    int Lit = 0;
    int Score = 0;
    bool Waiting = false;
};

TEST(LevelStartRun, NoStarIsLitOnTheLauncher)
{
    // Ticks on the launcher: the drone's reach is in place from the first.
    constexpr int kWaitTicks = 150;
    KitTest::GameHarness game;
    game.UseDataFolder(std::filesystem::path(KIT_GAME_RUN_DIR) / "data");
    size_t next = 0;
    std::unique_ptr<GameDataTest::CLevelSwitch> level;
    int firstTick = -1;
    std::map<std::string, SOnLauncher> seen;
    game.SetUpdateLimit(20000);
    game.CloseWhen([&](CGameApp& app) {
        if (!level) {
            if (next == GameDataTest::kCampaign.size())
                return true;
            level = std::make_unique<GameDataTest::CLevelSwitch>(GameDataTest::kCampaign[next]);
            firstTick = -1;
        }
        if (!level->Step(app))
            return false;
        // A level's script message (First Light's greeting) waits aside: the game runs on meanwhile.
        if (firstTick < 0)
            firstTick = gTickCount;
        if (gTickCount - firstTick < kWaitTicks)
            return false;
        SOnLauncher& found = seen[GameDataTest::kCampaign[next]];
        found.Ticks = gTickCount - firstTick;
        for (CStar* star : GameDataTest::EntitiesOf<CStar>())
            found.Lit += star->IsCollected() ? 1 : 0;
        found.Score = gPlayer ? gPlayer->GetScore()->Score : -1;
        found.Waiting = Game::GetGameState() == EGS_WaitingForInput;
        level.reset();
        ++next;
        return false;
    });
    EXPECT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;
    ASSERT_EQ(seen.size(), GameDataTest::kCampaign.size());
    for (const auto& [name, found] : seen) {
        SCOPED_TRACE(name);
        EXPECT_GE(found.Ticks, kWaitTicks);
        EXPECT_TRUE(found.Waiting) << "the drone left the launcher by itself";
        EXPECT_EQ(found.Lit, 0);
        EXPECT_EQ(found.Score, 0);
    }
}

}  // namespace
