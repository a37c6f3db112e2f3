// The drone's magnet: what standby and active catch, the active period with its sound, glow and end, the
// one magnet bonus per period, the table of caught objects, and the pull and hold of a caught object.
#include <cmath>
#include <cstdio>

#include "pickup_fixture.h"
#include "space/objects/bonus.h"
#include "space/objects/level_interfaces.h"
#include "support/global_resets.h"

namespace {

using namespace PickupTest;

// Something the magnet pulls (a body of radius 8), recording what it is asked.
class CAttractableDouble : public Scene::CEntity, public IMagnetAttractable {
public:
    CAttractableDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    Physics::IBody* GetBody() override { return mBody.get(); }
    bool IsAbsorbed() override { return mAbsorbed; }
    float GetPull(float t) override { return t; }
    bool StartAttraction(int mode) override
    {
        mModes.push_back(mode);
        return mAgree;
    }
    void OnAttractionEnd() override { ++mEnds; }
    bool IsAttractable() override { return mAttractable; }
    void SetAttractable(bool attractable) override { mAttractable = attractable; }

    std::unique_ptr<Physics::SBody> mBody;
    bool mAbsorbed = false;
    bool mAgree = true;
    bool mAttractable = true;
    int mEnds = 0;
    std::vector<int> mModes;
};

// The voices go before the fake manager that made them, however the test ends.
struct SForgetVoices {
    ~SForgetVoices() { Sound::ResetForTesting(); }
};

// The magnet's tweaks back at their defaults, whatever a test set.
struct STweakReset {
    ~STweakReset() { gMagnetTweaks = SMagnetTweaks(); }
};

class PlayerMagnetTest : public PickupFixture {
protected:
    CBonus* AddBonus(Vector2 pos, CBonus* (*create)() = CBonus::CreateTimeBonus)
    {
        char element[128];
        std::snprintf(element, sizeof element, "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, %g, %g, 0 } }", pos.x, pos.y);
        FoundationTest::RunLua(std::string("Element = ") + element);
        LuaConfig config;
        config.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{config, waiters};
        CBonus* bonus = create();
        bonus->Load(context);
        config.Close();
        bonus->Reset();
        return bonus;
    }
    CAttractableDouble* AddDouble(Vector2 pos)
    {
        auto* object = new CAttractableDouble();
        Scene::AddEntity(BBox(-8, -8, 8, 8), pos, object);
        object->mBody = Physics::CreateBody(object, 8.0f);
        object->mBody->SetEnabled(true);
        return object;
    }
    float DummyRadius() const
    {
        const Physics::SBody* body = Magnet()->GetDummy()->GetOwnBody();
        return body ? body->GetRadius() : 0.0f;
    }
};

TEST_F(PlayerMagnetTest, StandbyCatchesOnlyWhatTheDroneTouches)
{
    // The bonus's radius is 64, the standby circle's 50.
    CBonus* near = AddBonus({110, 0});
    CBonus* far = AddBonus({0, -120});
    GameTicks(1);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Standby);
    EXPECT_EQ(DummyRadius(), 50.0f);
    GameTicks(2); // the new circle wakes as it follows the drone, then touches
    EXPECT_TRUE(near->IsAttracted());
    EXPECT_FALSE(near->IsAttractable());
    EXPECT_FALSE(far->IsAttracted());
    EXPECT_TRUE(far->IsAttractable());
    EXPECT_EQ(Magnet()->GetTable().Count, 1);
}

