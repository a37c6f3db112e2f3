// The boss's behaviour: touches during a charge, contacts, the dodge, the charge and its blast, the bonus it
// hides, its death and the tweaks it leaves unread.
#include <cmath>

#include "space/objects/bonus.h"
#include "space/objects/debris.h"
#include "space/objects/static_obj.h"
#include "support/game/run_state_resets.h"
#include "vibe_master_fixture.h"

namespace {

using namespace VibeMasterTestSupport;

// Each case builds a fresh charging boss and sends the drone at it from the right, so only the
// drone's power mode differs between cases.
TEST_F(VibeMasterTest, TouchingTheChargeHurtsOnlyAPoweredDroneAndANormalOneIsThrownBack)
{
    struct SCase {
        int PowerMode;
        int Health;            // the boss's after the touch
        Vector2 DroneVelocity; // after the touch
        const char* Sound;
    };
    // The drone comes in at 100 from the right: a normal one bounces back and gets 500 more; a powered one
    // keeps a fifth of its speed.
    for (const SCase& c : {SCase{0, 100, {600, 0}, "vibe_master_hit"}, SCase{1, 80, {-20, 0}, "vibe_master_damage"},
                           SCase{2, 80, {-20, 0}, "vibe_master_damage"}}) {
        SCOPED_TRACE(c.PowerMode);
        // The drone's recorders and the sound log outlive a case, so they are emptied first;
        // otherwise the single-entry checks below would also count the previous case's hits and
        // sounds.
        mDrone->mDamage.clear();
        mDrone->mEnvelopes.clear();
        mDrone->mCollisions.clear();
        mSounds.clear();
        // These checks make sure the touch happens during a real charge: one star is held, the
        // shells are asked open and the charge sound loops.
        CVibeMaster* boss = ChargingBoss();
        ASSERT_EQ(boss->GetAbsorbed().Count, 1);
        EXPECT_EQ(boss->GetRequestedMode(), CVibeMasterDetail::EM_Opened);
        ASSERT_EQ(Played("vibe_master_chrg").size(), 1u);
        EXPECT_TRUE(Played("vibe_master_chrg")[0].Looping);
        EXPECT_EQ(Played("vibe_master_chrg")[0].Group, 6);

        mDrone->mPowerMode = c.PowerMode;
        const Vector2 bossPos = boss->GetPos();
        // The drone starts 50 to the boss's right, moving left at 100, so it touches the boss on
        // the next tick.
        PlaceDrone(bossPos + Vector2(50, 0), {-100, 0});
        Tick();
        EXPECT_EQ(boss->GetState(), CVibeMaster::ES_Agitated);
        // A normal drone leaves the boss at 100 health, while a powered one takes 20 off it.
        EXPECT_EQ(boss->GetHealth(), c.Health);
        // Normal: the drone's -100 turns into +100 and gains 500, which gives 600. Powered: it
        // keeps a fifth of -100, which is -20, and still points at the boss.
        EXPECT_EQ(mDrone->mBody->GetVelocity(), c.DroneVelocity);
        EXPECT_EQ(Played(c.Sound).size(), 1u);
        ASSERT_EQ(mDrone->mCollisions.size(), 1u);
        // The contact is reported on the boss's right side, 75 from its centre, with a normal
        // pointing right, towards the drone.
        EXPECT_EQ(mDrone->mCollisions[0].Point, bossPos + Vector2(75, 0));
        EXPECT_EQ(mDrone->mCollisions[0].Normal, Vector2(1, 0));
        EXPECT_TRUE(mDrone->mCollisions[0].Hard);
        // Every star starts back at once and nothing new is caught until the pool is empty.
        EXPECT_TRUE(boss->GetAbsorbed().Emptying);
        EXPECT_EQ(boss->GetAbsorbed().Entries[0].Returning, 1);
        if (c.PowerMode == 0) {
            // Only an unpowered drone is hurt, and it is pushed by an envelope on channel 50 whose
            // source is the boss.
            EXPECT_EQ(mDrone->mDamage, std::vector<int>{20});
            ASSERT_EQ(mDrone->mEnvelopes.size(), 1u);
            EXPECT_EQ(mDrone->mEnvelopes[0].Channel, 50);
            EXPECT_EQ(mDrone->mEnvelopes[0].Source, boss);
            EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Amount, 500.0f);
            EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Attack, 0.1f);
            EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Hold, 0.5f);
            EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Release, 0.1f);
            // Only in this case are the opened shells already collapsing; the powered cases do not
            // check the open phase.
            EXPECT_EQ(boss->GetOpenPhase(), CVibeMasterDetail::EOP_Collapsing);
        } else {
            EXPECT_TRUE(mDrone->mDamage.empty());
            // Knocked back at 500, already turning towards backing away at 80 (1.5 a tick).
            EXPECT_EQ(boss->GetBody()->GetVelocity(), Vector2(-498.5f, 0)) << "knocked back";
        }
        // This empties the level so the next case's ChargingBoss starts alone.
        ClearLevel();
    }
}

