// The boss level in the running program on the built data set: the boss roams, charges on a star the drone lit
// and pulls it in, an enraged drone's touch kills it (its health lowered to one hit), and it explodes and plays
// its death out off screen, after which it is out of the goal, counts as the one creeper and the level is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "level_switch.h"
#include "space/flow/board.h"
#include "space/flow/game_app.h"
#include "space/flow/game_context.h"
#include "space/objects/bonus.h"
#include "space/objects/player_interface.h"
#include "space/objects/star.h"
#include "space/objects/vibe_master.h"
#include "space/world/camera.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/world_clock.h"
#include "support/game/game_harness.h"
#include "support/game/run_state_resets.h"

namespace {

namespace fs = std::filesystem;
using KitTest::GameHarness;
using VibeMaster::CVibeMaster;

bool Played(const GameHarness& game, const std::string& name)
{
    const auto& sounds = game.Sounds();
    return std::any_of(sounds.begin(), sounds.end(), [&](const auto& sound) { return sound.Name == name; });
}

template <class T>
T* Find()
{
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* found = dynamic_cast<T*>(entity))
            return found;
    return nullptr;
}

// Keeps the drone at a point, at rest, so the camera shows what a test wants.
void Pin(const Vector2& at)
{
    gPlayerEntity->ResetPos(at);
    if (Physics::IBody* body = gPlayerEntity->GetBody())
        body->SetVelocity(Vector2());
}

