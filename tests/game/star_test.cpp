// Stars: collection by the drone, the light-up blend and star dust, restoring, colours and the magnet.
#include <cmath>
#include <cstdio>

#include "level_object_fixture.h"
#include "support/global_resets.h"

namespace {

using namespace LevelObjectTest;

// Each star is loaded from an element string; the two numbers after the nine matrix entries are
// its x and y.
class StarTest : public LevelObjectFixture {
protected:
    CStar* AddStar(Vector2 pos = {200, 100})
    {
        char element[128];
        std::snprintf(element, sizeof element, "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, %g, %g, 0 } }", pos.x, pos.y);
        return LoadObject<CStar>(element);
    }
    // What physics tells the star when the other entity touches it.
    static void Touch(CStar* star, Scene::CEntity* other)
    {
        // A single contact naming the other entity is enough for the star's contact handler.
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = other;
        star->OnContact(contacts);
    }
};

// The position (200.7, -99.2) is floored to (200, -100), and the box is 128 square around it. The
// star only ticks once it is lit. Two touches still give one event and one counted star.
TEST_F(StarTest, ATouchByTheDroneLightsTheStarOnceAndSendsItsDust)
{
    CStar* star = AddStar({200.7f, -99.2f});
    EXPECT_EQ(star->GetPos(), Vector2(200, -100));
    EXPECT_EQ(star->GetBox(), BBox(-64, -64, 64, 64));
    EXPECT_FALSE(Ticking(star));

    Touch(star, mPlayer);
    Touch(star, mPlayer);

    EXPECT_TRUE(star->IsCollected());
    EXPECT_TRUE(star->IsTaken());
    EXPECT_FALSE(static_cast<Physics::SBody*>(star->GetBody())->IsEnabled());
    EXPECT_TRUE(Ticking(star));
    EXPECT_EQ(Events(), std::vector<std::string>{"OnStarCollected"});
    EXPECT_EQ(mPlayer->mStarsCollected, 1);
    // The dust flies to the drone; the burst stays at the star.
    const auto dust = FramesWith("star_lit2");
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0]->AttractorTarget, mPlayer);
    EXPECT_EQ(dust[0]->Position, star->GetPos());
    EXPECT_TRUE(dust[0]->ReleaseWhenIdle);
    const auto burst = FramesWith("star_lit1");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(FramesWith("star_lit3"), burst);
    EXPECT_EQ(burst[0]->Position, star->GetPos());
    EXPECT_EQ(burst[0]->AttractorTarget, nullptr);
}

TEST_F(StarTest, OnlyAnUnlitStarTouchedByTheDroneWhileNotBerserkIsCollected)
{
    CStar* star = AddStar();
    // The star touching itself stands for any entity that is not the drone.
    Touch(star, star); // something else
    // Power mode 2 blocks collection completely: the body stays on, and no event, count or
    // particles follow.
    mPlayer->mPowerMode = 2;
    Touch(star, mPlayer);
    EXPECT_FALSE(star->IsCollected());
    EXPECT_TRUE(static_cast<Physics::SBody*>(star->GetBody())->IsEnabled());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(mPlayer->mStarsCollected, 0);
    EXPECT_TRUE(Particle2::gFrames.empty());
    mPlayer->mPowerMode = 1; // enraged still collects
    Touch(star, mPlayer);
    EXPECT_TRUE(star->IsCollected());
}

// The blend lasts 40 ticks and moves the frame up to 7. After one tick, 7 x 1/40 = 0.175 still
// shows frame 0. The dust sound comes 16 ticks after the blend, at tick 56. At tick 55 nothing has
// played yet. At tick 56 it plays in group 0, the star stops ticking and switches to "star_glow".
TEST_F(StarTest, TheBlendRunsFortyTicksAndStarDustPlaysOnTheSixteenthTickAfterIt)
{
    CStar* star = AddStar();
    Touch(star, mPlayer);
    const uint32_t color = star->GetColor();
    Tick(1);
    EXPECT_EQ(star->GetAnimation(0)->Frame, 0); // 7 x 1/40
    Tick(39);
    EXPECT_EQ(star->GetBlendTicks(), CStar::kBlendTicks);
    EXPECT_EQ(star->GetAnimation(0)->Color, color);
    EXPECT_EQ(star->GetAnimation(0)->Glow, 255);
    EXPECT_EQ(star->GetAnimation(0)->Frame, 7);

    Tick(15);
    EXPECT_TRUE(Played("star_dust").empty());
    EXPECT_TRUE(Ticking(star));
    Tick(1);
    ASSERT_EQ(Played("star_dust").size(), 1u);
    EXPECT_EQ(Played("star_dust")[0].Group, 0);
    EXPECT_FALSE(Ticking(star));
    // Lit for good, on the glow animation.
    EXPECT_EQ(star->GetAnimation(0)->Definition, &Animation::AniDefs["star_glow"]);
    EXPECT_TRUE(star->IsCollected());
}

