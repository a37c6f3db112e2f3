// The homing rocket: lock and its loss, turn and weave by speed, the eye's beeps, the impact and the blast that
// reports to the station, what explodes it on contact, the rocket kill, and rockets lost or reset.
#include <cmath>

#include "rocket_fixture.h"

namespace {

using namespace RocketTest;

constexpr float kDegree = 3.14159265f / 180.0f;

// A body that deals the given damage; as a hostile it dies from a hard hit and credits the dealer.
class CHostileDouble : public Scene::CEntity, public Physics::IBodyListener, public IDamageDealer, public ICreeper {
public:
    explicit CHostileDouble(int damage, unsigned flags = ETF_Hostile | ETF_Entity)
        : Scene::CEntity(false), mDamage(damage), mFlags(flags)
    {
    }
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return mFlags; }
    Physics::IBody* GetBody() override { return mBody.get(); }
    int GetDamage(Scene::CEntity*) override { return mDamage; }
    void Push(const Vector2&) override {}
    void OnContact(const Physics::SContacts& contacts) override
    {
        auto* dealer = dynamic_cast<IDamageDealer*>(contacts.Contacts[0].Other);
        if (!mDead && dealer && dealer->GetDamage(this) >= 200) {
            mDead = true;
            dealer->OnDamageDealt(this);
        }
    }
    std::unique_ptr<Physics::SBody> mBody;
    int mDamage;
    unsigned mFlags;
    bool mDead = false;
};

class CPlainBody : public Scene::CEntity {
public:
    CPlainBody() : Scene::CEntity(false) {}
    bool Update() override { return false; }
};

class StoongerTest : public RocketFixture {
protected:
    CStoonger* Launch(Vector2 direction = {1, 0}, Vector2 pos = {0, 0})
    {
        return CStoonger::Create(pos, direction, &mStation);
    }
    // The angle the rocket flew and was drawn at in its last update (radians): its trail's.
    static float DrawAngle(CStoonger* rocket) { return static_cast<Particle2::SFrame*>(rocket->GetTrail())->Angle; }
    static void Remove(CStoonger* rocket)
    {
        rocket->Reset();
        Scene::FlushDeletes();
    }
    // Game-tick numbers (from 1) at which the rocket beeped during the ticks.
    std::vector<int> BeepTicks(int ticks)
    {
        std::vector<int> out;
        for (int i = 1; i <= ticks; ++i) {
            const int before = Plays("stoonger_beep");
            Tick();
            if (Plays("stoonger_beep") > before)
                out.push_back(i);
        }
        return out;
    }
    static float AngleDiff(float a, float b)
    {
        float d = a - b;
        while (d > 3.14159265f)
            d -= 2 * 3.14159265f;
        while (d < -3.14159265f)
            d += 2 * 3.14159265f;
        return d;
    }

    CStationDouble mStation;
};

TEST_F(StoongerTest, LocksOnlyAfterItsFirstSecondLosesTheLockToAnInvisibleDroneAndTurnsAwayAtLevelEnd)
{
    CStoonger* rocket = Launch();
    EXPECT_EQ(rocket->GetTypeFlags(), 0x810u);
    EXPECT_EQ(rocket->GetAnimation(0)->Layer, 150);
    EXPECT_EQ(rocket->GetAnimation(1)->Layer, 140);
    EXPECT_FALSE(rocket->GetAnimation(1)->Visible);
    EXPECT_EQ(rocket->GetBody()->GetRadius(), 10.0f);
    EXPECT_EQ(rocket->GetSpeed(), 50.0f);
    EXPECT_EQ(rocket->GetDamage(mDrone), 300);
    EXPECT_EQ(Plays("stoonger_launching"), 1);
    EXPECT_TRUE(Ticking(rocket));

    // However close the drone, no lock within the first second.
    mDrone->ResetPos({100, 0});
    Tick(99);
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Free);
    EXPECT_EQ(Plays("targetlock"), 0);
    Tick(2);
    ASSERT_EQ(rocket->GetState(), CStoonger::ES_Locked);
    EXPECT_EQ(Plays("targetlock"), 1);
    EXPECT_LT(rocket->GetFlightTime(), 0.02f);

    // Locked, it turns towards the drone; once the drone is invisible it flies on straight.
    mDrone->ResetPos({0, 100});
    Tick(10);
    EXPECT_GT(rocket->GetHeading(), 0.0f);
    mDrone->mInvisible = true;
    Tick();
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Free);
    EXPECT_FALSE(rocket->GetAnimation(1)->Visible);
    const float heading = rocket->GetHeading();
    Tick(40);
    EXPECT_EQ(rocket->GetHeading(), heading);
    // Visible again, it locks anew only after another second since the last lock.
    mDrone->mInvisible = false;
    Tick(10);
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Free);
    Tick(45);
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Locked);
    EXPECT_EQ(Plays("targetlock"), 2);

    // At the end of the level the rocket turns away from a drone straight ahead of it.
    const float ahead = rocket->GetHeading();
    mDrone->ResetPos(Vector2(std::cos(ahead), std::sin(ahead)) * 100.0f);
    GameState = EGS_Finishing;
    Tick(20);
    EXPECT_GT(std::fabs(AngleDiff(rocket->GetHeading(), ahead)), 1.0f * kDegree);
}

