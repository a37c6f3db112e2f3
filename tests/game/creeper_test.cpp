// The creeper and the rules every enemy shares: its circle, the hurt cool-down and the push of the drone,
// sleeping far from the drone and waking when drawn, death by a powered drone or a damage dealer, and the
// finishing level.
#include <cmath>

#include "hostile_fixture.h"
#include "space/objects/stoonger.h"

namespace {

using namespace HostileTest;
using LevelObjectTest::FramesWith;

class CreeperTest : public HostileFixture {};

TEST_F(CreeperTest, ACreeperCirclesItsHomeAtNinetyDegreesASecondAndRadiusZeroOnlyAnimates)
{
    struct SCase {
        const char* Name;
        const char* Element;
        float Radius;
    };
    const SCase cases[] = {{"default radius", "", 100.0f}, {"radius 40", ", Radius = 40", 40.0f},
                           {"radius 0", ", Radius = 0", 0.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Vector2 home(300.7f, -99.2f);
        CCreeper* creeper = Add<CCreeper>(home, c.Element);
        EXPECT_EQ(creeper->GetHome(), Vector2(300, -100));
        EXPECT_EQ(creeper->GetTypeFlags(), 0x14u);
        EXPECT_EQ(creeper->GetBody()->GetRadius(), 100.0f);
        EXPECT_EQ(creeper->GetAnimation(0)->Layer, 690);
        EXPECT_EQ(creeper->GetOrbitRadius(), c.Radius);
        auto onCircle = [&](float angle) {
            return creeper->GetHome() + Vector2(std::cos(angle), std::sin(angle)) * c.Radius;
        };
        // Placed on its circle at a random angle.
        EXPECT_NEAR((creeper->GetPos() - onCircle(creeper->GetAngle())).Length(), 0.0f, 1e-3f);
        GameTick();
        const float start = creeper->GetAngle();
        const int firstFrame = creeper->GetAnimation(0)->Frame;

        // A second of ticks: a quarter turn. Each tick's physics step reaches the point of the angle before
        // (0.9 degrees back).
        GameTick(100);
        const float angle = creeper->GetAngle();
        EXPECT_NEAR(std::remainder(angle - start - kHalfPi, kTwoPi), 0.0f, 1e-3f);
        EXPECT_NEAR((creeper->GetPos() - onCircle(angle - kPi / 200.0f)).Length(), 0.0f, 0.05f);
        // Five ticks a frame: twenty frames on.
        EXPECT_EQ(creeper->GetAnimation(0)->Frame, (firstFrame + 20) % kCreeperFrames);
        if (c.Radius == 0.0f) {
            EXPECT_EQ(creeper->GetPos(), creeper->GetHome());
        }
        RemoveAllButDrone();
    }
}

TEST_F(CreeperTest, ATouchHurtsTheDroneAtMostOnceInFiftyTicksButPushesItAwayEveryTime)
{
    CCreeper* creeper = Add<CCreeper>({120, 0}, ", Radius = 0");
    for (int touch = 0; touch < 3; ++touch) {
        SCOPED_TRACE(touch);
        mDrone->ResetPos({0, 0});
        mDrone->mBody->SetVelocity({300, 0});
        Touch(creeper, mDrone);
        // 100 times the way from the creeper's centre to where the discs touch (116 units), then a tenth.
        EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, -1160.0f);
        EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().y, 0.0f);
        ASSERT_EQ(mDrone->mCollisions.size(), static_cast<size_t>(touch + 1));
        EXPECT_EQ(mDrone->mCollisions.back().Normal, Vector2(-1, 0));
        EXPECT_TRUE(mDrone->mCollisions.back().Hard);
        EXPECT_EQ(creeper->GetHitTimer(), 100);
        // The touches come 30 ticks apart: the third is past the cool-down of the first.
        GameTick(30);
    }
    EXPECT_EQ(mDrone->mDamageTaken, (std::vector<int>{25, 25}));
    int knocks = 0;
    for (const Sound::SPlayRecord& record : mSounds)
        if (record.Name.rfind("creeper_coll", 0) == 0) {
            ++knocks;
            EXPECT_EQ(record.Name.size(), 13u);
            EXPECT_GE(record.Name.back(), '1');
            EXPECT_LE(record.Name.back(), '3');
            EXPECT_EQ(record.Group, 1);
        }
    EXPECT_EQ(knocks, 3);
    EXPECT_FALSE(creeper->IsDead());
    EXPECT_TRUE(mDrone->mCreeperKills.empty());

