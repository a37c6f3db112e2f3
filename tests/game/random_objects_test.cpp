// Random decor: reading the kinds, the spawner's waiting and choice, the entry side and the directional
// frame, the parallax of the drawn position, the level reset, and the same spawns from the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "space/flow/random_objects.h"
#include "space/foundation/game_random.h"
#include "space/world/camera.h"
#include "space/world/state_hash.h"
#include "support/data_folder.h"
#include "world/animation_fixture.h"

namespace {

// Pi as a float, for the degree-to-radian and frame-angle arithmetic in the tests below.
constexpr float kPiF = 3.14159265f;

std::vector<CRandomObj*> RandomObjs()
{
    std::vector<CRandomObj*> found;
    // The lambda captures nothing, so the result vector travels through the void* argument and is
    // cast back inside.
    Scene::ForEachEntity(&found, [](void* out, Scene::CEntity* entity) {
        if (auto* obj = dynamic_cast<CRandomObj*>(entity))
            static_cast<std::vector<CRandomObj*>*>(out)->push_back(obj);
        return true;
    });
    return found;
}

class RandomObjectsTest : public AnimationTest::AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        // Clears the kinds and objects a previous test may have loaded, so each test starts with
        // no definitions.
        UnloadRandomObjects();
        // The global camera is saved here and restored in TearDown, because the tests replace it
        // with a fresh one whose view sits at (3200, 2400).
        mCamera = gCamera;
        gCamera = SCamera();
        gCamera.ViewPos = gCamera.PrevViewPos = Vector2(3200, 2400);
        // Two kinds of art for the tests: ro_a has 8 frames and is used for the directional kinds;
        // ro_b has 4 looping frames.
        AnimationTest::AddLoadedDef("ro_a", 8, 10, Animation::NoAni);
        AnimationTest::AddLoadedDef("ro_b", 4, 10, Animation::Loop);
    }
    void TearDown() override
    {
        UnloadRandomObjects();
        gCamera = mCamera;
        AnimationFixture::TearDown();
    }

    // The kinds of a RandomObjects table text, read as the precache reads them.
    void Load(const std::string& table)
    {
        KitTest::ScopedDataFolder data;
        data.Write("randomobjects.lua", "RandomObjects = " + table + "\n");
        // Unloading first is required: a second LoadRandomObjects in the same run reads nothing,
        // as the first test checks.
        UnloadRandomObjects();
        LoadRandomObjects();
    }

    // Spawner and objects for the ticks; the spawns counted.
    int RunTicks(int ticks)
    {
        int spawned = 0;
        // Each tick runs the spawner first, then every live object, then flushes deletions.
        // Objects that left in this tick are gone before the next tick lists them.
        for (int t = 0; t < ticks; ++t) {
            // Counts ticks on which the spawner reported a spawn, so at most one is counted per
            // tick.
            spawned += UpdateRandomObjects() ? 1 : 0;
            for (CRandomObj* obj : RandomObjs())
                obj->Update();
            Scene::FlushDeletes();
        }
        return spawned;
    }

    SCamera mCamera;
};

TEST_F(RandomObjectsTest, KindsAreReadWithTheirDefaultsAndBrokenOnesLeftOut)
{
    // There are four entries. The kind with Probability 0/0 (NaN) and the bare string are dropped,
    // which leaves two. Their weights sum to 3 + 1.5 = 4.5.
    Load("{ TimeMax = 2.5, { Animation = 'ro_a', Probability = 3, Velocity = 50, Depth = -7, Directional = true },"
         " { Probability = 0/0 }, 'not a kind', { Animation = 'ro_b', Probability = 1.5, Angle = 45,"
         " Depth3D = 200, Distance = -30 } }");
    // TimeMax is stored scaled by 10000: 2.5 becomes 25000.
    EXPECT_EQ(gRandomObjTimeMax, 25000);
    ASSERT_EQ(gRandomObjDefs.size(), 2u);
    const SRandomObjDef& a = gRandomObjDefs[0];
    EXPECT_EQ(a.Animation, "ro_a");
    EXPECT_EQ(a.Depth, -7);
    EXPECT_EQ(a.Velocity, 50.0f);
    EXPECT_TRUE(a.Directional);
    // Angle and Depth3D were not given for the first kind, so their defaults of 360 and 0 show
    // here.
    EXPECT_EQ(a.Angle, 360.0f);
    EXPECT_EQ(a.Depth3D, 0.0f);
    EXPECT_EQ(gRandomObjDefs[1].Distance, -30.0f);
    EXPECT_FLOAT_EQ(gRandomObjTotal, 4.5f);
    // Loaded once per run: a second call reads nothing.
    gRandomObjDefs.clear();
    LoadRandomObjects();
    EXPECT_TRUE(gRandomObjDefs.empty());
}