// Each powered touch takes 20, so five touches bring the starting 100 down to 0.
TEST_F(VibeMasterTest, FivePoweredTouchesDuringChargesKillTheBossWhichExplodesAndFreesItsBonus)
{
    mDrone->mPowerMode = 1;
    // The boss's Bonus field names the second sphere. An empty log means the name was resolved,
    // unlike in the 'nobody' test below.
    const std::string log = CreateFrom("Spheres = { { Name = 'vibe_master_1', Bonus = 'magnet_1'," +
                                       std::string(" Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } },") +
                                       " { Name = 'magnet_1', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 500, 300, 0 } } }");
    EXPECT_EQ(log, "");
    CVibeMaster* boss = nullptr;
    CBonus* bonus = nullptr;
    // The ternaries keep the first boss and the first bonus found in the scene.
    for (Scene::CEntity* entity : Scene::Ents) {
        boss = boss ? boss : dynamic_cast<CVibeMaster*>(entity);
        bonus = bonus ? bonus : dynamic_cast<CBonus*>(entity);
    }
    ASSERT_TRUE(boss && bonus);
    ASSERT_EQ(boss->GetBonus(), bonus);
    // The boss is made a goal target so that its removal from the list can be checked after death.
    Game::gContext.Goal = Game::EGoal_Creepers;
    Game::gContext.GoalTargets = {boss};
    // The star starts unlit and is lit only after the reset, so the boss has one star near home to
    // charge on.
    CStar* star = AddStar({100, 0}, false);
    Scene::ResetAll();
    Light(star);
    Hold(boss, {0, 0});
    EXPECT_EQ(bonus->GetTypeFlags(), ETF_Inactive) << "hidden until the boss dies";

    for (int touch = 1; touch <= 5; ++touch) {
        SCOPED_TRACE(touch);
        // Each touch waits for a new charge, because a touch breaks the charge and leaves the boss
        // agitated.
        ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Charging; }, 3000, true));
        PlaceDrone(boss->GetPos() + Vector2(0, 40));
        Tick();
        // Health goes 80, 60, 40, 20, 0 across the five touches.
        EXPECT_EQ(boss->GetHealth(), 100 - 20 * touch);
        // The drone is moved away so that it cannot touch again before the next charge.
        PlaceDrone(kAway);
    }
    ASSERT_EQ(boss->GetState(), CVibeMaster::ES_Dying);
    EXPECT_EQ(FramesWith("vibe_master_destruct").size(), 1u);
    // The boss must stay dying for one tick fewer than TicksUntilAbove(3.0f) gives and turn dead
    // on the tick after.
    const int dyingTicks = TicksUntilAbove(3.0f);
    for (int i = 1; i < dyingTicks; ++i) {
        // Physics::Step moves the body, so the destruct particle frame is checked against a
        // position that really changes.
        Physics::Step();
        Tick();
        ASSERT_EQ(boss->GetState(), CVibeMaster::ES_Dying) << i;
        EXPECT_EQ(static_cast<Particle2::SFrame*>(boss->GetDestructFrame())->Position, boss->GetPos());
    }
    // The death sound plays only when dying ends, not when it starts.
    EXPECT_TRUE(Played("vibe_master_death").empty());
    Physics::Step();
    Tick();
    EXPECT_EQ(boss->GetState(), CVibeMaster::ES_Dead);
    EXPECT_EQ(Played("vibe_master_death").size(), 1u);
    // Death leaves exactly three debris entities.
    EXPECT_EQ(Count([](Scene::CEntity* e) { return dynamic_cast<CDebris*>(e) != nullptr; }), 3);
    // The hidden bonus becomes a pickup entity, and both its position and its previous position
    // are set to the boss's.
    EXPECT_EQ(bonus->GetTypeFlags(), ETF_Pickup | ETF_Entity);
    EXPECT_EQ(bonus->GetPos(), boss->GetPos());
    EXPECT_EQ(bonus->GetPrevPos(), boss->GetPos());
    EXPECT_EQ(boss->GetMode(), CVibeMasterDetail::EM_Death);

    // The blast plays out off screen too; then the boss draws nothing and counts as one kill without score.
    for (int i = 0; i < 60 && boss->GetAnimationCount() > 0; ++i)
        Draw(boss->GetPos() + Vector2(3000, 0));
    // Drawing 3000 away still runs the blast down to no animations, within 60 draws.
    EXPECT_EQ(boss->GetAnimationCount(), 0);
    EXPECT_TRUE(Game::gContext.GoalTargets.empty());
    // The kill is recorded once, with false.
    EXPECT_EQ(mDrone->mKills, std::vector<bool>{false});
    for (int i = 0; i < 10; ++i)
        Draw(boss->GetPos());
    // Further draws at the boss's place add no second kill.
    EXPECT_EQ(mDrone->mKills.size(), 1u);
}

