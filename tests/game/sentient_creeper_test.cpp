// The sentient creeper: turning before walls, pursuit and flight, a bumper's throw and the easing back to its
// speed, flying off from an invisible drone, its bounce off lines, and its end together with a mine.
#include <cmath>

#include "hostile_fixture.h"
#include "space/objects/mine.h"
#include "space/objects/sentient_creeper.h"

namespace {

using namespace HostileTest;
using LevelObjectTest::FramesWith;

class SentientCreeperTest : public HostileFixture {
protected:
    // A wall of the level along x = 300.
    static void AddWall()
    {
        Physics::SLineSource line;
        line.Name = "coll_wall";
        line.IsClosed = false;
        line.Points = {{300, -1000}, {300, 1000}};
        Physics::Lines.push_back(line);
        testing::internal::CaptureStdout();
        Physics::CreateRuntimeData();
        testing::internal::GetCapturedStdout();
    }
    static float Heading(const Physics::IBody* body)
    {
        const Vector2 v = body->GetVelocity();
        return std::atan2(v.y, v.x);
    }
};

TEST_F(SentientCreeperTest, ItTurnsAwayFromAWallAheadTheMoreTheCloserItIsAndBouncesOffLinesItTouches)
{
    AddWall();
    // The drone is invisible: nothing but the wall steers.
    mDrone->mInvisible = true;
    struct SCase {
        float X;       // of the creeper, heading for the wall at 100 units per second
        float Turn;    // radians, clockwise
    };
    // The wall is seen within 150 units; the whole quarter turn once the creeper's rim is within 32 of it.
    const SCase cases[] = {{-200, 0.0f}, {160, kHalfPi * (1.0f - (140.0f - 132.0f) / 150.0f)}, {200, kHalfPi}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.X);
        CSentientCreeper* creeper = Add<CSentientCreeper>({c.X, 0});
        EXPECT_EQ(creeper->GetPos(), Vector2(c.X, 0));
        creeper->GetBody()->SetVelocity({100, 0});
        Tick();
        EXPECT_NEAR(creeper->GetBody()->GetVelocity().Length(), 100.0f, 1e-3f);
        EXPECT_NEAR(Heading(creeper->GetBody()), -c.Turn, 1e-4f);
        RemoveAllButDrone();
    }

    // Touching a line it bounces off it like a ball.
    CSentientCreeper* creeper = Add<CSentientCreeper>({190, 0});
    creeper->GetBody()->SetVelocity({60, 80});
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Normal = Vector2(-1, 0);
    contacts.Contacts[0].Point = Vector2(300, 0);
    creeper->OnContact(contacts);
    EXPECT_EQ(creeper->GetBody()->GetVelocity(), Vector2(-60, 80));
}

TEST_F(SentientCreeperTest, ItHuntsTheDroneFleesAfterHittingItAndFliesOffWhenTheDroneIsInvisible)
{
    CSentientCreeper* creeper = Add<CSentientCreeper>({400, 300});
    // From rest it sets off at a tenth of its speed, straight for the drone.
    Tick();
    EXPECT_NEAR(creeper->GetBody()->GetVelocity().Length(), 10.0f, 1e-4f);
    EXPECT_NEAR(Heading(creeper->GetBody()), std::atan2(-300.0f, -400.0f), 1e-4f);
    GameTick(60);
    EXPECT_NEAR(creeper->GetBody()->GetVelocity().Length(), 100.0f, 0.5f);
    const Vector2 toDrone = mDrone->GetPos() - creeper->GetPos();
    EXPECT_GT(creeper->GetBody()->GetVelocity().Dot(toDrone), 0.99f * 100.0f * toDrone.Length());

    // Hit, it runs away for as long as its frames run fast.
    mDrone->ResetPos(creeper->GetPos() + Vector2(-110, 0));
    Touch(creeper, mDrone);
    EXPECT_EQ(mDrone->mDamageTaken, std::vector<int>{25});
    EXPECT_EQ(creeper->GetHitTimer(), 100);
    mDrone->ResetPos({0, 0});
    mDrone->mBody->SetVelocity({0, 0});
    GameTick(60);
    EXPECT_LT(creeper->GetBody()->GetVelocity().Dot(mDrone->GetPos() - creeper->GetPos()), 0.0f);
    GameTick(140);
    EXPECT_GT(creeper->GetBody()->GetVelocity().Dot(mDrone->GetPos() - creeper->GetPos()), 0.0f);

    // An invisible drone's touch sends it off at its speed in a random direction, and it stops hunting.
    mDrone->mInvisible = true;
    const Vector2 before = creeper->GetBody()->GetVelocity();
    GameTick(60);
    mDrone->ResetPos(creeper->GetPos() + Vector2(-110, 0));
    Touch(creeper, mDrone);
    const Vector2 off = creeper->GetBody()->GetVelocity();
    EXPECT_NEAR(off.Length(), 100.0f, 1e-3f);
    EXPECT_NE(off, before);
    Tick();
    EXPECT_NEAR(Heading(creeper->GetBody()), std::atan2(off.y, off.x), 1e-4f);
}

