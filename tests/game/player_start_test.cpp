// The player start: turning towards the aim, the launch, the recoil and going idle off screen.
#include <cmath>

#include "level_object_fixture.h"
#include "space/objects/player_start.h"

namespace {

using namespace LevelObjectTest;

// Radians turned per tick with the default turning rate of 360 degrees per second.
constexpr float kStep = 3.6f * kPi / 180.0f;

class PlayerStartTest : public LevelObjectFixture {
protected:
    CPlayerStart* AddStart()
    {
        return LoadObject<CPlayerStart>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 100.9, 50.1, 0 } }");
    }
    // Turns the starter to the angle and waits until it points there.
    static void AimAt(CPlayerStart* start, float angle)
    {
        start->SetDirection(Vector2(std::cos(angle), std::sin(angle)) * 5.0f);
        for (int i = 0; i < 200 && start->GetAngle() != start->GetTargetAngle(); ++i)
            Tick(1);
    }
};

TEST_F(PlayerStartTest, TheStarterStandsAtItsPlacePointingUpAndTicking)
{
    CPlayerStart* start = AddStart();
    EXPECT_EQ(start->GetPos(), Vector2(100, 50));
    EXPECT_EQ(start->GetBox(), BBox(-16, -16, 16, 16));
    EXPECT_FLOAT_EQ(start->GetAngle(), kHalfPi);
    EXPECT_NEAR(start->GetDirection().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(start->GetDirection().y, 1.0f);
    EXPECT_EQ(start->GetAnimation(0)->Layer, -10);
    EXPECT_TRUE(Ticking(start));
}

TEST_F(PlayerStartTest, TheStarterTurns3Point6DegreesPerTickTheShortWay)
{
    CPlayerStart* start = AddStart();
    AimAt(start, 0.1f);
    ASSERT_NEAR(start->GetAngle(), 0.1f, 1e-5f);
    // 6.2 rad lies 0.18 rad below 0.1 through 0: three ticks down, never up through pi.
    start->SetDirection(Vector2(std::cos(6.2f), std::sin(6.2f)));
    Tick(1);
    EXPECT_NEAR(start->GetAngle(), 0.1f - kStep, 1e-5f);
    Tick(1);
    EXPECT_NEAR(start->GetAngle(), 0.1f - 2 * kStep + kTwoPi, 1e-4f);
    Tick(1);
    EXPECT_NEAR(start->GetAngle(), 6.2f, 1e-4f);
    // The frame follows the angle.
    EXPECT_EQ(start->GetAnimation(0)->Frame, NearestSector(3.0f * kHalfPi - start->GetAngle(), 32));
}

TEST_F(PlayerStartTest, ATinyAimASecondLaunchAndAnAimAfterTheLaunchChangeNothing)
{
    CPlayerStart* start = AddStart();
    AimAt(start, 1.0f);
    start->SetDirection(Vector2(0.0005f, -0.0004f));
    EXPECT_FLOAT_EQ(start->GetTargetAngle(), 1.0f);
    start->Launch();
    start->Launch();
    start->SetDirection(Vector2(-1, 0));
    Tick(1);
    EXPECT_FLOAT_EQ(start->GetAngle(), 1.0f);
    EXPECT_EQ(Played("Start").size(), 1u);
    EXPECT_EQ(mPlayer->mEnvelopes.size(), 1u);
    EXPECT_EQ(FramesWith("start_drone").size(), 1u);
}

TEST_F(PlayerStartTest, TheLaunchThrowsTheDroneAlongTheStarterWithItsBoostAndParticlesAhead)
{
    CPlayerStart* start = AddStart();
    AimAt(start, 0.5f);
    start->Launch();
    const Vector2 dir(std::cos(0.5f), std::sin(0.5f));

    ASSERT_EQ(Played("Start").size(), 1u);
    EXPECT_EQ(Played("Start")[0].Group, 0);
    const Vector2 v = mPlayer->mBody->GetVelocity();
    EXPECT_NEAR(v.x, 300.0f * dir.x, 1e-3f);
    EXPECT_NEAR(v.y, 300.0f * dir.y, 1e-3f);
    ASSERT_EQ(mPlayer->mEnvelopes.size(), 1u);
    const CPlayerDouble::SEnvelopeCall& boost = mPlayer->mEnvelopes[0];
    EXPECT_EQ(boost.Channel, 70);
    EXPECT_EQ(boost.Source, start);
    EXPECT_EQ(boost.Envelope.Amount, 300.0f);
    EXPECT_EQ(boost.Envelope.Attack, 0.01f);
    EXPECT_EQ(boost.Envelope.Hold, 0.5f);
    EXPECT_EQ(boost.Envelope.Release, 2.0f);
    const auto frames = FramesWith("start_drone");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0]->Position.x, 100.0f + 32.0f * dir.x, 1e-3f);
    EXPECT_NEAR(frames[0]->Position.y, 50.0f + 32.0f * dir.y, 1e-3f);
    EXPECT_FLOAT_EQ(frames[0]->Angle, 0.5f);
}

TEST_F(PlayerStartTest, TheStarterRecoilsFiftyUnitsOverHalfASecondWithItsParticles)
{
    CPlayerStart* start = AddStart();
    AimAt(start, 0.0f);
    start->Launch();
    Particle2::SFrame* emitter = FramesWith("start_drone").at(0);
    struct SCase {
        int Ticks;      // since the launch
        float Recoil;   // along the launch direction
    };
    int done = 0;
    for (const SCase& c : {SCase{25, -50.0f}, SCase{50, 0.0f}, SCase{60, 0.0f}}) {
        Tick(c.Ticks - done);
        done = c.Ticks;
        EXPECT_NEAR(start->GetAnimation(0)->Position.x, c.Recoil, 0.05f) << c.Ticks;
        EXPECT_NEAR(start->GetAnimation(0)->Position.y, 0.0f, 1e-4f);
        if (c.Ticks <= 50) {
            EXPECT_NEAR(emitter->Position.x, 100.0f + 32.0f + c.Recoil, 0.05f) << c.Ticks;
        }
    }
}

TEST_F(PlayerStartTest, OffScreenAfterOneSecondTheStarterHidesAndStopsTicking)
{
    CPlayerStart* onScreen = AddStart();
    CPlayerStart* offScreen = LoadObject<CPlayerStart>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 2500, 0, 0 } }");
    onScreen->Launch();
    offScreen->Launch();
    Tick(1);
    EXPECT_TRUE(offScreen->IsHidden());
    EXPECT_FALSE(offScreen->GetAnimation(0)->Visible);
    EXPECT_FALSE(onScreen->IsHidden());
    // A second after the launch (100 sums of 0.01 stay just below 1) it still ticks; then it goes idle.
    Tick(99);
    EXPECT_TRUE(Ticking(offScreen));
    Tick(1);
    EXPECT_FALSE(Ticking(offScreen));
    EXPECT_EQ(offScreen->GetEmitter(), nullptr);
    // The one on screen keeps ticking, its recoil over.
    Tick(100);
    EXPECT_TRUE(Ticking(onScreen));
    EXPECT_EQ(onScreen->GetAnimation(0)->Position, Vector2(0, 0));

    // Back at the start of the level the starter waits again, shown and ticking.
    offScreen->Reset();
    EXPECT_FALSE(offScreen->IsLaunched());
    EXPECT_TRUE(offScreen->GetAnimation(0)->Visible);
    EXPECT_TRUE(Ticking(offScreen));
}

} // namespace