TEST(BossRun, TheBossChargesDiesOffScreenAndWinsTheCreepersGoal)
{
    GameHarness game;
    Stars::ResetRunStateForTesting();
    game.UseDataFolder(fs::path(KIT_GAME_RUN_DIR) / "data");
    const fs::path shots = fs::path(KIT_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);

    GameDataTest::CLevelSwitch level("t_boss");
    bool launched = false;
    int chargedAt = -1, dyingAt = -1, deadAt = -1, goneAt = -1;
    bool pulledIn = false;
    // Several game ticks may pass in one update: each step below runs once, at the first update at or past its
    // tick.
    bool roamShot = false, starLit = false, chargeShot = false, enraged = false, dyingShot = false;
    bool offScreenAtEnd = false;
    bool bonusFreedAtBoss = false;
    bool bonusHidden = false;
    bool won = false;
    bool outOfGoal = false;
    int creepers = -1;
    Vector2 corner;
    game.CloseWhen([&](CGameApp& app) {
        if (!level.Step(app) || !gPlayerEntity)
            return false;
        CBoard* board = app.GetBoard();
        const int t = gTickCount;
        auto* boss = Find<CVibeMaster>();
        if (!boss)
            return t > 200;
        // Launch towards the boss.
        if (!launched) {
            GameDataTest::AimAt(*board, boss->GetPos());
            if (t >= 10 && t < 30)
                board->SetFireHeld();
            else if (t >= 30)
                board->ClearFireHeld();
            launched = t > 30 && GameState == EGS_Playing;
            if (launched) {
                // One enraged touch kills it: its health is read at its reset (every level start reloads the
                // tweaks, so the value is set just for this reset).
                const int health = gVibeMasterTweaks.Health;
                gVibeMasterTweaks.Health = 20;
                boss->Reset();
                gVibeMasterTweaks.Health = health;
            }
            return t > 400;
        }
        const int update = app.Clock().UpdateCount();
        const int state = boss->GetState();
        if (state <= CVibeMaster::ES_Attacking && chargedAt < 0) {
            Pin(boss->GetPos() + Vector2(-260, -100));
            // The camera has caught up with the drone by then.
            if (t >= 140 && !roamShot) {
                roamShot = true;
                game.ShotAt(update + 1, shots / "boss_roaming.png");
                auto* bonus = Find<CBonus>();
                bonusHidden = bonus && bonus->GetTypeFlags() == ETF_Inactive;
            }
            // A star of the boss's lit by the drone's touch.
            if (t >= 150 && !starLit && !boss->GetStars().empty()) {
                starLit = true;
                Physics::SContacts contacts;
                contacts.Count = 1;
                contacts.Contacts[0].Other = gPlayerEntity;
                dynamic_cast<CStar*>(boss->GetStars()[0])->OnContact(contacts);
            }
            if (state == CVibeMaster::ES_Charging)
                chargedAt = t;
            return t > 2000;
        }
        if (dyingAt < 0) {
            Pin(boss->GetPos() + Vector2(-300, 150));
            if (t >= chargedAt + 120 && !chargeShot) {
                chargeShot = true;
                game.ShotAt(update + 1, shots / "boss_charging.png");
                const auto& pool = boss->GetAbsorbed();
                for (const auto& entry : pool.Entries)
                    pulledIn = pulledIn || (entry.Object && (entry.Object->GetPos() - entry.StartPos).Length() > 1.0f);
            }
            if (t >= chargedAt + 140 && !enraged) {
                enraged = true;
                gPlayer->OnBerserkBonus();
            }
            if (t > chargedAt + 140 && gPlayer->GetPowerMode() != 0 && state == CVibeMaster::ES_Charging)
                Pin(boss->GetPos() + Vector2(0, 40));
            if (state == CVibeMaster::ES_Dying)
                dyingAt = t;
            return state > CVibeMaster::ES_Dying || state == CVibeMaster::ES_Roaming || t > chargedAt + 400;
        }
        if (deadAt < 0) {
            if (t < dyingAt + 150) {
                Pin(boss->GetPos() + Vector2(-300, 0));
                if (t >= dyingAt + 100 && !dyingShot) {
                    dyingShot = true;
                    game.ShotAt(update + 1, shots / "boss_dying.png");
                }
            } else {
                // Off to the corner of the level farthest from the boss before it explodes.
                if (corner == Vector2()) {
                    const Vector2 b = boss->GetPos();
                    corner = Vector2(b.x > 0 ? -1250.0f : 1250.0f, b.y > 0 ? -750.0f : 750.0f);
                }
                Pin(corner);
            }
            if (state == CVibeMaster::ES_Dead) {
                deadAt = t;
                auto* bonus = Find<CBonus>();
                bonusFreedAtBoss = bonus && bonus->GetTypeFlags() == (ETF_Pickup | ETF_Entity) &&
                                   bonus->GetPos() == boss->GetPos();
            }
            return t > dyingAt + 600;
        }
        Pin(corner);
        if (goneAt < 0 && boss->GetAnimationCount() == 0) {
            goneAt = t;
            const Vector2 d = boss->GetPos() - gCamera.ViewPos;
            offScreenAtEnd = std::fabs(d.x) > 400.0f + 64.0f || std::fabs(d.y) > 300.0f + 64.0f;
        }
        if (goneAt >= 0 && t >= goneAt + 20) {
            won = GameState == EGS_Finishing && GameEndReason == EGER_Complete;
            outOfGoal = std::find(Game::gContext.GoalTargets.begin(), Game::gContext.GoalTargets.end(), boss) ==
                        Game::gContext.GoalTargets.end();
            creepers = gPlayer->GetScore()->Creepers;
        }
        return goneAt >= 0 && t > goneAt + 20;
    });
    game.SetUpdateLimit(6000);
    ASSERT_EQ(game.Run(), 0);
    for (const std::string& report : game.Reports())
        ADD_FAILURE() << report;

    ASSERT_TRUE(launched);
    ASSERT_GE(chargedAt, 0) << "the boss never charged on the lit star";
    EXPECT_TRUE(pulledIn) << "the caught star was not pulled towards the boss";
    ASSERT_GE(dyingAt, 0) << "the enraged touch did not kill the boss";
    ASSERT_GE(deadAt, 0) << "the boss never exploded";
    EXPECT_NEAR(deadAt - dyingAt, 300, 2) << "3 s from the fatal hit to the explosion";
    EXPECT_TRUE(bonusHidden) << "the bonus showed before the boss died";
    EXPECT_TRUE(bonusFreedAtBoss);
    ASSERT_GE(goneAt, 0) << "the death animation never finished";
    EXPECT_TRUE(offScreenAtEnd);
    EXPECT_TRUE(outOfGoal);
    EXPECT_EQ(creepers, 1);
    EXPECT_TRUE(won) << "the creepers goal did not complete";
    for (const char* sound : {"vibe_master_chrg", "vibe_master_damage", "vibe_master_death"})
        EXPECT_TRUE(Played(game, sound)) << sound;
    for (const char* shot : {"boss_roaming.png", "boss_charging.png", "boss_dying.png"})
        EXPECT_TRUE(fs::exists(shots / shot)) << shot;
}

} // namespace
