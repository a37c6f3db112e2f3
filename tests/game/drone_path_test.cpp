// Where the drone has been: the path history ring, the movement-history component, the chain of carried
// objects and the trail.
#include <cmath>
#include <limits>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/foundation/tweak_files.h"
#include "space/objects/compound_player.h"
#include "space/objects/movement_history.h"
#include "space/objects/player_core.h"
#include "space/objects/tail.h"
#include "space/objects/trail.h"
#include "support/report_recorder.h"

namespace {

using namespace LevelObjectTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- path history ------------------------------------------------------------------------------------------

struct SPathCase {
    // Adds go to Add in order; Count is the expected stored count, and Newest is checked against
    // the point at Head only when Count is above zero.
    const char* Name;
    std::vector<Vector2> Adds;
    int Count;
    Vector2 Newest;
};

// Worked case: (0,0) then (3,4) is 5 units, so five points join the first for 6; (3.3,4.4) is then
// 0.5 from (3,4), under a unit, so nothing is stored and Head stays at (3,4). Likewise 0.6 then
// 1.2 along y stores one point at (0,1) for a count of 2.
TEST(PathHistory, StoresPointsOneUnitApartAndKeepsTheLastTwoThousand)
{
    const SPathCase cases[] = {
        {"first point", {{5, 7}}, 1, {5, 7}},
        {"a 100-unit teleport in one add", {{0, 0}, {100, 0}}, 101, {100, 0}},
        {"moves under a unit carry their remainder", {{0, 0}, {0, 0.6f}, {0, 1.2f}}, 2, {0, 1}},
        {"a diagonal stores whole units only", {{0, 0}, {3, 4}, {3.3f, 4.4f}}, 6, {3, 4}},
        {"a jump of 1e9 keeps the last 2000 units", {{0, 0}, {1e9f, 0}}, 2000, {1e9f, 0}},
        {"a long path keeps 2000", {{0, 0}, {1500, 0}, {1500, 1500}}, 2000, {1500, 1500}},
        {"non-finite points are ignored", {{0, 0}, {kNaN, 0}, {0, kInf}, {-kInf, kNaN}, {2, 0}}, 3, {2, 0}},
        {"a non-finite first point stores nothing", {{kNaN, kNaN}}, 0, {0, 0}},
    };
    for (const SPathCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh history for each case, so counts never carry over between cases.
        SPathHistory history;
        for (const Vector2& p : c.Adds)
            history.Add(p);
        EXPECT_EQ(history.Count, c.Count);
        if (c.Count > 0) {
            // Head indexes the newest point in the Points ring, which wraps after 2000 entries.
            EXPECT_EQ(history.Points[history.Head], c.Newest);
        }
    }
}

// GetPoint takes a distance back from the newest point and truncates it to a whole unit, so k +
// 0.5 gives the point k units back, e.g. 37.5 gives (10, 83). The second argument is the owner
// position, unused while points are stored.
TEST(PathHistory, PointsBackAlongTheTeleportAreOneUnitApart)
{
    SPathHistory history;
    history.Add({10, 20});
    history.Add({10, 120});
    const Vector2 here(10, 120);
    for (int k : {0, 1, 37, 99, 100})
        EXPECT_EQ(history.GetPoint(static_cast<float>(k) + 0.5f, here), Vector2(10, 120.0f - static_cast<float>(k)))
            << k;
    // After a wrap of the ring the oldest kept point is 1999 units back.
    history.Add({10, 3120});
    // The 3000-unit jump from (10,120) overwrites the ring, so 1999 back from (10,3120) is y =
    // 3120 - 1999 = 1121.
    EXPECT_EQ(history.GetPoint(1999.0f, here), Vector2(10, 1121));
}

// Two points 10 apart span 10 units, so 11 runs past the oldest; negative, NaN and infinite
// distances take the same path: one warning on stdout and the oldest point (0,0), never the owner
// position (99,99).
TEST(PathHistory, AccessPastTheStoredPathWarnsAndGivesTheOldestPoint)
{
    SPathHistory history;
    history.Add({0, 0});
    history.Add({10, 0});
    for (float distance : {11.0f, 1e9f, -5.0f, kNaN, kInf}) {
        // The warning goes to stdout, so it is captured and compared exactly, newline included.
        testing::internal::CaptureStdout();
        const Vector2 p = history.GetPoint(distance, {99, 99});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "(WARN) Invalid access to stored path\n") << distance;
        EXPECT_EQ(p, Vector2(0, 0)) << distance;
    }
    testing::internal::CaptureStdout();
    // 10.9 truncates to 10, exactly the oldest point, so no warning is printed.
    EXPECT_EQ(history.GetPoint(10.9f, {99, 99}), Vector2(0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PathHistory, AnEmptyHistoryIsAFailedCheckAndGivesTheOwnerPosition)
{
    // The recorder collects failed-check messages, so the empty-history check can be asserted
    // rather than stopping the test.
    KitTest::ReportRecorder reports;
    SPathHistory history;
    // With no points the owner position (4,5) comes back, after the "PathBuf.size()" check fails.
    EXPECT_EQ(history.GetPoint(0.0f, {4, 5}), Vector2(4, 5));
    EXPECT_EQ(KitTest::ReportRecorder::Messages(), std::vector<std::string>{"PathBuf.size()"});
}

// ---- the drone: movement history and trail ------------------------------------------------------------------

// Appended after the drone's components: answers the trail's look.
class CTrailLookSpy : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Only PM_TrailLook is answered: the payload is taken as an STrailLook and overwritten with
    // mLook, so the trail reads whatever the test last put there.
    void OnMessage(int id, void* payload) override
    {
        if (id == PM_TrailLook)
            *static_cast<STrailLook*>(payload) = mLook;
    }
    // Tests change this between ticks; until then it holds a default-constructed STrailLook.
    STrailLook mLook;
};

class DronePathTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // The drone, its debris and the two trail looks need loaded animation definitions before
        // the drone is created.
        AnimationTest::AddLoadedDef("dron", 12);
        AnimationTest::AddLoadedDef("player_debris", 4);
        AnimationTest::AddLoadedDef("drone_sl", 4);
        AnimationTest::AddLoadedDef("drone_slr", 4);
        // The game context is reset here and in TearDown, so no test sees another's context.
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
        mLook = mDrone->AddComponent(std::make_unique<CTrailLookSpy>(mDrone));
    }
    void TearDown() override
    {
        // Every global a test may change is put back: game state, context, the high-detail flag
        // and the trail tweaks.
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        gForceHighLOD = false;
        gTrailTweaks = STrailTweaks();
        LevelObjectFixture::TearDown();
    }

    // Moves the drone by `step` world units and runs one tick of its components.
    void Fly(const Vector2& step, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            // The position moves before Update, so each tick's components see the new position.
            mDrone->SetPos(mDrone->GetPos() + step);
            mDrone->Update();
        }
    }
    const CTrail& Trail() const { return mDrone->GetCore()->GetTrail(); }
    // Ticks of flight at `step` per tick in which the trail made a point.
    int TrailPointsWhileFlying(const Vector2& step, int ticks)
    {
        int spawns = 0;
        for (int i = 0; i < ticks; ++i) {
            const int before = Trail().GetCount();
            // With no point yet, a NaN position stands in for the newest, and it compares unequal
            // to any real position, so the first point counts.
            const Vector2 newest = before > 0 ? Trail().GetPoint(before - 1).Pos : Vector2(kNaN, kNaN);
            Fly(step);
            const int after = Trail().GetCount();
            // A spawn is a change of the newest position, not of the count, because a point that
            // expires in the same tick as one is made leaves the count unchanged.
            spawns += after > 0 && !(Trail().GetPoint(after - 1).Pos == newest);
        }
        return spawns;
    }

    CCompoundPlayer* mDrone = nullptr;
    CTrailLookSpy* mLook = nullptr;
};