TEST_F(RandomObjectsTest, NothingSpawnsWithoutTimeOrWeight)
{
    // Each table is expected to spawn nothing: zero wait time, a zero weight beside a kind with no
    // probability, and a negative weight.
    const char* const tables[] = {
        "{ TimeMax = 0, { Animation = 'ro_a', Probability = 1, Velocity = 50 } }",
        "{ TimeMax = 0.01, { Animation = 'ro_a', Probability = 0, Velocity = 50 }, { Animation = 'ro_b' } }",
        "{ TimeMax = 0.01, { Animation = 'ro_a', Probability = -2, Velocity = 50 } }",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        Load(table);
        GameRandom::Seed(7);
        EXPECT_EQ(RunTicks(500), 0);
        EXPECT_TRUE(RandomObjs().empty());
    }
}

TEST_F(RandomObjectsTest, EntrySideIsTurnedTowardsTheView)
{
    struct Case {
        float Angle;  // degrees clockwise from up
        int Side, Expected;
    };
    // 0 flies up (a = pi/2): from above it comes from below; beside the view it stays and passes by.
    // 90 flies right (a = 0): from the right it comes from the left; the strict tests keep 0 and 1.
    const Case cases[] = {{0, 0, 0},  {0, 1, 0},  {0, 2, 2},  {0, 3, 3},  {90, 0, 0},  {90, 1, 1},
                          {90, 2, 3}, {90, 3, 3}, {180, 0, 1}, {180, 1, 1}, {270, 3, 2}, {270, 2, 2}};
    for (const Case& c : cases) {
        // Converts the case's clockwise-from-up degrees into the wrapped radian angle that
        // CorrectSide takes. For example, 90 gives pi/2 - pi/2 = 0, and 180 gives -pi/2.
        const float a = WrapAngle(kPiF / 2.0f - c.Angle * kPiF / 180.0f);
        EXPECT_EQ(RandomObjects::CorrectSide(c.Side, a), c.Expected) << c.Angle << " side " << c.Side;
    }
}

TEST_F(RandomObjectsTest, DirectionalKindShowsTheFrameOfItsDirection)
{
    // With 8 frames, direction 0 maps to frame 7 at -pi/2, and direction 4 maps to frame 3 at
    // +pi/2. The frame index runs opposite to the direction index.
    const RandomObjects::SDirection down = RandomObjects::DirectionalFrame(0, 8);
    EXPECT_EQ(down.Frame, 7);
    EXPECT_FLOAT_EQ(down.Angle, -kPiF / 2.0f);
    const RandomObjects::SDirection up = RandomObjects::DirectionalFrame(4, 8);
    EXPECT_EQ(up.Frame, 3);
    EXPECT_FLOAT_EQ(up.Angle, kPiF / 2.0f);
    // A kind with no frames still yields frame 0.
    EXPECT_EQ(RandomObjects::DirectionalFrame(0, 0).Frame, 0);

    // A spawned directional object flies the way its frame shows.
    SRandomObjDef def;
    def.Animation = "ro_a";
    def.Velocity = 100;
    def.Directional = true;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        GameRandom::Seed(seed);
        CRandomObj* obj = CRandomObj::Create(def);
        ASSERT_NE(obj, nullptr);
        // Undoes the reversed frame order and turns it back into an angle. Frame 7 gives d = 0 and
        // a = -pi/2, matching the direct DirectionalFrame check above. The velocity is compared
        // with the unit vector of that angle.
        const int d = 8 - 1 - obj->GetAnimation(0)->Frame;
        const float a = WrapAngle(static_cast<float>(d) * 2.0f * kPiF / 8.0f - kPiF / 2.0f);
        EXPECT_NEAR(obj->GetVelocity().x, std::cos(a), 1e-5f) << seed;
        EXPECT_NEAR(obj->GetVelocity().y, std::sin(a), 1e-5f) << seed;
    }
}