    // A drone moving away (its centre behind the contact) is told about the touch and nothing more.
    GameTick(60);
    mDrone->mBody->SetVelocity({-50, 0});
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0] = {mDrone, {60, 0}, {1, 0}};
    mDrone->ResetPos({130, 0});
    creeper->OnContact(contacts);
    EXPECT_EQ(mDrone->mDamageTaken.size(), 2u);
    EXPECT_EQ(mDrone->mBody->GetVelocity(), Vector2(-50, 0));
}

TEST_F(CreeperTest, FarFromTheDroneACreeperStopsAndSleepsUntilItIsDrawn)
{
    CCreeper* creeper = Add<CCreeper>({1000, 0});
    GameTick();
    EXPECT_FALSE(Ticking(creeper));
    EXPECT_EQ(creeper->GetBody()->GetVelocity(), Vector2());
    const float angle = creeper->GetAngle();
    GameTick(10);
    EXPECT_EQ(creeper->GetAngle(), angle);

    // Drawn out of view it sleeps on; drawn in view it ticks again, and still far, goes back to sleep.
    DrawFrame({0, 0});
    EXPECT_FALSE(Ticking(creeper));
    DrawFrame(creeper->GetPos());
    EXPECT_TRUE(Ticking(creeper));
    GameTick(2);
    EXPECT_FALSE(Ticking(creeper));

    // Near the drone it keeps circling.
    mDrone->ResetPos({700, 0});
    DrawFrame(creeper->GetPos());
    GameTick(10);
    EXPECT_TRUE(Ticking(creeper));
    EXPECT_NE(creeper->GetAngle(), angle);

    // A creeper that hurt the drone does not fall asleep during its cool-down.
    mDrone->ResetPos(creeper->GetPos() + Vector2(-110, 0));
    Touch(creeper, mDrone);
    mDrone->ResetPos({-2000, 0});
    GameTick(49);
    EXPECT_TRUE(Ticking(creeper));
    GameTick(2);
    EXPECT_FALSE(Ticking(creeper));
}

TEST_F(CreeperTest, APoweredDroneOrAStrongDamageDealerDestroysACreeperForTheDrone)
{
    struct SCase {
        const char* Name;
        int PowerMode;  // of the drone
        int Dealer;     // damage of another toucher; 0: the drone touches, -1: a toucher that deals none
        bool Dies;
    };
    const SCase cases[] = {{"normal drone", 0, 0, false},   {"enraged drone", 1, 0, true},
                           {"berserk drone", 2, 0, true},   {"rocket", 0, 300, true},
                           {"another enemy", 0, 200, false}, {"fragment", 0, -1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        mDrone->mPowerMode = c.PowerMode;
        mDrone->mCreeperKills.clear();
        mDrone->mCollisions.clear();
        mDrone->mDamageTaken.clear();
        mHud.mStatus.clear();
        mSounds.clear();
        CCreeper* creeper = Add<CCreeper>({110, 0}, ", Radius = 0");
        Game::gContext.GoalTargets = {creeper};
        Scene::CEntity* toucher = mDrone;
        CDealer* dealer = nullptr;
        if (c.Dealer != 0) {
            dealer = AddDealer(c.Dealer, {0, 0});
            dealer->mBody->SetVelocity({400, 0});
            toucher = dealer;
        }
        mDrone->mBody->SetVelocity({400, 0});
        Touch(creeper, toucher);

        EXPECT_EQ(creeper->IsDead(), c.Dies);
        if (!c.Dies) {
            EXPECT_EQ(creeper->GetTypeFlags(), 0x14u);
            EXPECT_TRUE(mDrone->mCreeperKills.empty());
            EXPECT_EQ(Game::gContext.GoalTargets.size(), 1u);
            if (dealer) {
                EXPECT_TRUE(dealer->mDestroyed.empty());
            }
        } else {
            EXPECT_EQ(creeper->GetTypeFlags(), 0x34u);
            EXPECT_FALSE(creeper->GetAnimation(0)->Visible);
            EXPECT_FALSE(creeper->GetBody()->IsAwake());
            EXPECT_EQ(mDrone->mCreeperKills, std::vector<bool>{true});
            ASSERT_EQ(mHud.mStatus.size(), 1u);
            EXPECT_EQ(mHud.mStatus[0].Value, 2000);
            EXPECT_EQ(mHud.mStatus[0].Pos, Vector2(110, 0));
            EXPECT_EQ(mHud.mStatus[0].Prefix, "");
            EXPECT_TRUE(Game::gContext.GoalTargets.empty());
            EXPECT_EQ(SoundsPlayed(), (std::vector<std::pair<std::string, int>>{{"creeper_death", 1},
                                                                                {"drone_made_damage", 1}}));
            EXPECT_EQ(DebrisCount("creeper_debris"), 3);
            EXPECT_EQ(FramesWith("creeper_death1").size(), 1u);
            EXPECT_EQ(FramesWith("creeper_death2").size(), 1u);
            if (dealer) {
                EXPECT_EQ(dealer->mDestroyed, std::vector<Scene::CEntity*>{creeper});
            } else {
                // The rammer is slowed to a tenth and told the touch did no harm.
                EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, 40.0f);
                ASSERT_EQ(mDrone->mCollisions.size(), 1u);
                EXPECT_FALSE(mDrone->mCollisions[0].Hard);
                EXPECT_TRUE(mDrone->mDamageTaken.empty());
            }
            // Dead, it leaves the per-tick set at its next tick.
            GameTick();
            EXPECT_FALSE(Ticking(creeper));
        }
        RemoveAllButDrone();
    }
}