// Each case hands OnContact one contact 32 to the boss's right, built by hand, and reads back the
// state and velocity.
TEST_F(VibeMasterTest, WallsAndOtherBossesTurnTheBossAwayStopAChargeAndEndTheLastTripAtOnce)
{
    struct SCase {
        const char* Name;
        int State;           // the boss's before the contact
        bool Line;           // a wall, else another body
        bool OtherBoss;      // that body is a boss
        Vector2 Velocity;    // the boss's; the contact point lies 32 to its right
        int StateAfter;
        Vector2 VelocityAfter;
    };
    // Only motion towards the contact point counts. Roaming right into a wall flips x to -100 and
    // keeps y at 20, while roaming left away from it changes nothing.
    const SCase cases[] = {
        {"roaming into a wall", CVibeMaster::ES_Roaming, true, false, {100, 20}, CVibeMaster::ES_Agitated, {-100, 20}},
        {"roaming away from a wall", CVibeMaster::ES_Roaming, true, false, {-100, 0}, CVibeMaster::ES_Roaming,
         {-100, 0}},
        {"roaming into the drone", CVibeMaster::ES_Roaming, false, false, {100, 0}, CVibeMaster::ES_Roaming, {100, 0}},
        {"roaming into another boss", CVibeMaster::ES_Roaming, false, true, {100, 0}, CVibeMaster::ES_Agitated,
         {-100, 0}},
        {"charging into a wall", CVibeMaster::ES_Charging, true, false, {100, 0}, CVibeMaster::ES_Charging, {0, 0}},
        {"dying into a wall", CVibeMaster::ES_Dying, true, false, {100, 0}, CVibeMaster::ES_Dead, {0, 0}},
    };
    // With 20 health, the single touch in the dying case (20 damage) is enough to start the boss
    // dying.
    gVibeMasterTweaks.Health = 20;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Roaming cases take a fresh boss; the charging and dying cases start from a charge.
        CVibeMaster* boss = c.State == CVibeMaster::ES_Roaming ? AddBoss() : ChargingBoss();
        // A power-mode-2 touch during the charge starts the dying, and the mode is reset so later
        // cases use a normal drone.
        if (c.State == CVibeMaster::ES_Dying) {
            mDrone->mPowerMode = 2;
            PlaceDrone(boss->GetPos() + Vector2(0, 40));
            Tick();
            PlaceDrone(kAway);
            mDrone->mPowerMode = 0;
        }
        ASSERT_EQ(boss->GetState(), c.State);
        // The other boss only has to exist as the contact's partner; it is placed far off.
        CVibeMaster* other = c.OtherBoss ? AddBoss({-500, -500}) : nullptr;
        boss->GetBody()->SetVelocity(c.Velocity);
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Point = boss->GetPos() + Vector2(32, 0);
        Scene::CEntity* drone = mDrone;
        // A wall contact has no partner entity and a material other than Physics::kNoMaterial; a
        // body contact has a partner and no material.
        contacts.Contacts[0].Other = c.OtherBoss ? other : c.Line ? nullptr : drone;
        contacts.Contacts[0].Material = c.Line ? 1 : Physics::kNoMaterial;
        boss->OnContact(contacts);
        EXPECT_EQ(boss->GetState(), c.StateAfter);
        // A charge into a wall only stops the body at 0, and a dying boss hitting a wall dies at
        // once.
        EXPECT_EQ(boss->GetBody()->GetVelocity(), c.VelocityAfter);
        if (c.StateAfter == CVibeMaster::ES_Agitated) {
            // Turning away restarts the agitated timer and makes the reflected velocity the
            // target.
            EXPECT_EQ(boss->GetTimer(), 0.0f);
            EXPECT_EQ(boss->GetTargetVelocity(), c.VelocityAfter);
        }
        if (c.StateAfter == CVibeMaster::ES_Dead) {
            EXPECT_EQ(Played("vibe_master_death").size(), 1u);
            EXPECT_EQ(Count([](Scene::CEntity* e) { return dynamic_cast<CDebris*>(e) != nullptr; }), 3);
        }
        ClearLevel();
    }
}