TEST_F(RandomObjectsTest, DeeperObjectsAreDrawnNearerTheCamera)
{
    struct Case {
        float Depth3D;
        float Share;  // part of the way from the object to the camera where it is drawn
    };
    // 0 moves with the world; W/2 (400) is drawn halfway to the camera.
    const Case cases[] = {{0.0f, 0.0f}, {400.0f, 0.5f}, {1200.0f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Depth3D);
        SRandomObjDef def;
        def.Animation = "ro_b";
        def.Angle = 90;
        def.Depth3D = c.Depth3D;
        GameRandom::Seed(3);
        CRandomObj* obj = CRandomObj::Create(def);
        ASSERT_NE(obj, nullptr);
        // The drawn position is checked as an offset from the object's own position, toward the
        // view centre.
        const Vector2 d = gCamera.ViewPos - obj->GetPos();
        ASSERT_TRUE(obj->Update());
        const Vector2 drawn = obj->GetAnimation(0)->Position;
        EXPECT_NEAR(drawn.x, d.x * c.Share, 1e-3f);
        EXPECT_NEAR(drawn.y, d.y * c.Share, 1e-3f);
        // Each case's object is removed before the next case, so only one object is alive at a
        // time.
        Scene::DeleteLater(obj);
        Scene::FlushDeletes();
    }
}

TEST_F(RandomObjectsTest, DepthAtOrBelowHalfTheViewIsKeptAboveIt)
{
    // Depths at or below -400 are tested because they would make that share's denominator zero or
    // negative. The test expects the stored depth to be moved above -400, and the positions to
    // stay finite.
    for (const float depth : {-400.0f, -5000.0f}) {
        SRandomObjDef def;
        def.Animation = "ro_b";
        def.Angle = 90;
        def.Depth3D = depth;
        CRandomObj* obj = CRandomObj::Create(def);
        ASSERT_NE(obj, nullptr) << depth;
        EXPECT_GT(obj->GetDepth3D(), -400.0f);
        EXPECT_TRUE(std::isfinite(obj->GetPos().x) && std::isfinite(obj->GetPos().y)) << depth;
        obj->Update();
        EXPECT_TRUE(std::isfinite(obj->GetAnimation(0)->Position.x)) << depth;
    }
}

TEST_F(RandomObjectsTest, ObjectsLeaveWhenOutOfRangeAndALevelResetClearsThem)
{
    SRandomObjDef def;
    def.Animation = "ro_b";
    def.Angle = 90;
    def.Velocity = 1000;  // 10 units a tick: out of range after about 100 ticks
    CRandomObj* obj = CRandomObj::Create(def);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetTypeFlags(), ETF_Entity);
    int ticks = 0;
    // The 1000-tick cap stops the loop if the object never leaves.
    while (!RandomObjs().empty() && ticks < 1000) {
        for (CRandomObj* o : RandomObjs())
            o->Update();
        Scene::FlushDeletes();
        ++ticks;
    }
    EXPECT_GT(ticks, 50);
    EXPECT_LT(ticks, 200);

    // Zero-velocity objects never fly out of range, so only the level reset can remove them. The
    // count is checked after FlushDeletes.
    def.Velocity = 0;
    CRandomObj::Create(def);
    CRandomObj::Create(def);
    ASSERT_EQ(RandomObjs().size(), 2u);
    Scene::ResetAll();
    Scene::FlushDeletes();
    EXPECT_TRUE(RandomObjs().empty());
}

TEST_F(RandomObjectsTest, TheSameSeedGivesTheSameSpawns)
{
    // A short TimeMax gives many spawns in 300 ticks, across a directional kind and a parallax
    // kind.
    Load("{ TimeMax = 0.05, { Animation = 'ro_a', Probability = 1, Velocity = 80, Directional = true },"
         " { Animation = 'ro_b', Probability = 2, Velocity = 40, Depth3D = 300 } }");
    auto hashOfRun = [&](uint32_t seed, int& spawned) {
        // Each run clears the scene and the spawn counter before seeding, so two runs with the
        // same seed begin from identical state.
        Scene::Clear();
        gRandomObjCounter = 0;
        GameRandom::Seed(seed);
        spawned = RunTicks(300);
        SStateHash hash;
        // The hash covers each remaining object's position plus its own state contribution.
        for (CRandomObj* obj : RandomObjs()) {
            hash.Add(obj->GetPos().x);
            hash.Add(obj->GetPos().y);
            obj->AddStateHash(hash);
        }
        return hash.mValue;
    };
    int first = 0;
    int second = 0;
    int other = 0;
    const uint64_t a = hashOfRun(11, first);
    const uint64_t b = hashOfRun(11, second);
    const uint64_t c = hashOfRun(12, other);
    // Requiring more than five spawns keeps the comparisons meaningful. Seed 12 must then produce
    // a different hash than seed 11.
    EXPECT_GT(first, 5);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