TEST_F(DronePathTest, MovementHistoryRecordsTheDronePathEachTickAndForgetsItOnReset)
{
    // The movement history is expected as the third component; dynamic_cast makes a different
    // order fail the ASSERT instead of crashing.
    auto* history = dynamic_cast<CoMovementHistory*>(mDrone->GetComponents()[2]);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetPoint(5.0f), mDrone->GetPos()); // nothing stored yet: the drone itself
    // TakeReports shows the empty-history read above was a failed check.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"PathBuf.size()"});
    Fly({0, 0});
    Fly({100, 0});
    // The first tick stores (0,0); the 100-unit step adds 100 more points: 101.
    EXPECT_EQ(history->GetHistory().Count, 101);
    EXPECT_EQ(history->GetPoint(30.0f), mDrone->GetPos() - Vector2(30, 0));
    mDrone->Reset();
    EXPECT_EQ(history->GetHistory().Count, 0);
}

struct STrailRateCase {
    const char* Name;
    float Speed; // world units per second
    // Sets gForceHighLOD for the case.
    bool HighDetail;
    bool Disabled;
    // Points counted over the 95-tick window described below.
    int PointsPerSecond;
};

// Counted over ticks 0 to 94 of a fresh trail: the first point comes at once, and the window ends before the
// point a whole second after it, whose tick lies on the border of a second.
TEST_F(DronePathTest, TrailPointsPerSecondFollowTheSpeed)
{
    // 99 units a second gives no point, 1000 gives 6 and more speed gives no more; high detail
    // doubles 6 to 12.
    const STrailRateCase cases[] = {
        {"standing", 0, false, false, 0},
        {"just below the lowest trail speed", 99, false, false, 0},
        {"at 1000", 1000, false, false, 6},
        {"above 1000 the rate stays", 2500, false, false, 6},
        {"at 1000 in high detail", 1000, true, false, 12},
        {"at 550: 0.2 + 450 x 2.8 / 900 = 1.6 a second, doubled, in ticks 0, 31, 63 and 94", 550, false, false, 4},
        {"switched off", 1000, false, true, 0},
    };
    for (const STrailRateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        gForceHighLOD = c.HighDetail;
        gTrailTweaks.Disable = c.Disabled;
        // Reset clears the trail and path between cases, so each case starts from a fresh trail.
        mDrone->Reset();
        // A step of Speed / 100 per tick is Speed units a second at 100 ticks a second, e.g. 1000
        // gives 10 a tick.
        EXPECT_EQ(TrailPointsWhileFlying(Vector2(c.Speed / 100.0f, 0), 95), c.PointsPerSecond);
        if (c.Disabled) {
            EXPECT_EQ(Trail().GetCount(), 0);
        }
    }
}