TEST_F(StoongerTest, TurnRateAndWeaveGrowWithSpeed)
{
    struct SCase {
        float Speed;     // units per second
        float TurnRate;  // degrees per second
        float Amplitude; // degrees
        float Frequency; // Hz
    };
    const SCase cases[] = {{0.0f, 10.0f, 5.0f, 0.5f}, {1000.0f, 180.0f, 20.0f, 3.0f}, {500.0f, 95.0f, 12.5f, 1.75f}};
    // The speed stays where the launch sets it, and the weave needs no ramp-up.
    gStoongerTweaks.SpeedUp = 0.0f;
    gStoongerTweaks.SpeedDown = 0.0f;
    gStoongerTweaks.LineTime = 0.0001f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Speed);
        gStoongerTweaks.MinSpeed = c.Speed;
        mDrone->ResetPos({1000, 0});
        CStoonger* rocket = Launch();
        for (int tick = 1; tick <= 120; ++tick) {
            Tick();
            const float expected = c.Amplitude * std::sin(2 * 3.14159265f * c.Frequency * 0.01f * tick);
            // The first update weaves nothing yet: the ramp-up starts from a flight time of 0.
            if (tick > 1) {
                ASSERT_NEAR(AngleDiff(DrawAngle(rocket), rocket->GetHeading()) / kDegree, expected, 0.05f) << tick;
            }
        }
        EXPECT_EQ(rocket->GetHeading(), 0.0f);

        // Locked on a drone a quarter turn to the left, it turns at its rate.
        mDrone->ResetPos({0, 100});
        Tick();
        ASSERT_EQ(rocket->GetState(), CStoonger::ES_Locked);
        Tick(10);
        EXPECT_NEAR(rocket->GetHeading() / kDegree, c.TurnRate * 0.1f, 0.01f);
        Remove(rocket);
    }
}

TEST_F(StoongerTest, TheEyeBeepsAtEachDarkPartFasterTheNearerTheDrone)
{
    struct SCase {
        float Distance;
        int PeriodTicks; // after the first 0.4 s
    };
    // The period scales with the square of the distance's place between 20 and 500.
    const SCase cases[] = {{15.0f, 20}, {20.0f, 20}, {260.0f, 40}, {500.0f, 100}, {900.0f, 100}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Distance);
        mDrone->ResetPos({100, 0});
        CStoonger* rocket = Launch();
        Tick(101);
        ASSERT_EQ(rocket->GetState(), CStoonger::ES_Locked);
        // The first 0.4 s after the lock: a beep every 0.2 s.
        const std::vector<int> first = BeepTicks(40);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_GE(first[1] - first[0], 20);
        EXPECT_LE(first[1] - first[0], 21);

        mDrone->ResetPos({c.Distance, 0});
        const std::vector<int> later = BeepTicks(400);
        ASSERT_GE(later.size(), 3u);
        for (size_t i = 2; i < later.size(); ++i) {
            EXPECT_GE(later[i] - later[i - 1], c.PeriodTicks);
            EXPECT_LE(later[i] - later[i - 1], c.PeriodTicks + 2);
        }
        EXPECT_EQ(mDrone->mDamageTaken, 0);
        Remove(rocket);
    }
}

TEST_F(StoongerTest, AnImpactHurtsAndPushesTheDroneAndTheBlastsEndTellsTheStation)
{
    CStoonger* rocket = Launch();
    mDrone->ResetPos({6, 8}); // 10 units away: not yet an impact
    mDrone->mBody->SetVelocity({30, 0});
    Tick();
    EXPECT_EQ(mDrone->mDamageTaken, 0);
    mDrone->ResetPos({6, 7.9f});
    Tick();
    EXPECT_EQ(mDrone->mDamageTaken, 20);
    const Vector2 u = Vector2(6, 7.9f) * (1.0f / Vector2(6, 7.9f).Length());
    EXPECT_NEAR(mDrone->mBody->GetVelocity().x, 30 + 100 * u.x, 0.01f);
    EXPECT_NEAR(mDrone->mBody->GetVelocity().y, 100 * u.y, 0.01f);
    ASSERT_EQ(mDrone->mEnvelopes.size(), 1u);
    EXPECT_EQ(mDrone->mEnvelopes[0].Channel, 40);
    EXPECT_EQ(mDrone->mEnvelopes[0].Source, rocket);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Amount, 400.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Attack, 0.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Hold, 1.0f);
    EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Release, 0.2f);

    // The blast plays where the rocket stopped, also off screen, and the rocket ticks no more.
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Exploding);
    Animation::SInstance& blast = *rocket->GetAnimation(0);
    EXPECT_EQ(blast.Definition, &Animation::AniDefs.at("stoonger_destroy"));
    EXPECT_EQ(blast.Layer, -200);
    EXPECT_TRUE(blast.Visible);
    EXPECT_TRUE(blast.PlayWhenCulled);
    EXPECT_FALSE(rocket->GetAnimation(1)->Visible);
    EXPECT_EQ(rocket->GetPrevPos(), rocket->GetPos());
    EXPECT_FALSE(static_cast<Physics::SBody*>(rocket->GetBody())->IsEnabled());
    EXPECT_EQ(Plays("stoonger_destroy"), 1);
    Scene::FlushDeletes();
    EXPECT_FALSE(Ticking(rocket));
    EXPECT_EQ(mStation.mGone, 0);

    // Its end tells the station once and deletes the rocket.
    DrawPastEnd(blast);
    EXPECT_EQ(mStation.mGone, 1);
    Scene::FlushDeletes();
    EXPECT_FALSE(InScene(rocket));
    EXPECT_EQ(mDrone->mDamageTaken, 20);
}

