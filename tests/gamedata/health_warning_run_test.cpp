// The low-health warning in the running program on the built data set: damage that takes the drone below 15
// health arms five warnings, and the board plays them 50 sound frames apart while the level runs, none while
// it is paused.
#include <gtest/gtest.h>

#include <vector>

#include "campaign_run.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"
#include "support/game/scripted_pilot.h"

namespace {

// Sound frames (one a framework update) the board is held paused between the second and third warnings.
constexpr int kPauseFrames = 130;

TEST(HealthWarningRun, DamageBelowFifteenArmsFiveWarningsFiftySoundFramesApart)
{
    GameDataTest::CampaignGame game("c01_first_light");
    KitTest::ScriptedPilot pilot;
    int damagedAt = -1;  // sound frame of the damage
    int pausedAt = -1;
    int resumedAt = -1;
    int healthAfter = -1;
    auto warnings = [&game] {
        std::vector<int> frames;
        for (const Sound::SPlayRecord& sound : game.Game().Sounds())
            if (sound.Name == "health_warning")
                frames.push_back(sound.Frame);
        return frames;
    };
    game.Game().SetUpdateLimit(6000);
    game.Run({}, [&](CGameApp& app) {
        pilot.Step(app);
        if (damagedAt < 0 && GameState == EGS_Playing && pilot.TicksFlown() >= 50 && gPlayer) {
            // From full health to 12: across 15, so the warnings are armed.
            EXPECT_GE(gPlayer->GetHealth(), 15);
            gPlayer->Damage(gPlayer->GetHealth() - 12);
            healthAfter = gPlayer->GetHealth();
            damagedAt = Sound::GetFrameCounter();
        }
        const size_t played = warnings().size();
        if (pausedAt < 0 && played == 2) {
            Game::Shell().PauseBoard(1);
            pausedAt = Sound::GetFrameCounter();
        }
        if (pausedAt >= 0 && resumedAt < 0 && Sound::GetFrameCounter() - pausedAt >= kPauseFrames) {
            Game::Shell().PauseBoard(-1);
            resumedAt = Sound::GetFrameCounter();
        }
        // Some frames after the last warning's time, to see that no sixth one comes.
        return resumedAt >= 0 && damagedAt >= 0 && Sound::GetFrameCounter() - damagedAt > 400;
    });
    for (const std::string& report : game.Game().Reports())
        ADD_FAILURE() << report;
    ASSERT_GE(damagedAt, 0) << "the drone never flew";
    EXPECT_EQ(healthAfter, 12);
    const std::vector<int> frames = warnings();
    ASSERT_EQ(frames.size(), 5u);
    // The first at the next multiple of 50 after the damage, then every 50 frames but across the pause.
    EXPECT_EQ(frames[0], (damagedAt / 50 + 1) * 50);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i] % 50, 0) << i;
        if (i == 2) {
            EXPECT_GT(frames[i], resumedAt);
            EXPECT_LE(frames[i], resumedAt + 50);
        } else {
            EXPECT_EQ(frames[i] - frames[i - 1], 50) << i;
        }
    }
}

} // namespace
