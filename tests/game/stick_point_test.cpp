// Stick points: looks that keep their frame, the spin that follows the linked drone and runs down, the
// highlight, and their place and box.
#include <cmath>

#include "level_object_fixture.h"
#include "space/objects/stick_point.h"

namespace {

using namespace LevelObjectTest;

class StickPointTest : public LevelObjectFixture {
protected:
    CStickPoint* AddPoint()
    {
        return LoadObject<CStickPoint>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 300.5, -200.25, 0 } }");
    }
    // Puts the drone at the direction phase around the point (see DirectionToPhase).
    void PlaceDrone(CStickPoint* point, float phase)
    {
        const float a = (1.0f - phase) * kTwoPi - kHalfPi;
        mPlayer->ResetPos(point->GetPos() + Vector2(std::cos(a), std::sin(a)) * 100.0f);
    }
};

TEST_F(StickPointTest, APointStandsAtItsFlooredPlaceWithABoxOfItsAnimation)
{
    CStickPoint* point = AddPoint();
    EXPECT_EQ(point->GetPos(), Vector2(300, -201));
    EXPECT_EQ(point->GetBox(), BBox(-16, -16, 16, 16)); // "sp_inactive" is 32 wide
    EXPECT_EQ(point->GetAnimation(0)->Definition, &Animation::AniDefs["sp_inactive"]);
    EXPECT_EQ(point->GetAnimation(0)->Layer, 700);
    EXPECT_GE(point->GetPhase(), 0.0f);
    EXPECT_LT(point->GetPhase(), 1.0f);
    EXPECT_FALSE(Ticking(point));
}

TEST_F(StickPointTest, ANewLookGoesOnAtTheSameFrameAndTimeAndAnUnknownStateChangesNothing)
{
    CStickPoint* point = AddPoint();
    Animation::SInstance* anim = point->GetAnimation(0);
    const int state[2] = {37, 5};
    anim->SetTimeState(state);
    struct SCase {
        int State;
        const char* Animation;
        int Mode;
    };
    for (const SCase& c : {SCase{2, "sp_possible", 2}, SCase{1, "sp_active", 1}, SCase{5, "sp_active", 1},
                           SCase{0, "sp_inactive", 0}}) {
        point->SetState(c.State);
        EXPECT_EQ(anim->Definition, &Animation::AniDefs[c.Animation]) << c.State;
        EXPECT_EQ(point->GetMode(), c.Mode);
        int now[2] = {0, 0};
        anim->GetTimeState(now);
        EXPECT_EQ(now[0], 37) << c.State;
        EXPECT_EQ(now[1], 5) << c.State;
    }
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"false"});
    EXPECT_TRUE(Ticking(point)); // joined on the active look
}

TEST_F(StickPointTest, TheSpinFollowsTheLinkedDroneAndItsWrapGivesASpeedNearMinusTwo)
{
    CStickPoint* point = AddPoint();
    point->SetState(1);
    PlaceDrone(point, 0.2f);
    Tick(1);
    EXPECT_EQ(point->GetRotationSpeed(), 0.0f); // the first tick only takes the phase
    PlaceDrone(point, 0.25f);
    Tick(1);
    EXPECT_NEAR(point->GetRotationSpeed(), 0.1f, 1e-4f);
    // The drone on the point: the speed of the last tick stays, the phase moves on by it.
    const float phase = point->GetPhase();
    mPlayer->ResetPos(point->GetPos() + Vector2(0.001f, 0.001f));
    Tick(1);
    EXPECT_NEAR(point->GetRotationSpeed(), 0.1f, 1e-4f);
    EXPECT_NEAR(point->GetPhase(), std::fmod(phase + 0.1f, 1.0f), 1e-5f);

    PlaceDrone(point, 0.99f);
    Tick(1);
    PlaceDrone(point, 0.01f);
    Tick(1);
    EXPECT_NEAR(point->GetRotationSpeed(), -1.96f, 1e-3f);
    EXPECT_GE(point->GetPhase(), 0.0f);
    EXPECT_LT(point->GetPhase(), 1.0f);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StickPointTest, AfterTheDroneLeavesTheSpinRunsDownInAbout500TicksAndThePointStopsTicking)
{
    CStickPoint* point = AddPoint();
    point->SetState(1);
    Tick(1);
    point->SetRotationSpeed(1.5f); // clamped to 0.05 once the drone has gone
    point->SetState(0);
    int ticks = 0;
    while (Ticking(point) && ticks < 1000) {
        Tick(1);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 500, 2);
    EXPECT_EQ(point->GetRotationSpeed(), 0.0f);
}

TEST_F(StickPointTest, HighlightStartsOneEffectUntilTheNextReset)
{
    CStickPoint* point = AddPoint();
    point->Highlight();
    point->Highlight();
    const auto frames = FramesWith("sp_highlight");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->Position, point->GetPos());
    EXPECT_EQ(point->GetHighlightFrame(), frames[0]);

    point->Reset();
    EXPECT_EQ(point->GetHighlightFrame(), nullptr);
    // The old effect stops spawning at once and goes with its last particles; a new one may start.
    EXPECT_TRUE(frames[0]->StopTimerRunning);
    EXPECT_EQ(frames[0]->StopTimer, 0.0f);
    point->Highlight();
    EXPECT_EQ(FramesWith("sp_highlight").size(), 2u);
}

} // namespace
