// Everything a level may draw is built while it loads: a drone turned berserk in a level without a berserk
// pickup, and the medal dialog at the level's end, find their animations loaded, so the game neither loads
// one in play nor shows its name as a warning label.
#include <gtest/gtest.h>

#include <string>

#include "campaign_run.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/player_interface.h"
#include "space/ui/dialog_descriptions.h"
#include "space/ui/medal_dialog.h"
#include "support/game/scripted_pilot.h"

namespace {

// Game ticks flown before the drone turns berserk, and berserk before the level ends (the shield shows
// while the drone moves).
constexpr int kBerserkAtTick = 40;
constexpr int kBerserkTicks = 60;
// Updates the medal dialog is given after its fade: its medal is set up and turns a few frames.
constexpr int kMedalUpdates = kAnnouncementFadeUpdates + 30;

TEST(LateLoadRun, ABerserkDroneWithoutPickupAndAGoldMedalAtTheEndLoadNoAnimationInPlay)
{
    // The first level has no berserk pickup, so nothing in it asks for the berserk shield but the drone.
    const std::string level = "c01_first_light";
    GameDataTest::CampaignGame game(level);
    KitTest::ScriptedPilot pilot;
    bool berserkShown = false;
    int endedAt = -1;
    bool medalShown = false;
    game.Game().SetUpdateLimit(3000);
    game.Run({}, [&](CGameApp& app) {
        if (endedAt < 0) {
            pilot.Step(app);
            if (pilot.TicksFlown() == kBerserkAtTick && gPlayer && gPlayer->GetPowerMode() != 2)
                gPlayer->OnBerserkBonus();
            berserkShown = berserkShown || (gPlayer && gPlayer->GetPowerMode() == 2);
            if (pilot.TicksFlown() < kBerserkAtTick + kBerserkTicks || GameState != EGS_Playing)
                return false;
            // The level ends complete with a score above the gold one: the board shows the medal.
            Game::gContext.Score = 0;
            Game::FinishGame(EGER_Complete, 0);
            Game::EndLevel(0, false);
            endedAt = app.Clock().UpdateCount();
            return false;
        }
        if (auto* medal = dynamic_cast<CMedalDialog*>(app.GetDialog(EDI_LevelEnd)))
            medalShown = medalShown || (medal->mResult.Medal == 1 && medal->mMedalAnimation != nullptr);
        return app.Clock().UpdateCount() >= endedAt + kMedalUpdates;
    });
    for (const std::string& report : game.Game().Reports())
        ADD_FAILURE() << report;
    ASSERT_GE(endedAt, 0) << "the level was never ended";
    EXPECT_TRUE(berserkShown);
    EXPECT_TRUE(medalShown) << "no medal dialog with the gold medal";
    const std::string log = game.Game().Log();
    EXPECT_EQ(log.find("not preloaded"), std::string::npos) << log;
}

} // namespace