TEST_F(SentientCreeperTest, ABumpersThrowSteersNothingForThirtyTicksThenTheSpeedEasesBackToOneHundred)
{
    CSentientCreeper* creeper = Add<CSentientCreeper>({300, 0});
    GameTick(20);
    dynamic_cast<ICreeper*>(creeper)->Push(Vector2(0, 1));
    EXPECT_EQ(creeper->GetBody()->GetVelocity(), Vector2(0, 1000));
    EXPECT_EQ(creeper->GetPushTimer(), 30);
    float speed = 1000.0f;
    for (int tick = 0; tick < 30; ++tick) {
        Tick();
        speed += (100.0f - speed) * 0.1f;
        EXPECT_NEAR(creeper->GetBody()->GetVelocity().x, 0.0f, 1e-3f) << tick;
        EXPECT_NEAR(creeper->GetBody()->GetVelocity().y, speed, 1e-2f) << tick;
    }
    // Steering again: the drone pulls the heading round.
    Tick();
    EXPECT_LT(creeper->GetBody()->GetVelocity().x, -1.0f);
    GameTick(100);
    EXPECT_NEAR(creeper->GetBody()->GetVelocity().Length(), 100.0f, 0.5f);
}

// Says it is a mine but is none.
class CFakeMine : public Scene::CEntity {
public:
    CFakeMine() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return ETF_Hostile | ETF_Entity | ETF_Mine; }
};

TEST_F(SentientCreeperTest, RunningIntoAMineDestroysBothForNobodyAndAFakeMineIsReported)
{
    mDrone->mInvisible = true;
    CSentientCreeper* creeper = Add<CSentientCreeper>({200, 0});
    CMine* mine = Add<CMine>({50, 0});
    Game::gContext.GoalTargets = {creeper};
    creeper->GetBody()->SetVelocity({-100, 0});
    GameTick(40);
    EXPECT_TRUE(creeper->IsDead());
    EXPECT_TRUE(mine->IsDead());
    EXPECT_EQ(mDrone->mCreeperKills, std::vector<bool>{false});
    EXPECT_EQ(mDrone->mMineKills, std::vector<bool>{false});
    EXPECT_TRUE(mHud.mStatus.empty());
    EXPECT_TRUE(Game::gContext.GoalTargets.empty());
    EXPECT_EQ(DebrisCount("creeper_debris"), 3);
    EXPECT_EQ(DebrisCount("mine_debris"), 3);
    RemoveAllButDrone();

    // A rocket credits the kill to the drone and is told.
    creeper = Add<CSentientCreeper>({200, 0});
    CDealer* rocket = AddDealer(300, {100, 0});
    Touch(creeper, rocket);
    EXPECT_TRUE(creeper->IsDead());
    EXPECT_EQ(mDrone->mCreeperKills, (std::vector<bool>{false, true}));
    EXPECT_EQ(rocket->mDestroyed, std::vector<Scene::CEntity*>{creeper});
    RemoveAllButDrone();

    creeper = Add<CSentientCreeper>({200, 0});
    auto* fake = new CFakeMine();
    Scene::AddEntity(BBox(-32, -32, 32, 32), Vector2(100, 0), fake);
    Touch(creeper, fake);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"mine"});
    EXPECT_FALSE(creeper->IsDead());
}

} // namespace