TEST_F(VibeMasterTest, ASlowDroneMakesTheBossBackAwayAFastOneMakesItJumpButNotRightAfterAHit)
{
    struct SCase {
        Vector2 DroneVelocity;
        bool Jumps;
        Vector2 TargetVelocity;
    };
    // The drone 100 to the right of the calm boss.
    for (const SCase& c : {SCase{{50, 0}, false, {-80, 0}}, SCase{{0, 300}, true, {0, -80}}}) {
        SCOPED_TRACE(c.Jumps);
        mSounds.clear();
        CVibeMaster* boss = AddBoss();
        PlaceDrone({100, 0}, c.DroneVelocity);
        Tick();
        // EXPECT_NEAR is used because the target velocity comes out of float arithmetic.
        EXPECT_NEAR(boss->GetTargetVelocity().x, c.TargetVelocity.x, 1e-3f);
        EXPECT_NEAR(boss->GetTargetVelocity().y, c.TargetVelocity.y, 1e-3f);
        EXPECT_EQ(boss->IsJumping(), c.Jumps);
        if (c.Jumps) {
            EXPECT_EQ(boss->GetRequestedMode(), CVibeMasterDetail::EM_Depth);
            // The sphere first turns to face down; the jump's depth motion starts once the jump look shows.
            ASSERT_TRUE(TickUntil([&] { return boss->GetMode() == CVibeMasterDetail::EM_Depth; }, 100));
            // The jump clock starts from 0 only once the depth look is shown.
            EXPECT_EQ(boss->GetJumpTime(), 0.0f);
            int ticks = 0;
            bool moved = false;
            // The cap of 500 stops the loop if the jump never ends.
            while (boss->IsJumping() && ticks < 500) {
                Tick();
                moved = moved || boss->GetDepth() != 0.0f;
                ++ticks;
            }
            // A jump lasts 161 ticks and moves the boss in depth at some point along the way.
            EXPECT_EQ(ticks, 161);
            EXPECT_TRUE(moved);
            EXPECT_EQ(Played("vibe_master_jump").size(), 1u);
            EXPECT_EQ(boss->GetRequestedMode(), CVibeMasterDetail::EM_Closed);
        } else {
            // The slow drone causes no jump even over 50 ticks.
            for (int i = 0; i < 50; ++i)
                Tick();
            EXPECT_FALSE(boss->IsJumping());
            EXPECT_EQ(boss->GetRequestedMode(), CVibeMasterDetail::EM_Closed);
        }
        ClearLevel();
    }

    // Agitated by a wall, the boss lets a fast drone come close for half a second, then dodges at the
    // agitated speed.
    CVibeMaster* boss = AddBoss();
    // A wall contact while moving right agitates the boss, as in the contact test above.
    boss->GetBody()->SetVelocity({100, 0});
    Physics::SContacts wall;
    wall.Count = 1;
    wall.Contacts[0].Point = Vector2(32, 0);
    wall.Contacts[0].Material = 1;
    boss->OnContact(wall);
    ASSERT_EQ(boss->GetState(), CVibeMaster::ES_Agitated);
    PlaceDrone({100, 0}, {0, 300});
    // For one tick fewer than TicksUntilAbove(0.5f) gives, the agitated boss ignores the fast
    // drone, and it jumps on the next tick.
    const int calmTicks = TicksUntilAbove(0.5f) - 1;
    for (int i = 0; i < calmTicks; ++i) {
        Tick();
        ASSERT_FALSE(boss->IsJumping()) << i;
    }
    Tick();
    EXPECT_TRUE(boss->IsJumping());
    // The dodge uses the agitated speed, 150, rather than the calm 80.
    EXPECT_NEAR(boss->GetTargetVelocity().y, -150.0f, 1e-3f);
}