TEST_F(StoongerTest, WallsAndHardHittersExplodeItWhileTheDroneOtherRocketsAndSoftBodiesDoNot)
{
    auto* creeper = Place<CHostileDouble>({300, 300}, 200);
    auto* soft = Place<CHostileDouble>({300, 400}, 199);
    auto* bonus = Place<CPlainBody>({300, 500});
    CStoonger* other = Launch({0, 1}, {500, 500});
    struct SCase {
        const char* What;
        Scene::CEntity* Other;
        int Material;
        bool Explodes;
    };
    const SCase cases[] = {
        {"level wall", nullptr, 1, true},
        {"owned line of another material", bonus, 0, true},
        {"station outline", bonus, kStationOutlineMaterial, false},
        {"drone body", mDrone, Physics::kNoMaterial, false},
        {"another rocket", other, Physics::kNoMaterial, false},
        {"creeper", creeper, Physics::kNoMaterial, true},
        {"weaker dealer", soft, Physics::kNoMaterial, false},
        {"body dealing nothing", bonus, Physics::kNoMaterial, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.What);
        CStoonger* rocket = Launch();
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = c.Other;
        contacts.Contacts[0].Material = c.Material;
        contacts.Contacts[0].Normal = {-1, 0};
        rocket->OnContact(contacts);
        EXPECT_EQ(rocket->GetState() == CStoonger::ES_Exploding, c.Explodes);
        Remove(rocket);
    }
    // Rockets fly through station outlines only.
    EXPECT_FALSE(other->Accept(kStationOutlineMaterial));
    EXPECT_TRUE(other->Accept(0));
    EXPECT_TRUE(other->Accept(1));
}

TEST_F(StoongerTest, ARocketThatDestroysAnEnemyOrAStationEarnsARocketKill)
{
    struct SCase {
        unsigned Flags;
        bool Kill;
    };
    const SCase cases[] = {{ETF_Hostile | ETF_Entity, true}, {ETF_Station | ETF_Entity, true}, {ETF_Entity, false}};
    CStoonger* rocket = Launch();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Flags);
        auto* target = Place<CHostileDouble>({300, 300}, 0, c.Flags);
        const int score = mDrone->mStats.Score;
        const int kills = mHud.mRocketKills;
        rocket->OnDamageDealt(target);
        EXPECT_EQ(mDrone->mStats.Score - score, c.Kill ? 1000 : 0);
        EXPECT_EQ(mHud.mRocketKills - kills, c.Kill ? 1 : 0);
    }
    Remove(rocket);

    // In flight: a rocket lured into a creeper blows up on it and the creeper credits the drone.
    gStoongerTweaks.MinSpeed = 1000.0f;
    mDrone->ResetPos({1500, 0});
    auto* creeper = Place<CHostileDouble>({80, 0}, 200);
    creeper->mBody = Physics::CreateBody(creeper, 20.0f);
    creeper->mBody->SetBodyCollision(true);
    rocket = Launch();
    const int score = mDrone->mStats.Score;
    for (int i = 0; i < 30 && rocket->GetState() != CStoonger::ES_Exploding; ++i)
        GameTick();
    EXPECT_EQ(rocket->GetState(), CStoonger::ES_Exploding);
    EXPECT_TRUE(creeper->mDead);
    EXPECT_EQ(mDrone->mStats.Score - score, 1000);
    EXPECT_LT(rocket->GetPos().x, 80.0f);
}

TEST_F(StoongerTest, ARocketLostFarFromTheDroneOrResetGoesWithoutTellingItsStation)
{
    CStoonger* lost = Launch();
    Particle2::ISpaceFrame* trail = lost->GetTrail();
    mDrone->ResetPos({1999, 0});
    Tick();
    EXPECT_TRUE(Ticking(lost));
    mDrone->ResetPos({2000, 0});
    Tick();
    Scene::FlushDeletes();
    EXPECT_FALSE(InScene(lost));
    EXPECT_FALSE(Particle2::IsRegistered(trail));

    // A level reset while the blast plays: the rocket goes, and the blast's end reports nothing.
    mDrone->ResetPos({500, 0});
    CStoonger* blasting = Launch();
    blasting->Explode();
    Tick();
    blasting->Reset();
    DrawPastEnd(*blasting->GetAnimation(0));
    Scene::FlushDeletes();
    EXPECT_FALSE(InScene(blasting));
    EXPECT_EQ(mStation.mGone, 0);
}

} // namespace
