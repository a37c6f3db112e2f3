// The rocket station: facing and placement, the aim rule and its one-rocket rhythm, the recoil, bounces and
// destruction with the wires' flicker, head hits, rocket hits, and a report of a rocket it never fired.
#include <cmath>
#include <set>

#include "rocket_fixture.h"
#include "space/objects/debris.h"

namespace {

using namespace RocketTest;

constexpr float kDegree = 3.14159265f / 180.0f;

// A rocket as a station sees it: a damage dealer with a station and a flight time.
class CRocketDouble : public Scene::CEntity, public IDamageDealer, public IStoonger {
public:
    CRocketDouble(IStoongerStation* station, float flightTime)
        : Scene::CEntity(false), mStation(station), mFlight(flightTime)
    {
    }
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return mFlags; }
    int GetDamage(Scene::CEntity*) override { return 300; }
    void OnDamageDealt(Scene::CEntity* target) override { mDealtTo.push_back(target); }
    IStoongerStation* GetStation() override { return mStation; }
    float GetFlightTime() override { return mFlight; }
    void Explode() override { ++mExploded; }

    IStoongerStation* mStation;
    float mFlight;
    unsigned mFlags = ETF_Rocket | ETF_Entity;
    int mExploded = 0;
    std::vector<Scene::CEntity*> mDealtTo;
};

class StoongerStationTest : public RocketFixture {
protected:
    CStoongerStation* Load(const std::string& points)
    {
        return LoadObject<CStoongerStation>("{ Points = " + points + " }");
    }
    // The station at the origin facing +x.
    CStoongerStation* Station() { return Load("{ {0, 0, 0}, {100, 0, 0} }"); }
    // The drone flies into the station from the point.
    void Bounce(CStoongerStation* station, Vector2 from)
    {
        mDrone->ResetPos(from);
        Vector2 v = station->GetPos() - from;
        v.Normalize();
        mDrone->mBody->SetVelocity(v * 200.0f);
        Touch(station, mDrone);
    }
    static int Rockets() { return static_cast<int>(All<CStoonger>().size()); }
};