TEST_F(CreeperTest, WhileTheLevelFinishesCreepersStopIgnoreOthersAndOnlyAWonLevelLetsTheDroneSweepThemUp)
{
    CCreeper* creeper = Add<CCreeper>({300, 0});
    GameTick(3);
    EXPECT_NE(creeper->GetBody()->GetVelocity(), Vector2());
    GameState = EGS_Finishing;
    GameEndReason = EGER_Failed;
    const float angle = creeper->GetAngle();
    GameTick();
    EXPECT_EQ(creeper->GetBody()->GetVelocity(), Vector2());
    EXPECT_EQ(creeper->GetAngle(), angle);

    CDealer* rocket = AddDealer(300, creeper->GetPos() + Vector2(-100, 0));
    Touch(creeper, rocket);
    mDrone->ResetPos(creeper->GetPos() + Vector2(-110, 0));
    Touch(creeper, mDrone);
    EXPECT_FALSE(creeper->IsDead());
    EXPECT_TRUE(mDrone->mDamageTaken.empty());
    EXPECT_TRUE(mDrone->mCollisions.empty());

    GameEndReason = EGER_Complete;
    Touch(creeper, mDrone);
    EXPECT_TRUE(creeper->IsDead());
    EXPECT_EQ(mDrone->mCreeperKills, std::vector<bool>{false});
    EXPECT_TRUE(mHud.mStatus.empty());

    // A level restart brings it back alive, awake and on its circle.
    Scene::ResetAll();
    EXPECT_FALSE(creeper->IsDead());
    EXPECT_TRUE(creeper->GetAnimation(0)->Visible);
    EXPECT_EQ(creeper->GetTypeFlags(), 0x14u);
    EXPECT_NEAR((creeper->GetPos() - creeper->GetHome()).Length(), 100.0f, 1e-3f);
}

TEST_F(CreeperTest, ADroneOnTheCreepersCentreIsReportedAndNotPushed)
{
    CCreeper* creeper = Add<CCreeper>({0, 0}, ", Radius = 0");
    mDrone->mBody->SetVelocity({30, 0});
    Touch(creeper, mDrone);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"l > 1.0f/1024"});
    EXPECT_EQ(mDrone->mBody->GetVelocity(), Vector2(30, 0));
    EXPECT_EQ(mDrone->mDamageTaken, std::vector<int>{25});
    EXPECT_EQ(creeper->GetHitTimer(), 100);
}

TEST_F(CreeperTest, ARocketLuredIntoACreeperKillsItAndEarnsTheDroneARocketKill)
{
    AnimationTest::AddLoadedDef("stoonger", 32).Size = {40, 40};
    AnimationTest::AddLoadedDef("stoonger_eye", 32);
    const SStoongerTweaks savedTweaks = gStoongerTweaks;
    gStoongerTweaks.MinSpeed = 1000.0f;
    // The drone stands near enough to keep the creeper awake and far from the rocket's path.
    mDrone->ResetPos({0, 700});
    CCreeper* creeper = Add<CCreeper>({400, 0}, ", Radius = 0");
    struct CStation : IStoongerStation {
        void OnRocketGone() override { ++Gone; }
        int Gone = 0;
    } station;
    CStoonger* rocket = CStoonger::Create({0, 0}, {1, 0}, &station);
    for (int i = 0; i < 60 && !creeper->IsDead(); ++i)
        GameTick();
    EXPECT_TRUE(creeper->IsDead());
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Exploding);
    // The creeper's kill counts for the player, and the rocket adds its rocket kill.
    EXPECT_EQ(mDrone->mCreeperKills, std::vector<bool>{true});
    EXPECT_EQ(mHud.mRocketKills, 1);
    EXPECT_TRUE(mDrone->mDamageTaken.empty());
    rocket->Reset();
    Scene::FlushDeletes();
    gStoongerTweaks = savedTweaks;
}

} // namespace