TEST_F(StarTest, ASecondStarsDustFadesTheFirstStarsVoice)
{
    WorldTest::CFakeSoundManager manager;
    // The fake manager is installed for this scope so that the dust plays real voice keys; a key
    // of -1 would mean no voice.
    Sound::ScopedManager scoped(&manager);
    CStar* first = AddStar({200, 100});
    CStar* second = AddStar({600, 100});
    Touch(first, mPlayer);
    Tick(56);
    ASSERT_EQ(Played("star_dust").size(), 1u);
    const int firstVoice = Played("star_dust")[0].Key;
    ASSERT_NE(firstVoice, -1);
    Touch(second, mPlayer);
    Tick(56);
    ASSERT_EQ(Played("star_dust").size(), 2u);
    const int secondVoice = Played("star_dust")[1].Key;
    // The first voice is gone 0.1 s later; the second plays on.
    for (int i = 0; i < 11; ++i)
        Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(firstVoice));
    EXPECT_TRUE(Sound::IsPlaying(secondVoice));
    // The voices go before the manager that made them.
    Sound::ResetForTesting();
}

// A restore on a collected star puts back the "star" look at full glow and starts a 40-tick fade.
// A touch 20 ticks in is ignored. After 40 ticks the colour is white and the frame is 0, and a
// touch collects the star again, so the drone's count reaches 2 without any failed check.
TEST_F(StarTest, ARestoredStarFadesBackAndCanBeTakenOnlyAfterwards)
{
    CStar* star = AddStar();
    Touch(star, mPlayer);
    Tick(60);
    star->Restore();
    EXPECT_FALSE(star->IsCollected());
    EXPECT_EQ(star->GetAnimation(0)->Definition, &Animation::AniDefs["star"]);
    EXPECT_EQ(star->GetAnimation(0)->Glow, 255);
    Tick(20);
    Touch(star, mPlayer);
    EXPECT_FALSE(star->IsCollected());
    Tick(20);
    EXPECT_EQ(star->GetBlendTicks(), 0);
    EXPECT_EQ(star->GetAnimation(0)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(star->GetAnimation(0)->Frame, 0);
    Touch(star, mPlayer);
    EXPECT_TRUE(star->IsCollected());
    EXPECT_EQ(mPlayer->mStarsCollected, 2);
    EXPECT_TRUE(TakeReports().empty());
}

// A restore on a star that was never lit reports the failed check "State == sCollected", sets the
// glow to 255 and starts no ticking. Only Reset brings the glow back to 0.
TEST_F(StarTest, RestoringAnUnlitStarIsAFailedCheckAndLeavesTheLitLookUntilReset)
{
    CStar* star = AddStar();
    star->Restore();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"State == sCollected"});
    EXPECT_EQ(star->GetAnimation(0)->Glow, 255);
    Tick(3);
    EXPECT_EQ(star->GetAnimation(0)->Glow, 255);
    EXPECT_FALSE(Ticking(star));
    star->Reset();
    EXPECT_EQ(star->GetAnimation(0)->Glow, 0);
}

TEST_F(StarTest, ResetsNeverPickTheSameColourTwiceInARowNorTheFirstColourFirst)
{
    // The first colour pick happens at load, and the test requires it to differ from kColors[0].
    CStar* star = AddStar(); // the first pick of the run
    EXPECT_NE(star->GetColor(), CStar::kColors[0]);
    uint32_t previous = star->GetColor();
    for (int i = 0; i < 10; ++i) {
        star->Reset();
        EXPECT_NE(star->GetColor(), previous);
        previous = star->GetColor();
    }
}

// Only mode 1 is accepted, and only while the power mode is not 2. Modes 0 and 2 are refused.
// Exactly one case is accepted, so "magnet_star_begin" plays once.
TEST_F(StarTest, TheMagnetCatchesAStarOnlyWhileActiveAndTheDroneIsNotBerserk)
{
    CStar* star = AddStar();
    EXPECT_TRUE(star->IsAttractable());
    struct SCase {
        int Mode;
        int PowerMode;
        bool Accepted;
    };
    for (const SCase& c : {SCase{1, 0, true}, SCase{2, 0, false}, SCase{0, 0, false}, SCase{1, 2, false}}) {
        mPlayer->mPowerMode = c.PowerMode;
        EXPECT_EQ(star->StartAttraction(c.Mode), c.Accepted) << c.Mode << " " << c.PowerMode;
    }
    EXPECT_EQ(Played("magnet_star_begin").size(), 1u);
    star->OnAttractionEnd();
    EXPECT_EQ(Played("magnet_star_end").size(), 1u);
    // Berserk the drone absorbs what it pulls at once.
    EXPECT_TRUE(star->IsAbsorbed());
    mPlayer->mPowerMode = 0;
    EXPECT_FALSE(star->IsAbsorbed());
    // The pull follows sin(t x pi/2): t = 0.5 gives about 0.707 and t = 1 gives exactly 1.
    EXPECT_FLOAT_EQ(star->GetPull(0.5f), std::sin(0.5f * kHalfPi));
    EXPECT_FLOAT_EQ(star->GetPull(1.0f), 1.0f);
}

} // namespace