// A hit leaves the shells hanging and then closes the boss; a dodge asked for meanwhile must still end, or the
// boss would stay agitated, never hunt again and could not be beaten.
TEST_F(VibeMasterTest, ADodgeBegunWhileTheHitBossClosesEndsAndTheBossChargesAgain)
{
    CVibeMaster* boss = ChargingBoss();
    // A power-mode-2 touch breaks the charge and costs 20 health, leaving the boss agitated.
    mDrone->mPowerMode = 2;
    PlaceDrone(boss->GetPos() + Vector2(50, 0), {-100, 0});
    Tick();
    ASSERT_EQ(boss->GetState(), CVibeMaster::ES_Agitated);
    ASSERT_EQ(boss->GetHealth(), 80);
    PlaceDrone(kAway);
    // The boss waits out the half second after which an agitated boss dodges.
    ASSERT_TRUE(TickUntil([&] { return boss->GetTimer() > 0.5f; }, 100));
    // The drone moves fast upward, which is the kind of pass that triggers a dodge.
    PlaceDrone(boss->GetPos() + Vector2(100, 0), {0, 300});
    Tick();
    ASSERT_TRUE(boss->IsJumping());
    ASSERT_EQ(boss->GetMode(), CVibeMasterDetail::EM_Opened) << "the dodge began after the boss had closed";
    PlaceDrone(kAway);
    // The dodge must end within 400 ticks even though it began after the boss had closed.
    EXPECT_TRUE(TickUntil([&] { return !boss->IsJumping(); }, 400));
    // Calm again, it hunts the star it sent back and charges on it.
    EXPECT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Charging; }, 1500));
}

TEST_F(VibeMasterTest, AChargeCatchesTheLitStarsNearItsTargetPullsTheDroneAndEndsInABlast)
{
    // Two lit stars sit near home, one star is unlit, and one lies 700 away.
    CStar* a = AddStar({100, 0});
    CStar* b = AddStar({100, 150});
    CStar* unlit = AddStar({-100, 0}, false);
    CStar* far = AddStar({0, 700});
    CVibeMaster* boss = AddBoss();
    EXPECT_EQ(boss->GetStars().size(), 3u) << "stars beyond 600 of home are not the boss's";
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Charging; }, 100, true));
    // Only the two lit, near stars are caught; they stop being attractable while the others stay
    // attractable.
    EXPECT_EQ(boss->GetAbsorbed().Count, 2);
    EXPECT_FALSE(a->IsAttractable());
    EXPECT_FALSE(b->IsAttractable());
    EXPECT_TRUE(unlit->IsAttractable());
    EXPECT_TRUE(far->IsAttractable());
    // One particle frame named vibemaster is drawn towards the boss during the charge.
    ASSERT_EQ(FramesWith("vibemaster").size(), 1u);
    EXPECT_EQ(FramesWith("vibemaster")[0]->AttractorTarget, boss);

    // The drone 300 away is pulled by 12 x (1 - 300 / 400) a tick.
    PlaceDrone(boss->GetPos() + Vector2(300, 0));
    Tick();
    // 12 × (1 - 300/400) = 3, so after one tick the drone moves at -3, towards the boss.
    EXPECT_NEAR(mDrone->mBody->GetVelocity().x, -3.0f, 1e-3f);
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Attacking; }, 300));
    // When the attack begins, the attractor particles are either gone or stopping, and the shells
    // are asked closed.
    EXPECT_TRUE(FramesWith("vibemaster").empty() || FramesWith("vibemaster")[0]->StopTimerRunning);
    EXPECT_EQ(boss->GetRequestedMode(), CVibeMasterDetail::EM_Closed);
    Tick();
    EXPECT_EQ(Played("vibe_master_attack").size(), 1u);
    // On the next tick the blast plays its sound, deals 20 to the drone and adds one CSymmetryAni.
    EXPECT_EQ(mDrone->mDamage, std::vector<int>{20});
    EXPECT_EQ(Count([](Scene::CEntity* e) { return dynamic_cast<CSymmetryAni*>(e) != nullptr; }), 1);
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Roaming; }, 200));
    // The blast does not repeat while the boss goes back to roaming.
    EXPECT_EQ(Played("vibe_master_attack").size(), 1u) << "one blast per attack";

    // A hunt whose star can no longer be caught ends at once, without particles.
    ClearLevel();
    CStar* star = AddStar({100, 0});
    // The boss starts 400 from the star, so it hunts before it can charge.
    boss = AddBoss({-400, 0});
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Hunting; }, 20));
    // The star stops being attractable and the boss is held at the origin, so on the next tick the
    // hunt finds nothing to catch.
    star->SetAttractable(false);
    Hold(boss, {0, 0});
    Tick();
    EXPECT_EQ(boss->GetState(), CVibeMaster::ES_Roaming);
    EXPECT_TRUE(FramesWith("vibemaster").empty());
    EXPECT_TRUE(Played("vibe_master_chrg").empty());
}