TEST_F(StoongerStationTest, LoadPlacesTheStationAndSnapsItsFacingToAHeadFrame)
{
    struct SCase {
        const char* Points;
        Vector2 Pos;
        float Angle; // degrees of the snapped facing
    };
    const SCase cases[] = {
        {"{ {100.7, 50.2, 0}, {200, 50, 0} }", {100, 50}, 0.0f},
        {"{ {0, 0, 0}, {100, 57.7, 0} }", {0, 0}, 22.5f},       // 30 degrees, to the nearest of 16
        {"{ {100, 100, 0} }", {100, 100}, 225.0f},              // no second point: facing the origin
        {"{ {40, 40, 0}, {40.02, 40.01, 0} }", {40, 40}, 0.0f}, // coincident points
        {"{}", {0, 0}, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Points);
        const size_t lines = Physics::Lines.size();
        CStoongerStation* station = Load(c.Points);
        EXPECT_EQ(station->GetPos(), c.Pos);
        EXPECT_NEAR(station->GetDirection().x, std::cos(c.Angle * kDegree), 1e-5f);
        EXPECT_NEAR(station->GetDirection().y, std::sin(c.Angle * kDegree), 1e-5f);
        // The head's frame shows the facing: frame 0 faces down the screen, then clockwise.
        EXPECT_EQ(station->GetAnimation(0)->Frame, NearestSector((270.0f - c.Angle) * kDegree, kStationFrames));
        // The box holds head and shell side by side; lower stations draw over higher ones.
        EXPECT_EQ(station->GetBox(), BBox(-80, -80, 80, 80));
        const auto order = static_cast<uint16_t>(std::floor(4000.0f / 65535.0f * (2000.0f - c.Pos.y)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(station->GetAnimation(i)->Order, order);
        // The drone bounces off a square outline that rockets fly through.
        ASSERT_EQ(Physics::Lines.size(), lines + 1);
        const Physics::SLineSource& outline = Physics::Lines.back();
        EXPECT_EQ(outline.Owner, station);
        EXPECT_EQ(outline.Material, kStationOutlineMaterial);
        EXPECT_TRUE(outline.IsClosed);
        EXPECT_EQ(outline.Points, (std::vector<Vector2>{c.Pos + Vector2(32, 32), c.Pos + Vector2(32, -32),
                                                        c.Pos + Vector2(-32, -32), c.Pos + Vector2(-32, 32)}));
        delete station;
    }
    CStoongerStation* station = Station();
    EXPECT_EQ(station->GetTypeFlags(), 0x1010u);
    EXPECT_EQ(station->GetBody()->GetRadius(), 37.0f);
    EXPECT_EQ(station->GetAnimation(0)->Layer, -102);
    EXPECT_EQ(station->GetAnimation(1)->Layer, 902);
    EXPECT_EQ(station->GetAnimation(2)->Layer, -103);
    EXPECT_FALSE(station->GetAnimation(2)->Visible);
    EXPECT_EQ(station->GetHealth(), 5);
    EXPECT_TRUE(Ticking(station));
}

TEST_F(StoongerStationTest, AStationBeyondAnyDrawingOrderDrawsFirst)
{
    // Far beyond any integer, and beyond a float (infinite).
    for (const char* points : {"{ {0, 1e30, 0} }", "{ {0, -1e30, 0} }", "{ {0, 1e39, 0} }", "{ {0, -1e39, 0} }"}) {
        SCOPED_TRACE(points);
        CStoongerStation* station = Load(points);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(station->GetAnimation(i)->Order, 0);
        delete station;
    }
}

TEST_F(StoongerStationTest, FiresAtAVisibleDroneWithinRangeAndConeAsPlayStarts)
{
    struct SCase {
        Vector2 Drone;
        bool Invisible;
        bool Fires;
    };
    const float r = 390.0f;
    const SCase cases[] = {
        {{300, 0}, false, true},
        {{399, 0}, false, true},
        {{401, 0}, false, false},
        {{r * std::cos(44 * kDegree), r * std::sin(44 * kDegree)}, false, true},
        {{r * std::cos(46 * kDegree), -r * std::sin(46 * kDegree)}, false, false},
        {{0, 300}, false, false},
        {{-100, 0}, false, false},
        {{100, 0}, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Drone.x << ", " << c.Drone.y);
        mDrone->ResetPos(c.Drone);
        mDrone->mInvisible = c.Invisible;
        const int launches = Plays("stoonger_launching");
        CStoongerStation* station = Station();
        Tick();
        EXPECT_EQ(station->IsFirePending(), c.Fires);
        Tick();
        EXPECT_EQ(station->GetShooted(), c.Fires ? 1 : 0);
        EXPECT_EQ(Plays("stoonger_launching") - launches, c.Fires ? 1 : 0);
        delete station;
        for (CStoonger* rocket : All<CStoonger>())
            delete rocket;
    }
}

TEST_F(StoongerStationTest, OneRocketAtATimeTheNextASecondAfterItHasGoneWithTheHeadRecoilingAtEachShot)
{
    mDrone->ResetPos({300, 0});
    GameState = EGS_WaitingForInput;
    CStoongerStation* station = Station();
    Tick(50);
    EXPECT_EQ(Rockets(), 0);

    GameState = EGS_Playing;
    Tick(2);
    ASSERT_EQ(Rockets(), 1);
    CStoonger* rocket = All<CStoonger>()[0];
    EXPECT_EQ(rocket->GetPos(), station->GetPos());
    EXPECT_EQ(rocket->GetHeading(), 0.0f);
    EXPECT_EQ(rocket->GetStation(), station);

    // The head jerks back by up to 20 along its facing and is home again within half a second.
    float deepest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Tick();
        EXPECT_LE(station->GetOffset(0).x, 0.0f);
        EXPECT_EQ(station->GetOffset(0).y, 0.0f);
        deepest = std::min(deepest, station->GetOffset(0).x);
    }
    EXPECT_NEAR(deepest, -20.0f, 0.1f);
    EXPECT_NEAR(station->GetOffset(0).x, 0.0f, 1e-4f);

    // While its rocket flies nothing more is fired.
    Tick(300);
    EXPECT_EQ(Rockets(), 1);
    station->OnRocketGone();
    EXPECT_EQ(station->GetShooted(), 0);
    int ticks = 0;
    while (!station->IsFirePending() && ticks < 200) {
        Tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 99);
    EXPECT_LE(ticks, 101);
    Tick();
    EXPECT_EQ(Rockets(), 2);
    EXPECT_EQ(station->GetShooted(), 1);
}

TEST_F(StoongerStationTest, FivePlainOrTwoPoweredBouncesDestroyTheStationThenItsWiresFlickerAndItRests)
{
    struct SCase {
        int PowerMode;
        int Bounces;
    };
    const SCase cases[] = {{0, 5}, {1, 2}, {2, 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.PowerMode);
        mDrone->mPowerMode = c.PowerMode;
        mDrone->mCollisions.clear();
        mHud.mStatus.clear();
        mSounds.clear();
        // Out of its cone, so that it does not fire.
        mDrone->ResetPos({0, 300});
        CStoongerStation* station = Load("{ {0, 0, 0}, {100, 0, 0} }");
        const int score = mDrone->mStats.Score;
        for (int i = 1; i < c.Bounces; ++i) {
            Bounce(station, {0, 50});
            // Mirrored: it leaves as fast as it came.
            EXPECT_NEAR(mDrone->mBody->GetVelocity().y, 200.0f, 1e-3f);
            EXPECT_GT(station->GetHealth(), 0);
            // The hit twitches the head along the normal.
            Tick();
            EXPECT_LT(station->GetOffset(0).y, 0.0f);
        }
        EXPECT_EQ(Plays("stoonger_station_bounce"), c.Bounces - 1);
        EXPECT_EQ(mDrone->mStats.Score, score);
        EXPECT_EQ(Played("stoonger_station_bounce")[0].Group, 0);

        Bounce(station, {0, 50});
        EXPECT_EQ(station->GetHealth(), 0);
        EXPECT_EQ(mDrone->mStats.Score - score, 10000);
        ASSERT_EQ(mHud.mStatus.size(), 1u);
        EXPECT_EQ(mHud.mStatus[0].Value, 10000);
        EXPECT_EQ(mHud.mStatus[0].Pos, station->GetPos());
        EXPECT_EQ(mHud.mStatus[0].Prefix, "");
        ASSERT_EQ(Played("stoonger_station_destroy").size(), 1u);
        EXPECT_EQ(Played("stoonger_station_destroy")[0].Group, 1);
        EXPECT_EQ(Plays("stoonger_station_bounce"), c.Bounces - 1);
        EXPECT_EQ(All<CDebris>().size(), 10u);
        ASSERT_EQ(mDrone->mCollisions.size(), static_cast<size_t>(c.Bounces));
        EXPECT_EQ(mDrone->mCollisions.back().Normal, Vector2(0, 1));
        EXPECT_TRUE(mDrone->mCollisions.back().Hard);
        EXPECT_EQ(station->GetAnimation(0)->Definition, &Animation::AniDefs.at("r-wires"));
        EXPECT_EQ(station->GetAnimation(0)->Layer, 901);
        EXPECT_TRUE(station->GetAnimation(2)->Visible);

        // Dead, it ignores the drone.
        Bounce(station, {0, 50});
        EXPECT_EQ(mDrone->mCollisions.size(), static_cast<size_t>(c.Bounces));

        // The wires take a new frame every third tick for 100 ticks, then the station leaves the tick.
        int last = -1;
        int changes = 0;
        for (int i = 0; i < 99; ++i) {
            Tick();
            const int frame = station->GetAnimation(0)->Frame;
            if (frame != last && last >= 0) {
                ++changes;
            }
            last = frame;
            ASSERT_TRUE(Ticking(station)) << i;
        }
        EXPECT_GE(changes, 30);
        Tick();
        EXPECT_EQ(station->GetAnimation(0)->Frame, 0);
        Tick();
        EXPECT_FALSE(Ticking(station));

        // A level reset brings it back whole.
        station->Reset();
        EXPECT_EQ(station->GetHealth(), 5);
        EXPECT_EQ(station->GetAnimation(0)->Definition, &Animation::AniDefs.at("stoonger_station"));
        EXPECT_FALSE(station->GetAnimation(2)->Visible);
        EXPECT_TRUE(Ticking(station));
        delete station;
        for (CDebris* debris : All<CDebris>())
            delete debris;
    }
}

TEST_F(StoongerStationTest, HitsOnItsHeadFireAtOnceButAtMostEveryThreeTenthsOfASecond)
{
    // Bounces from behind hit the head (the contact normal runs along the facing).
    CStoongerStation* station = Station();
    Bounce(station, {-50, 0});
    EXPECT_TRUE(station->IsFirePending());
    Tick();
    EXPECT_EQ(station->GetShooted(), 1);
    Tick(10);
    Bounce(station, {-50, 0});
    EXPECT_FALSE(station->IsFirePending());
    Tick(22);
    // Even with a rocket in flight.
    Bounce(station, {-50, 0});
    EXPECT_TRUE(station->IsFirePending());
    Tick();
    EXPECT_EQ(station->GetShooted(), 2);
    EXPECT_EQ(Rockets(), 2);
    // A bounce on the front does not fire.
    Tick(40);
    Bounce(station, {50, 0});
    EXPECT_FALSE(station->IsFirePending());
    EXPECT_EQ(station->GetHealth(), 1);
}

TEST_F(StoongerStationTest, RocketsHurtTheStationExceptItsOwnWithinTwoSecondsAndTheLastOneEarnsTheKill)
{
    CStationDouble otherStation;
    struct SCase {
        bool Own;
        float FlightTime;
        bool Hurts;
    };
    const SCase cases[] = {
        {true, 1.0f, false}, {true, 2.0f, false}, {true, 2.01f, true}, {false, 0.0f, true}, {false, 3.0f, true},
    };
    mDrone->ResetPos({0, 300});
    CStoongerStation* station = Station();
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Own << " " << c.FlightTime);
        auto* rocket = Place<CRocketDouble>({50, 0}, c.Own ? static_cast<IStoongerStation*>(station) : &otherStation,
                                            c.FlightTime);
        const int health = station->GetHealth();
        Touch(station, rocket);
        EXPECT_EQ(health - station->GetHealth(), c.Hurts ? 1 : 0);
        EXPECT_EQ(rocket->mExploded, c.Hurts ? 1 : 0);
        EXPECT_TRUE(rocket->mDealtTo.empty());
    }
    // A damage dealer without the rocket's type flag does nothing.
    auto* notARocket = Place<CRocketDouble>({50, 0}, &otherStation, 5.0f);
    notARocket->mFlags = ETF_Entity;
    Touch(station, notARocket);
    EXPECT_EQ(notARocket->mExploded, 0);
    ASSERT_EQ(station->GetHealth(), 2);

    auto* last = Place<CRocketDouble>({50, 0}, &otherStation, 0.5f);
    Touch(station, last);
    EXPECT_EQ(station->GetHealth(), 1);
    EXPECT_TRUE(last->mDealtTo.empty());
    auto* killer = Place<CRocketDouble>({0, 50}, &otherStation, 0.5f);
    Touch(station, killer);
    EXPECT_EQ(station->GetHealth(), 0);
    EXPECT_EQ(killer->mDealtTo, std::vector<Scene::CEntity*>{station});
    EXPECT_EQ(mDrone->mStats.Score, 10000);
}

TEST_F(StoongerStationTest, AReportOfARocketItNeverFiredFailsTheCheckAndLeavesTheCountAtZero)
{
    mDrone->ResetPos({0, 300});
    CStoongerStation* station = Station();
    station->OnRocketGone();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Shooted > 0"});
    EXPECT_EQ(station->GetShooted(), 0);
    // The aim rule still works.
    mDrone->ResetPos({300, 0});
    Tick(2);
    EXPECT_EQ(station->GetShooted(), 1);
}

} // namespace