TEST_F(PlayerMagnetTest, AMagnetBonusGivesTenSecondsOfTheLargeCircleWithItsSoundAndGlow)
{
    WorldTest::CFakeSoundManager manager;
    Sound::ScopedManager scoped(&manager);
    SForgetVoices forget;
    CBonus* far = AddBonus({250, 0});
    mDrone->OnMagnetBonus();
    GameTicks(3);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Active);
    EXPECT_EQ(DummyRadius(), 300.0f);
    EXPECT_TRUE(far->IsAttracted());
    ASSERT_EQ(Played("magnet_background").size(), 1u);
    EXPECT_TRUE(Played("magnet_background")[0].Looping);
    EXPECT_EQ(Played("magnet_background")[0].Group, 0);
    ASSERT_EQ(manager.Instances.size(), 1u);
    const WorldTest::CFakeSoundInstance& background = *manager.Instances[0];
    Animation::SInstance* glow = Magnet()->GetGlow();
    EXPECT_TRUE(glow->Visible);

    GameTicks(787); // 7.9 s active: nothing changes yet
    EXPECT_EQ(glow->Color, 0xFFFFFFFFu);
    EXPECT_EQ(background.Pitch, 0.0);
    GameTicks(110); // 9 s: half way through the fade and the rise
    EXPECT_NEAR(static_cast<int>(glow->Color >> 24), 128, 1);
    EXPECT_NEAR(background.Pitch, 2.5, 0.01);
    EXPECT_NEAR(background.Volume, 0.5, 0.01);
    int ticks = 0;
    while (Played("magnet_end").empty() && ticks < 110)
        GameTicks(1), ++ticks;
    ASSERT_EQ(Played("magnet_end").size(), 1u);
    EXPECT_NEAR(Magnet()->GetActiveTime(), 10.0f, 0.015f);
    EXPECT_NEAR(background.Pitch, 5.0, 0.06);
    GameTicks(1);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Standby);
    EXPECT_FALSE(glow->Visible);
    EXPECT_EQ(DummyRadius(), 50.0f);
    EXPECT_EQ(Magnet()->GetBackgroundVoice(), -1);
    for (int i = 0; i < 11; ++i)
        Sound::Update(0.01f);
    EXPECT_FALSE(Sound::IsPlaying(Played("magnet_background")[0].Key));
}

TEST_F(PlayerMagnetTest, WithoutALifeTimeTheActiveStateNeverEndsByTime)
{
    STweakReset restore;
    gMagnetTweaks.LifeTime = 0.0f;
    mDrone->OnMagnetBonus();
    GameTicks(1500);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Active);
    EXPECT_TRUE(Played("magnet_end").empty());
}

TEST_F(PlayerMagnetTest, OneMagnetBonusIsAcceptedPerActivePeriod)
{
    CBonus* first = AddBonus({900, 0}, CBonus::CreateMagnetBonus);
    CBonus* second = AddBonus({-900, 0}, CBonus::CreateMagnetBonus);
    EXPECT_TRUE(mDrone->AcceptPickup(4, first));
    EXPECT_FALSE(mDrone->AcceptPickup(4, second));
    EXPECT_TRUE(mDrone->AcceptPickup(4, first));
    // Other kinds are not the magnet's business.
    EXPECT_TRUE(mDrone->AcceptPickup(1, second));
    // The period ends: the next magnet bonus is welcome.
    mDrone->OnMagnetBonus();
    GameTicks(1005);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Standby);
    EXPECT_TRUE(mDrone->AcceptPickup(4, second));
}

TEST_F(PlayerMagnetTest, TheTableHoldsAtLeastOneObjectAndRefusesWhenFull)
{
    CAttractableDouble* a = AddDouble({10, 0});
    CAttractableDouble* b = AddDouble({20, 0});
    struct SCase {
        int Capacity;
        int Held;
    };
    for (const SCase& c : {SCase{-3, 1}, SCase{0, 1}, SCase{1, 1}, SCase{2, 2}}) {
        SMagnetTable table(c.Capacity);
        EXPECT_TRUE(table.Insert(a, a)) << c.Capacity;
        // Already held: no change, though a full table says no before it looks.
        EXPECT_EQ(table.Insert(a, a), c.Held == 2) << c.Capacity;
        EXPECT_EQ(table.Insert(b, b), c.Held == 2) << c.Capacity;
        EXPECT_EQ(table.Count, c.Held) << c.Capacity;
        EXPECT_EQ(table.Entries.back().Object, a) << "the last free entry is taken first";
        table.Clear();
        EXPECT_EQ(table.Count, 0);
        EXPECT_TRUE(table.Insert(b, b));
    }
}