TEST_F(VibeMasterTest, ABonusNamingNoEntityIsReportedAndTheBossStillWorks)
{
    const std::string log = CreateFrom(
        "Spheres = { { Name = 'vibe_master_1', Bonus = 'nobody', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } } }");
    EXPECT_EQ(log, "(WARN) Unresolved references left:\n\tnobody\n");
    CVibeMaster* boss = nullptr;
    for (Scene::CEntity* entity : Scene::Ents)
        boss = boss ? boss : dynamic_cast<CVibeMaster*>(entity);
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->GetBonus(), nullptr);
    // With 20 health, the single powered touch kills the boss.
    gVibeMasterTweaks.Health = 20;
    CStar* star = AddStar({100, 0}, false);
    Scene::ResetAll();
    Light(star);
    Hold(boss, {0, 0});
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Charging; }, 20));
    mDrone->mPowerMode = 1;
    PlaceDrone({0, 40});
    Tick();
    PlaceDrone(kAway);
    // The boss must still die within 400 ticks, even without a bonus to free.
    ASSERT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Dead; }, 400));
    EXPECT_EQ(Played("vibe_master_death").size(), 1u);
}

// The same scripted run is hashed tick by tick, with the four tweaks at their defaults and at
// other values, and the two lists must match.
TEST_F(VibeMasterTest, TheFourUnusedTweaksChangeNothing)
{
    // The boss charges on two stars, the drone breaks the charge, and the boss roams on.
    auto run = [&] {
        std::vector<uint64_t> hashes;
        // The seed and the star reset make both runs start identical, so any difference can only
        // come from the tweaks.
        GameRandom::Seed(5);
        Stars::ResetRunStateForTesting();
        std::vector<CStar*> stars{AddStar({100, 0}), AddStar({120, 120})};
        CVibeMaster* boss = AddBoss();
        for (int tick = 0; tick < 400; ++tick) {
            if (tick == 150)
                PlaceDrone(boss->GetPos() + Vector2(40, 0), {-200, 0});
            Physics::Step();
            Tick();
            SStateHash hash;
            // Each tick's hash folds in the boss's own state, its position and both stars'
            // positions.
            boss->AddStateHash(hash);
            hash.Add(boss->GetPos());
            for (CStar* star : stars)
                hash.Add(star->GetPos());
            hashes.push_back(hash.mValue);
        }
        ClearLevel();
        return hashes;
    };
    const std::vector<uint64_t> plain = run();
    float* unused[] = {&gVibeMasterTweaks.StarBlendTime, &gVibeMasterTweaks.ChrgFreq, &gVibeMasterTweaks.ChrgAmpStart,
                       &gVibeMasterTweaks.ChrgAmpEnd};
    // The defaults are saved and restored so the tests that follow see unchanged tweaks.
    float saved[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = *unused[i];
        *unused[i] = 37.0f + static_cast<float>(i);
    }
    const std::vector<uint64_t> changed = run();
    for (int i = 0; i < 4; ++i)
        *unused[i] = saved[i];
    EXPECT_EQ(plain, changed);
}

} // namespace
