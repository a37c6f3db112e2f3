// The mine: armed by an enemy or the drone within reach (never by another mine or an invisible drone), the
// explosion of a touch with its damage, envelope and score, the explosion that plays out off screen and then
// hides, and the blast that throws a powered drone.
#include <cmath>

#include "hostile_fixture.h"
#include "space/objects/mine.h"
#include "space/world/world_clock.h"

namespace {

using namespace HostileTest;
using LevelObjectTest::FramesWith;

class MineTest : public HostileFixture {};

TEST_F(MineTest, AnEnemyOrTheDroneWithinReachArmsAMineButAnotherMineOrAnInvisibleDroneDoesNot)
{
    CMine* mine = Add<CMine>({400, 0});
    CMine* neighbour = Add<CMine>({550, 0});
    EXPECT_EQ(mine->GetTypeFlags(), 0x214u);
    EXPECT_EQ(mine->GetBody()->GetRadius(), 32.0f);
    EXPECT_EQ(mine->GetAnimation(0)->Layer, 690);
    GameTick(10);
    EXPECT_FALSE(mine->IsReady());
    EXPECT_FALSE(neighbour->IsReady());
    EXPECT_TRUE(mSounds.empty());

    auto armingSounds = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& sound : SoundsPlayed())
            if (sound.first.rfind("mine_", 0) == 0)
                out.push_back(sound);
        return out;
    };
    struct SStep {
        const char* What;
        Vector2 Drone;
        bool Invisible;
        bool Creeper; // a still creeper 150 units below the mine
        bool Ready;
    };
    const SStep steps[] = {
        {"the drone comes near", {400, 150}, false, false, true},
        {"it leaves", {0, 0}, false, false, false},
        {"it comes back invisible", {400, 150}, true, false, false},
        {"a creeper comes near", {400, 150}, true, true, true},
    };
    std::vector<std::pair<std::string, int>> expected;
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.What);
        mDrone->ResetPos(step.Drone);
        mDrone->mInvisible = step.Invisible;
        if (step.Creeper)
            Add<CCreeper>({400, -150}, ", Radius = 0");
        const bool was = mine->IsReady();
        // The ramp runs up over four ticks a frame and down the same way, and then stays.
        GameTick(4 * kMineFrames + 5);
        EXPECT_EQ(mine->IsReady(), step.Ready);
        EXPECT_FALSE(neighbour->IsReady());
        EXPECT_EQ(mine->GetAnimation(0)->Frame, step.Ready ? kMineFrames - 1 : 0);
        if (was != step.Ready)
            expected.emplace_back(step.Ready ? "mine_ready" : "mine_standby", 3);
        EXPECT_EQ(armingSounds(), expected);
    }
}