TEST_F(PlayerMagnetTest, AnObjectTheFullTableRefusesStaysFreeAndIsCaughtLater)
{
    STweakReset restore;
    gMagnetTweaks.ObjectsCount = 0;
    // A drone built with the smaller table; the fixture's one goes (its circle stays, and calls nobody).
    delete mDrone;
    mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
    gPlayer = mDrone;
    gPlayerEntity = mDrone;
    mDrone->Reset();
    CAttractableDouble* first = AddDouble({30, 0});
    CAttractableDouble* second = AddDouble({-30, 0});
    GameTicks(3);
    EXPECT_EQ(Magnet()->GetTable().GetCapacity(), 1);
    EXPECT_EQ(Magnet()->GetTable().Count, 1);
    CAttractableDouble* caught = first->mAttractable ? second : first;
    CAttractableDouble* waiting = caught == first ? second : first;
    EXPECT_FALSE(caught->mAttractable);
    EXPECT_TRUE(waiting->mAttractable);
    // Still touched, it is asked again every tick.
    const size_t asked = waiting->mModes.size();
    GameTicks(1);
    EXPECT_EQ(waiting->mModes.size(), asked + 1);
    EXPECT_EQ(waiting->mModes.back(), CMagnet::eS_Standby);
    // Once the first is let go the other takes its place.
    caught->mAbsorbed = true;
    caught->mAgree = false;
    GameTicks(205);
    EXPECT_TRUE(caught->mAttractable);
    EXPECT_FALSE(waiting->mAttractable);
    EXPECT_EQ(Magnet()->GetTable().Count, 1);
}

TEST_F(PlayerMagnetTest, ACaughtObjectIsPulledInThenHeldWithAWobbleAndLetGo)
{
    mDrone->OnMagnetBonus();
    GameTicks(1);
    CAttractableDouble* object = AddDouble({200, 0});
    for (int i = 0; i < 5 && object->mAttractable; ++i)
        GameTicks(1);
    ASSERT_FALSE(object->mAttractable);
    EXPECT_EQ(object->mModes, std::vector<int>{1});
    // Pulled along a straight line (the double's pull is linear) over half a second.
    GameTicks(24);
    EXPECT_NEAR(object->GetPos().x, 100.0f, 1.0f);
    GameTicks(25);
    EXPECT_NEAR(object->GetPos().x, 0.0f, 0.5f);
    // Absorbed: it wobbles about where it was and is told once, about 0.29 s in.
    object->mAbsorbed = true;
    GameTicks(29);
    EXPECT_EQ(object->mEnds, 0);
    GameTicks(2);
    EXPECT_EQ(object->mEnds, 1);
    GameTicks(160);
    EXPECT_FALSE(object->mAttractable);
    object->mAgree = false; // not caught again once let go
    GameTicks(20);
    EXPECT_TRUE(object->mAttractable);
    EXPECT_EQ(object->GetPos(), Vector2(200, 0));
    EXPECT_EQ(Magnet()->GetTable().Count, 0);
    EXPECT_EQ(object->mEnds, 1);
}

TEST_F(PlayerMagnetTest, TheHoldWobbleFallsOffAndTheEndOfAttractionIsFixedFromTheDefault)
{
    EXPECT_NEAR(gMagnetAttractionEnd, std::pow(40.0f, -1.0f / 3.0f), 1e-4f);
    EXPECT_EQ(DampedWaveScale({10, -4}, 10, 5, 0), Vector2(10, -4));
    const Vector2 later = DampedWaveScale({10, -4}, 10, 5, 1.0f);
    EXPECT_NEAR(later.x, 10.0f * std::cos(2.0f * 3.14159265f * 10.0f) / std::exp(5.0f), 1e-4f);
    EXPECT_NEAR(DampedWaveScale({10, 0}, 10, 5, gMagnetAttractionEnd).x, 0.0f, 0.01f);
}

TEST_F(PlayerMagnetTest, DeathFallsBackToStandbyAndTheCircleJoinsTheSceneOnce)
{
    mDrone->OnMagnetBonus();
    GameTicks(1);
    char scratch = 0;
    mDrone->Broadcast(PM_Death, &scratch);
    GameTicks(1);
    EXPECT_EQ(Magnet()->GetState(), CMagnet::eS_Standby);
    CDummyBody* dummy = Magnet()->GetDummy();
    const size_t entities = Scene::Ents.size();
    Scene::ResetAll();
    EXPECT_EQ(Magnet()->GetDummy(), dummy);
    EXPECT_EQ(Scene::Ents.size(), entities);
    EXPECT_EQ(dummy->GetTypeFlags(), 0u);
    EXPECT_EQ(dummy->GetBody(), nullptr);
    EXPECT_EQ(dummy->GetOwnBody(), nullptr); // a new one comes with the next state
}

} // namespace