TEST_F(DronePathTest, TrailPointsFadeOutAndCarryIntensityColourAndDefinition)
{
    Fly({7, 0}); // 700 units per second: intensity (700 - 100) / 1200
    ASSERT_EQ(Trail().GetCount(), 1);
    const STrailPoint& first = Trail().GetPoint(0);
    EXPECT_FLOAT_EQ(first.Intensity, 0.5f);
    // With the spy's default look the point is white and uses "drone_sl".
    EXPECT_EQ(first.Color, SColor(0xFFFFFFFFu));
    EXPECT_EQ(first.AniDef, Animation::GetAniDef("drone_sl"));
    EXPECT_EQ(first.Pos, Vector2(0, 0)); // where the drone was when the tick began

    // Standing still the point lives 88 ticks in all.
    Fly({0, 0}, 86);
    // The tick that made the point and 86 standing ticks keep it; the next tick removes it, 88 in
    // all.
    EXPECT_EQ(Trail().GetCount(), 1);
    Fly({0, 0}, 1);
    EXPECT_EQ(Trail().GetCount(), 0);

    // A new colour and the rage trail take effect with the next point.
    Fly({20, 0}, 30);
    ASSERT_EQ(Trail().GetCount(), 1);
    // RageTrail true picks "drone_slr" for the points made from now on.
    mLook->mLook = {0xFFFF2020u, 1, true};
    Fly({20, 0}, 40);
    const STrailPoint& newest = Trail().GetPoint(Trail().GetCount() - 1);
    // The older point keeps the colour it was made with.
    EXPECT_EQ(Trail().GetPoint(0).Color, SColor(0xFFFFFFFFu));
    EXPECT_EQ(newest.Color, SColor(0xFFFF2020u));
    EXPECT_EQ(newest.AniDef, Animation::GetAniDef("drone_slr"));
    EXPECT_EQ(Trail().GetIntensity(), 1.0f);
}

TEST_F(DronePathTest, AFirstColourWithoutPointsAppliesAtOnce)
{
    mLook->mLook.Color = 0xFF44DCFFu;
    Fly({0, 0});
    // Standing still makes no point, so the colour goes to the trail itself.
    EXPECT_EQ(Trail().GetColor(), SColor(0xFF44DCFFu));
}

TEST_F(DronePathTest, AMissingTrailDefinitionIsAFailedCheck)
{
    mLook->mLook.RageTrail = true;
    Animation::AniDefs.erase("drone_slr");
    Fly({0, 0});
    // With the rage look asking for the erased "drone_slr", the lookup fails its check and reports
    // "Ani".
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Ani"});
}

// ---- tail ------------------------------------------------------------------------------------------------------

class TailTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // The chain follows the fixture's player.
        mTail.SetOwner(mPlayer);
    }
    // A 16-by-16 double registered with the scene at pos, with a physics body made at 8.0f.
    CPlayerDouble* NewObject(const Vector2& pos)
    {
        auto* object = new CPlayerDouble();
        Scene::AddEntity(BBox(-8, -8, 8, 8), pos, object);
        object->mBody = Physics::CreateBody(object, 8.0f);
        return object;
    }
    // The owner flies `step` per tick for `ticks` ticks, the tail following.
    void Fly(const Vector2& step, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            mPlayer->SetPos(mPlayer->GetPos() + step);
            mTail.Update();
        }
    }

    CTail mTail;
};

TEST_F(TailTest, CarriedObjectsFollowThePathAtTheirIntervals)
{
    Fly({0, 0}, 1);
    CPlayerDouble* key = NewObject({0, 300});
    CPlayerDouble* piece = NewObject({0, -300});
    mTail.Add(key);
    // Each Add goes to the front of the chain, so the later object is at index 0.
    mTail.Add(piece); // nearest the drone
    ASSERT_EQ(mTail.GetCount(), 2);
    EXPECT_EQ(mTail.Get(0), piece);
    EXPECT_EQ(mTail.Get(1), key);
    // A newly added link starts out jumping from where its object stood.
    EXPECT_TRUE(mTail.GetLinks()[0].Jumping);

    // Around a corner: the objects lie on the flown path, not on the straight line to the drone.
    Fly({4, 0}, 150);
    Fly({0, 4}, 250);
    EXPECT_FALSE(mTail.GetLinks()[0].Jumping);
    const Vector2 drone = mPlayer->GetPos();
    // 150 ticks of 4 along x then 250 of 4 along y: (600, 1000).
    ASSERT_EQ(drone, Vector2(600, 1000));
    EXPECT_NEAR(piece->GetPos().x, 600, 1e-3);
    // Within one path point: the spacing creeps up on 60 and may stay a rounding short of it.
    EXPECT_NEAR(piece->GetPos().y, 1000 - 60, 1.0);
    // The key is a second spacing back, 120, still on the vertical leg since 120 is under the 1000
    // flown along y.
    EXPECT_NEAR(key->GetPos().y, 1000 - 120, 1.0);
}

TEST_F(TailTest, ARemovedLinkShrinksAwayInOneSecondAndPullsTheRestForward)
{
    Fly({0, 0}, 1);
    CPlayerDouble* back = NewObject({0, 0});
    CPlayerDouble* front = NewObject({0, 0});
    mTail.Add(back);
    mTail.Add(front);
    Fly({5, 0}, 400);

    int index = -1;
    // Remove reports the link's index through the pointer; the link stays in place but empty.
    EXPECT_TRUE(mTail.Remove(front, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(mTail.Remove(front, &index)); // its link carries nothing now
    EXPECT_EQ(mTail.Get(0), nullptr);
    Fly({5, 0}, 99);
    // 99 ticks are under a second at 100 ticks a second, so the empty link remains.
    EXPECT_EQ(mTail.GetCount(), 2);
    Fly({5, 0}, 3);
    ASSERT_EQ(mTail.GetCount(), 1);
    EXPECT_EQ(mTail.Get(0), back);
    // Once the empty link is gone, the back object is pulled up to the front spacing, 60 behind
    // the drone.
    EXPECT_NEAR(back->GetPos().x, mPlayer->GetPos().x - 60, 1.0);
}

TEST_F(TailTest, AHandOverKeepsTheChainInPlaceAndOutOfRangeIndicesAreChecked)
{
    Fly({0, 0}, 1);
    mTail.Add(NewObject({0, 0}));
    Fly({5, 0}, 300);
    const float spacing = mTail.GetLinks()[0].Spacing;

    CPlayerDouble* host = NewObject(mPlayer->GetPos() + Vector2(30, 40));
    // The new owner stands (30,40) away, 50 units by 3-4-5, and the spacing grows by those 50, so
    // the chain stays in place instead of jumping to the new owner.
    mTail.SetOwner(host);
    EXPECT_EQ(mTail.GetOwner(), host);
    EXPECT_FLOAT_EQ(mTail.GetLinks()[0].Spacing, spacing + 50.0f);
    EXPECT_EQ(mTail.GetLinks()[0].TargetSpacing, 70.0f);

    EXPECT_EQ(mTail.Get(1), nullptr);
    EXPECT_EQ(mTail.Get(-1), nullptr);
    // Both out-of-range reads return nullptr and each reports the failed index check once.
    EXPECT_EQ(TakeReports(),
              (std::vector<std::string>{"idx >= 0 && idx < Tail.size()", "idx >= 0 && idx < Tail.size()"}));
}

} // namespace