TEST_F(MineTest, ANormalTouchHurtsPushesAndBlowsTheMineUpForTheDroneAndTheExplosionPlaysOutOffScreen)
{
    CMine* mine = Add<CMine>({100, 0});
    Game::gContext.GoalTargets = {mine};
    mDrone->ResetPos({40, 0});
    mDrone->mBody->SetVelocity({200, 0});
    Touch(mine, mDrone);

    EXPECT_EQ(mDrone->mDamageTaken, std::vector<int>{10});
    // Thrown back at 100 times the two radii, per second, with the mine's envelope on channel 20.
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, -4800.0f);
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().y, 0.0f);
    ASSERT_EQ(mDrone->mEnvelopes.size(), 1u);
    EXPECT_EQ(mDrone->mEnvelopes[0].Channel, 20);
    EXPECT_EQ(mDrone->mEnvelopes[0].Source, mine);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Amount, 1.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Attack, 0.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Hold, 0.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Release, 0.3f);

    EXPECT_TRUE(mine->IsDead());
    EXPECT_EQ(mine->GetTypeFlags(), 0x234u);
    EXPECT_EQ(mDrone->mMineKills, std::vector<bool>{true});
    ASSERT_EQ(mHud.mStatus.size(), 1u);
    EXPECT_EQ(mHud.mStatus[0].Value, 1000);
    EXPECT_EQ(mHud.mStatus[0].Pos, Vector2(100, 0));
    EXPECT_TRUE(Game::gContext.GoalTargets.empty());
    EXPECT_EQ(DebrisCount("mine_debris"), 3);
    EXPECT_EQ(FramesWith("mine_death1").size(), 1u);
    EXPECT_EQ(FramesWith("mine_death2").size(), 1u);
    EXPECT_EQ(SoundsPlayed().back(), (std::pair<std::string, int>{"mine_death", 4}));
    EXPECT_FALSE(mine->GetBody()->IsAwake());

    // The explosion runs on its own clock even with the mine out of view, then the mine disappears; dead,
    // the mine is not woken by being drawn.
    Animation::SInstance* anim = mine->GetAnimation(0);
    EXPECT_EQ(anim->Definition, Animation::GetAniDef("stoonger_destroy"));
    EXPECT_TRUE(anim->Visible);
    GameTick();
    EXPECT_FALSE(Ticking(mine));
    const Vector2 faraway(3000, 0);
    Animation::gLastDrawnTick = gTickCount;
    const int duration = anim->GetDuration();
    gTickCount += duration / 2;
    DrawFrame(faraway);
    EXPECT_TRUE(anim->Visible);
    gTickCount += duration;
    DrawFrame(faraway);
    EXPECT_FALSE(anim->Visible);
    DrawFrame(mine->GetPos());
    EXPECT_FALSE(Ticking(mine));

    // A restart brings it back armed with nothing, in its standby look.
    Scene::ResetAll();
    EXPECT_FALSE(mine->IsDead());
    EXPECT_TRUE(anim->Visible);
    EXPECT_EQ(anim->Definition, Animation::GetAniDef("mine_standby"));
    gTickCount += 2 * duration;
    DrawFrame(mine->GetPos());
    EXPECT_TRUE(anim->Visible);
    EXPECT_TRUE(Ticking(mine));
}

TEST_F(MineTest, APoweredDroneBlowsTheMineUpAndIsBlastedOutwardOrAlongItsWayWhenItCameHeadOn)
{
    struct SCase {
        const char* Name;
        Vector2 From;     // of the drone, the mine at the origin
        Vector2 Velocity; // of the drone
        Vector2 Blast;    // direction the blast adds 100 in
    };
    const float c = std::cos(0.3f);
    const float s = std::sin(0.3f);
    const SCase cases[] = {
        {"head-on", {-40, 0}, {500, 0}, {1, 0}},
        {"ten degrees off", {-40, -7.05f}, {500, 88.2f}, Vector2(500, 88.2f) / Vector2(500, 88.2f).Length()},
        // Coming in 0.3 radians off the centre line, it is thrown straight out from where its way entered
        // the circle of both radii (48 units).
        {"glancing", Vector2(-c, -s) * 48.0f, Vector2(c, 0.0f) * 500.0f, Vector2(-c, -s)},
        {"standing", {0, -45}, {0, 0}, {0, -1}},
    };
    mDrone->mPowerMode = 1;
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.Name);
        mDrone->mMineKills.clear();
        CMine* mine = Add<CMine>({0, 0});
        mDrone->ResetPos(k.From);
        mDrone->mBody->SetVelocity(k.Velocity);
        Touch(mine, mDrone);
        EXPECT_TRUE(mine->IsDead());
        EXPECT_EQ(mDrone->mMineKills, std::vector<bool>{true});
        const Vector2 got = mDrone->mBody->GetVelocity() - k.Velocity;
        EXPECT_NEAR(got.x, k.Blast.x * 100.0f, 0.05f);
        EXPECT_NEAR(got.y, k.Blast.y * 100.0f, 0.05f);
        EXPECT_TRUE(mDrone->mDamageTaken.empty());
        EXPECT_TRUE(mDrone->mEnvelopes.empty());
        RemoveAllButDrone();
    }
}

} // namespace
