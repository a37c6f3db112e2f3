// The drone's flight: the steering step and speed factor, spin, star speed-up, movement modes, the reaction
// to each line material, choosing and linking stick points, orbit counting and the orbit preview.
#include <cmath>
#include <optional>

#include <lua.hpp>

#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/flow/level_script.h"
#include "space/objects/compound_player.h"
#include "space/objects/goal_star.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_core.h"
#include "space/objects/player_physics.h"
#include "space/world/obj_tree.h"
#include "space/world/particle.h"
#include "space/world/state_hash.h"

namespace {

using namespace LevelObjectTest;

// Used to check that the rotation stays in [0, 2π) and, divided by 36, to walk the drone round a
// point in 10 degree steps.
constexpr float kTwoPi = 6.2831853f;

// Appended after the drone's own components: records what the flight tells the others.
class CFlightSpy : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    // Each message id is paired with the payload type it is cast to here. Any id not listed falls
    // through to default and is not recorded.
    void OnMessage(int id, void* payload) override
    {
        switch (id) {
        case PM_Collision:
            // Copied by value, so the tests read Hard and Material after the broadcast has
            // returned.
            mCollisions.push_back(*static_cast<const SPlayerCollision*>(payload));
            break;
        case PM_Damage:
            // Only the amount is kept. The damage tests compare it with a one-element list, or
            // with an empty list when no damage is expected.
            mDamage.push_back(static_cast<const SDamageMsg*>(payload)->Amount);
            break;
        case PM_OnRamp:
            ++mOnRamp;
            break;
        case PM_LinkChanged:
            // Link and target changes keep the entity pointer as sent. The tests compare the whole
            // sequence, so each announced change counts once, in order.
            mLinks.push_back(static_cast<Scene::CEntity*>(payload));
            break;
        case PM_TargetChanged:
            mTargets.push_back(static_cast<Scene::CEntity*>(payload));
            break;
        default:
            break;
        }
    }
    std::vector<SPlayerCollision> mCollisions;
    std::vector<int> mDamage;
    int mOnRamp = 0;
    std::vector<Scene::CEntity*> mLinks;
    std::vector<Scene::CEntity*> mTargets;
};

// An orbit point as the drone finds it: the stick-point flags and a highlight counter.
class CPointDouble : public Scene::CEntity, public IStickPoint {
public:
    CPointDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    // The choosing test ORs 0x20 into these flags, and the drone then never picks that point, even
    // when aimed at directly.
    unsigned GetTypeFlags() const override { return mFlags; }
    void SetState(int) override {}
    // The orbit test expects one call once the script's OnLinkCircle returns 1, and none while it
    // returns 0.
    void Highlight() override { ++mHighlights; }
    unsigned mFlags = 0x98;
    int mHighlights = 0;
};

// A player start that records what the drone asks of it.
class CStartDouble : public Scene::CEntity, public IPlayerStart {
public:
    CStartDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    // Every aim is appended, so the start test can count one entry per control call, whether the
    // button is pressed or released.
    void SetDirection(const Vector2& direction) override { mDirections.push_back(direction); }
    Vector2 GetDirection() override { return Vector2(1, 0); }
    void Launch() override { ++mLaunches; }
    std::vector<Vector2> mDirections;
    int mLaunches = 0;
};

// Records the level script's trigger and circle events; OnLinkCircle answers CircleResult.
constexpr const char* kEventScript = R"(
Triggers = {}
Circles = {}
CircleResult = 0
function OnTrigger(m) Triggers[#Triggers + 1] = m end
function OnLinkCircle(p) Circles[#Circles + 1] = p; return CircleResult end
)";

// Each test starts with the game in play, the event script loaded, and a fresh drone whose last
// component is the spy.
class PlayerPhysicsTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AddDroneAnimations();
        // Clears the global game state a previous test may have left, such as a finishing state or
        // a running end countdown, so that a goal or trigger here starts from play.
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        Game::gWaitingForInput = false;
        Game::gLevelEndCountdown = 0;
        LevelScript::RegisterApi();
        // Loaded before the hook is installed, so OnTrigger and OnLinkCircle already exist when
        // the first forwarded event arrives.
        RunLua(kEventScript);
        // The events go on to the script as in the game; the fixture's list still sees each (its TearDown
        // puts the hook back).
        Game::gLevelHooks.ScriptEvent = [](const char* name, const int* value) {
            Events().push_back(name);
            return LevelScript::HandleEvent(name, value);
        };
        mDrone = static_cast<CCompoundPlayer*>(CCompoundPlayer::Create());
        mDrone->Reset();
        // Added after Reset, so the spy sits behind the drone's own components. The drone holds
        // the unique_ptr, and mSpy is only a view of it.
        mSpy = mDrone->AddComponent(std::make_unique<CFlightSpy>(mDrone));
    }
    void TearDown() override
    {
        // The lines and the segment tree are emptied so that the next test's CreateRuntimeData
        // builds from nothing. The game state goes back to waiting, which tests such as FirstPress
        // rely on setting themselves.
        LevelScript::CloseState();
        Physics::Lines.clear();
        Physics::LineRemap.clear();
        Physics::gSegmentRoot.reset();
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        Game::gLevelEndCountdown = 0;
        // As at unload: the scene (and a goal star in it) goes before the context that points at the star.
        Scene::Clear();
        Game::gContext = Game::SContext();
        Particle::DeleteReleasedFrames();
        Particle::ClearSystems();
        LevelObjectFixture::TearDown();
    }

    // As a gtest ASSERT inside a void helper, a Lua error ends only this helper and fails the
    // test. The test body carries on.
    static void RunLua(const char* text) { ASSERT_EQ(luaL_dostring(LevelScript::GetState(), text), 0); }
    // Reads the global table from index 1 up to the first nil, the way a Lua sequence ends. For
    // example, Triggers = {1500, 1500, 1000} comes back as that vector. Each pushed value is
    // popped, and the table after the loop, so the stack is left as it was found.
    static std::vector<int> LuaList(const char* name)
    {
        lua_State* state = LevelScript::GetState();
        std::vector<int> out;
        lua_getglobal(state, name);
        for (int i = 1;; ++i) {
            lua_rawgeti(state, -1, i);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                break;
            }
            out.push_back(static_cast<int>(lua_tointeger(state, -1)));
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
        return out;
    }

    CPlayerPhysics* Flight() const { return mDrone->GetPhysics(); }
    Physics::IBody* Body() const { return mDrone->GetBody(); }
    // A 32 by 32 box centred on pos. The tests keep the raw pointer to compare it with the drone's
    // target and link.
    CPointDouble* AddPoint(Vector2 pos)
    {
        auto* point = new CPointDouble();
        Scene::AddEntity(BBox(-16, -16, 16, 16), pos, point);
        return point;
    }
    // Game ticks of the drone alone, without moving it.
    void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            mDrone->Update();
    }
    // Game ticks that also move the drone by its velocity in its own time, as the world step would.
    void Fly(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            // The step is velocity × time scale × 0.01, so a tick is 10 ms of the drone's own
            // time. For example, 300 units/s at scale 1 moves 3 units a tick. The move comes
            // before Update, so the update sees the new position.
            mDrone->SetPos(mDrone->GetPos() + Body()->GetVelocity() * (Body()->GetTimeScale() * 0.01f));
            mDrone->Update();
        }
    }
    // Presses the button aimed at the point after a release, so the latch of the reset is spent.
    void PressAt(Vector2 aim)
    {
        // Only a change from released to pressed counts as a press. A button already held when the
        // drone was reset is ignored, as ButtonHeldOverAReset shows.
        mDrone->SetControl(aim, false);
        mDrone->SetControl(aim, true);
    }
    uint32_t TrailColor()
    {
        // The look starts at its defaults and is passed to every component. The colour returned is
        // whatever the highest-priority writer left in it.
        STrailLook look;
        mDrone->Broadcast(PM_TrailLook, &look);
        return look.Color;
    }
    // A single contact delivered straight to OnContact without a physics step, so the reaction
    // shows at once on the body's velocity and in the recorded sounds and messages.
    void Contact(int material, Vector2 normal, int side = 1)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Normal = normal;
        contacts.Contacts[0].Material = material;
        contacts.Contacts[0].Side = side;
        mDrone->OnContact(contacts);
    }

    CCompoundPlayer* mDrone = nullptr;
    CFlightSpy* mSpy = nullptr;
};

// Both components are checked with the same tolerance, and the label names the failing case.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// ---- steering ----------------------------------------------------------------------------------------------

TEST(PlayerSteeringTest, SpeedFactorAndSpeedLimit)
{
    struct SCase {
        const char* Name;
        Vector2 Velocity;
        float StarSpeedup;
        float Envelope;
        int Slide;
        // Factor is the expected speed factor after one step, and Result the expected velocity.
        float Factor;
        Vector2 Result;
    };
    const SCase cases[] = {
        {"nothing active", {100, 0}, 0, 0, 0, 1.0f, {103, 0}},
        {"grows by 3 up to the maximum", {0, 299}, 0, 0, 0, 1.0f, {0, 300}},
        {"faster is cut to the maximum", {0, -500}, 0, 0, 0, 1.0f, {0, -300}},
        {"at rest stays at rest", {0, 0}, 0, 0, 0, 1.0f, {0, 0}},
        {"1/1024 is rest too", {1.0f / 1024.0f, 0}, 0, 0, 0, 1.0f, {1.0f / 1024.0f, 0}},
        {"just above rest grows", {1.0f / 512.0f, 0}, 0, 0, 0, 1.0f, {3.0f + 1.0f / 512.0f, 0}},
        {"envelope of 900", {100, 0}, 0, 900, 0, 3.0f, {103, 0}},
        {"envelope below the maximum", {100, 0}, 0, 200, 0, 1.0f, {103, 0}},
        {"one star speed-up", {100, 0}, 1.0f, 0, 0, 2.0f, {103, 0}},
        {"star speed-up capped at 3", {100, 0}, 5.0f, 0, 0, 4.0f, {103, 0}},
        {"full slide adds one unit", {100, 0}, 0, 0, 30, 1.0f + 1.0f / 300.0f, {103, 0}},
        {"half slide adds half", {100, 0}, 0, 0, 15, 1.0f + 0.5f / 300.0f, {103, 0}},
    };
    // Each case steers a fresh state once. Growth is 3 per step up to 300. Factor = max(1,
    // envelope / 300) for envelope 900 giving 3, or 1 + star speed-up with the speed-up capped at
    // 3 (5 gives 4), plus (Slide / 30) / 300 from the slide (15 gives 0.5 / 300).
    for (const SCase& c : cases) {
        SFlightState state;
        state.Velocity = c.Velocity;
        state.StarSpeedup = c.StarSpeedup;
        state.EnvelopeValue = c.Envelope;
        state.SlideCountdown = c.Slide;
        CPlayerPhysics::Steer(state);
        EXPECT_NEAR(state.Factor, c.Factor, 1e-5f) << c.Name;
        ExpectNear(state.Velocity, c.Result, c.Name, 1e-4f);
        // The slide countdown falls by one per step and stops at zero.
        EXPECT_EQ(state.SlideCountdown, c.Slide > 0 ? c.Slide - 1 : 0) << c.Name;
    }
}

// The pull toward the point is 3 × age / 10 on top of the usual growth of 3. For example, age 1
// gives 100 + 0.3 + 3 = 103.3 and age 10 gives 106. The age then goes up by one, stopping at 10.
TEST(PlayerSteeringTest, LinkedDronePullsTowardThePointOrTurnsAroundIt)
{
    // Toward the point: the pull fades in with the link age.
    for (int age : {1, 5, 10}) {
        SFlightState state;
        state.Linked = true;
        state.StickPoint = Vector2(500, 0);
        state.Velocity = Vector2(100, 0);
        state.LinkAge = age;
        CPlayerPhysics::Steer(state);
        ExpectNear(state.Velocity, Vector2(100 + 3.0f * static_cast<float>(age) / 10.0f + 3, 0), "pull");
        EXPECT_EQ(state.LinkAge, std::min(age + 1, 10));
    }

    // Moving away exactly on the orbit radius (200): no turn at all.
    SFlightState onOrbit;
    onOrbit.Linked = true;
    onOrbit.StickPoint = Vector2(200, 0);
    onOrbit.Velocity = Vector2(-100, 0);
    onOrbit.LinkAge = 10;
    CPlayerPhysics::Steer(onOrbit);
    ExpectNear(onOrbit.Velocity, Vector2(-103, 0), "on the orbit radius");

    // Moving away at twice the radius: the full turn of speed / radius / 100 radians, toward the point.
    SFlightState far;
    far.Linked = true;
    far.StickPoint = Vector2(0, 400);
    far.Velocity = Vector2(100, -1);
    far.LinkAge = 10;
    const Vector2 before = far.Velocity;
    CPlayerPhysics::Steer(far);
    // The angle between the velocities before and after comes from the normalised dot product. It
    // measures the turn alone, whatever the growth in length.
    const float turned = std::acos(far.Velocity.Dot(before) / (far.Velocity.Length() * before.Length()));
    EXPECT_NEAR(turned, before.Length() / 200.0f / 100.0f, 1e-4f);
    EXPECT_GT(far.Velocity.y, before.y) << "turned toward the point above";

    // Sitting on the point: nothing pulls and the link does not age.
    SFlightState onPoint;
    onPoint.Linked = true;
    onPoint.Velocity = Vector2(50, 0);
    onPoint.LinkAge = 3;
    // The speed still grows by 3, but with no distance to the point there is no pull and no aging:
    // the age stays 3.
    CPlayerPhysics::Steer(onPoint);
    ExpectNear(onPoint.Velocity, Vector2(53, 0), "on the point");
    EXPECT_EQ(onPoint.LinkAge, 3);
}

// ---- the component in the drone ------------------------------------------------------------------------------

TEST_F(PlayerPhysicsTest, FactorBecomesTheBodysTimeScale)
{
    Body()->SetVelocity(Vector2(100, 0));
    // The first tick has no speed-up: scale 1, and the speed grows from 100 to 103.
    Tick();
    EXPECT_FLOAT_EQ(Body()->GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Body()->GetVelocity().x, 103.0f);

    int source = 0;
    // The pair (2, &source) identifies the envelope. The remove message below must carry the same
    // id and the same address to take it off again.
    mDrone->AddSpeedEnvelope(2, &source, SEnvelope{900.0f, 0.0f, 1.0f, 0.0f});
    Tick();
    EXPECT_FLOAT_EQ(Body()->GetTimeScale(), 3.0f);
    // An envelope of 900 gives a factor of 900 / 300 = 3. The body's own speed has grown to 106,
    // and the drone reports it multiplied by its time scale.
    EXPECT_FLOAT_EQ(mDrone->GetVelocity().x, 3.0f * 106.0f);

    SRemoveSpeedEnvelopeMsg remove{2, &source};
    mDrone->Broadcast(PM_RemoveSpeedEnvelope, &remove);
    Tick();
    EXPECT_FLOAT_EQ(Body()->GetTimeScale(), 1.0f);
}

TEST_F(PlayerPhysicsTest, StarsSpeedUpAndTheSpeedUpWearsOff)
{
    mDrone->OnStarCollected();
    EXPECT_FLOAT_EQ(Flight()->GetStarSpeedup(), 0.3f);
    mDrone->OnStarCollected();
    // The second star adds 0.3 divided by 1 plus the speed-up already held, so 0.3 / 1.3.
    EXPECT_FLOAT_EQ(Flight()->GetStarSpeedup(), 0.3f + 0.3f / 1.3f);
    Body()->SetVelocity(Vector2(100, 0));
    Tick();
    const float speedup = 0.3f + 0.3f / 1.3f - 0.005f;
    EXPECT_FLOAT_EQ(Flight()->GetStarSpeedup(), speedup);
    EXPECT_FLOAT_EQ(Body()->GetTimeScale(), 1.0f + speedup);
    // The speed-up falls by 0.005 a tick, so about 0.526 needs some 105 ticks. 200 ticks are
    // enough to see it stop at exactly zero rather than go negative.
    Tick(200);
    EXPECT_EQ(Flight()->GetStarSpeedup(), 0.0f);
    EXPECT_FLOAT_EQ(Body()->GetTimeScale(), 1.0f);
}

TEST_F(PlayerPhysicsTest, MaterialFilterLetsTheDroneThroughSomeLines)
{
    // The filter accepts 2002 too, although the contact table shows that 2002 changes nothing on
    // contact.
    for (int material : {0, 1, 2, 3, 4, 5, 8, 1000, 1500, 2000, 2002, 0xFFFFF})
        EXPECT_TRUE(Flight()->Accept(material)) << material;
    for (int material : {6, 7, 2001})
        EXPECT_FALSE(Flight()->Accept(material)) << material;
}

TEST_F(PlayerPhysicsTest, BrakeAndSpiralEndInTheFinalMode)
{
    Body()->SetVelocity(Vector2(5000, 0));
    mDrone->SetMovementMode(1, Vector2());
    EXPECT_EQ(Flight()->GetMovementMode(), 1);
    float last = 5000.0f;
    // Every braking tick must lower the speed, and the first must already cut it from 5000 to
    // below 4000. The loop is capped at 500 ticks, so a brake that never ends fails instead of
    // hanging.
    for (int i = 0; i < 500 && Flight()->GetMovementMode() == 1; ++i) {
        Tick();
        EXPECT_LT(Body()->GetVelocity().Length(), std::min(last, 4000.0f));
        last = Body()->GetVelocity().Length();
    }
    EXPECT_EQ(Flight()->GetMovementMode(), 3);
    EXPECT_EQ(Body()->GetVelocity(), Vector2(0, 0));
    // The goal star shows where the camera looks.
    auto* star = dynamic_cast<CGoalStar*>(Game::gContext.GoalStar);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->GetPos(), gCamera.ViewPos);
    // Final: later modes are ignored.
    mDrone->SetMovementMode(2, Vector2(100, 100));
    EXPECT_EQ(Flight()->GetMovementMode(), 3);

    // The spiral ends the level when it reaches its point. A restart takes the first star away.
    Scene::ResetAll();
    Scene::FlushDeletes();
    EXPECT_EQ(Game::gContext.GoalStar, nullptr);
    mDrone->ResetPos(Vector2(400, 300));
    Body()->SetVelocity(Vector2(0, 300));
    // The finishing state and the complete reason are set first, so that arriving at the spiral's
    // point starts the end countdown at 100.
    GameState = EGS_Finishing;
    GameEndReason = EGER_Complete;
    mDrone->SetMovementMode(2, Vector2(0, 0));
    int ticks = 0;
    // Fly is used rather than Tick because the spiral only ends when the drone really moves. The
    // 5000 cap and the printed tick count make a spiral that never ends fail visibly.
    for (; ticks < 5000 && Flight()->GetMovementMode() == 2; ++ticks)
        Fly(1);
    EXPECT_EQ(Flight()->GetMovementMode(), 3) << "after " << ticks << " ticks";
    // Within 3 units of the target point (0, 0), measured as |x| + |y|.
    EXPECT_LE(std::fabs(mDrone->GetPos().x) + std::fabs(mDrone->GetPos().y), 3.0f);
    EXPECT_EQ(Game::gLevelEndCountdown, 100);
    EXPECT_EQ(Body()->GetVelocity(), Vector2(0, 0));
    // The star shows where the drone arrived.
    star = dynamic_cast<CGoalStar*>(Game::gContext.GoalStar);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->GetPos(), mDrone->GetPos());
}

TEST_F(PlayerPhysicsTest, SpinStaysFiniteAndTheFrameInRangeForTwoMinutes)
{
    Body()->SetVelocity(Vector2(0, 300));
    // With normal (1, 0) and velocity (0, 300) the cross product is 1 × 300 − 0 × 0 = 300, giving
    // −300 / 30 = −10.
    mDrone->OnCollision(Vector2(), Vector2(1, 0), true); // spin -(1 x 300) / 30 rad/s
    EXPECT_FLOAT_EQ(Flight()->GetAngularVelocity(), -10.0f);
    // 12000 ticks of 10 ms are the two minutes. Every tick must keep the rotation wrapped into [0,
    // 2π), the spin at or below 1e4, and the animation frame within 0 to 11.
    for (int tick = 0; tick < 12000; ++tick) {
        Tick();
        const float rotation = Flight()->GetRotation();
        ASSERT_TRUE(rotation >= 0.0f && rotation < kTwoPi) << "tick " << tick << ": " << rotation;
        ASSERT_LE(std::fabs(Flight()->GetAngularVelocity()), 1e4f) << "tick " << tick;
        SAnimationLook look;
        mDrone->Broadcast(PM_DroneLook, &look);
        ASSERT_TRUE(look.Frame >= 0 && look.Frame < 12) << "tick " << tick << ": " << look.Frame;
    }
    // A damping below 1 grows the spin until the cap; its sign is kept.
    EXPECT_FLOAT_EQ(Flight()->GetAngularVelocity(), -1e4f);

    // The minimum spin holds in either direction, and a still drone spins forward.
    mDrone->Reset();
    Tick();
    // 100 degrees per second, expressed in radians, about 1.745.
    EXPECT_NEAR(Flight()->GetAngularVelocity(), 100.0f * 3.14159265f / 180.0f, 1e-4f);
}

// ---- contacts --------------------------------------------------------------------------------------------------

TEST_F(PlayerPhysicsTest, ContactResponseByMaterial)
{
    struct SCase {
        const char* Name;
        int Material;
        int Side;
        Vector2 Velocity;
        Vector2 Result;
        const char* Sound; // empty: none; "bounce?": bounce0 or bounce1
        int Group;
        // 1 means a hard collision message, 0 a soft one. Damage 0 means that no damage message is
        // expected.
        int Collision; // -1 none, else the hard flag
        int Damage;
        int OnRamp;
    };
    // Straight down against an upward normal. A plain wall reflects this and keeps half, giving
    // (0, 50). Killer and elastic walls reflect it fully, giving (0, 100).
    const Vector2 down(0, -100);
    const SCase cases[] = {
        {"plain wall", 0, 1, down, {0, 50}, "collision_bounce", 8, 1, 0, 0},
        {"slide wall, steep", 1, 1, down, {0, 50}, "bounce?", 0, 1, 0, 0},
        {"slide wall, shallow", 1, 1, {100, -10}, {100, 1.0f / 128.0f}, "slide", 5, 0, 0, 1},
        {"killer wall, left side", 2, 1, down, {0, 100}, "", 0, 1, 0, 0},
        {"killer wall, right side", 2, 2, down, {0, 100}, "drone_damage1", 5, 1, 10, 0},
        {"elastic wall", 4, 1, down, {0, 100}, "", 0, 1, 0, 0},
        {"simple ramp", 8, 1, down, {0, 100}, "bounce_simple_ramp", 8, 1, 0, 0},
        {"pass-through 6", 6, 1, down, down, "", 0, -1, 0, 0},
        {"pass-through 2001", 2001, 1, down, down, "", 0, -1, 0, 0},
        {"pass-through 2002", 2002, 1, down, down, "", 0, -1, 0, 0},
        {"trigger", 1500, 1, down, down, "", 0, -1, 0, 0},
        {"other material", 3, 1, down, down, "", 0, -1, 0, 0},
        {"a body", 0xFFFFF, 0, down, down, "", 0, -1, 0, 0},
    };
    for (const SCase& c : cases) {
        // Every case starts from a reset drone with empty records, so sounds or messages from one
        // case cannot count in the next.
        mDrone->Reset();
        mSounds.clear();
        mSpy->mCollisions.clear();
        mSpy->mDamage.clear();
        mSpy->mOnRamp = 0;
        Body()->SetVelocity(c.Velocity);
        Contact(c.Material, Vector2(0, 1), c.Side);
        ExpectNear(Body()->GetVelocity(), c.Result, c.Name, 1e-4f);
        if (std::string(c.Sound).empty()) {
            EXPECT_TRUE(mSounds.empty()) << c.Name;
        } else {
            ASSERT_EQ(mSounds.size(), 1u) << c.Name;
            // The steep slide-wall bounce picks one of two sounds, and either is accepted.
            if (std::string(c.Sound) == "bounce?")
                EXPECT_TRUE(mSounds[0].Name == "bounce0" || mSounds[0].Name == "bounce1") << mSounds[0].Name;
            else
                EXPECT_EQ(mSounds[0].Name, c.Sound) << c.Name;
            EXPECT_EQ(mSounds[0].Group, c.Group) << c.Name;
        }
        if (c.Collision < 0) {
            EXPECT_TRUE(mSpy->mCollisions.empty()) << c.Name;
        } else {
            ASSERT_EQ(mSpy->mCollisions.size(), 1u) << c.Name;
            EXPECT_EQ(mSpy->mCollisions[0].Hard, c.Collision == 1) << c.Name;
            EXPECT_EQ(mSpy->mCollisions[0].Material, c.Material) << c.Name;
        }
        EXPECT_EQ(mSpy->mDamage, c.Damage ? std::vector<int>{c.Damage} : std::vector<int>{}) << c.Name;
        EXPECT_EQ(mSpy->mOnRamp, c.OnRamp) << c.Name;
    }
    // The shallow slide set the slide speed-up.
    mDrone->Reset();
    Body()->SetVelocity(Vector2(100, -10));
    Contact(1, Vector2(0, 1));
    // The same 30 that gives the full slide term in the steering table.
    EXPECT_EQ(Flight()->GetSlideCountdown(), 30);
}

TEST_F(PlayerPhysicsTest, TriggerLinesCallTheScriptOnEveryContactAndSlowDronesAreIgnored)
{
    Body()->SetVelocity(Vector2(0, -100));
    // Both trigger contacts are reported: there is no deduplication of repeated contacts. The 1000
    // is reported as well, with its own material.
    Contact(1500, Vector2(0, 1));
    Contact(1500, Vector2(0, 1));
    Contact(1000, Vector2(0, 1));
    EXPECT_EQ(LuaList("Triggers"), (std::vector<int>{1500, 1500, 1000}));

    // Slower than sqrt(1/2048) units per second: no reaction at all.
    Body()->SetVelocity(Vector2(0.01f, 0));
    Contact(1500, Vector2(0, 1));
    Contact(0, Vector2(0, 1));
    EXPECT_EQ(LuaList("Triggers").size(), 3u);
    EXPECT_TRUE(mSpy->mCollisions.empty());
}

TEST_F(PlayerPhysicsTest, TheDroneFliesThroughATriggerLineAtFullSpeed)
{
    Physics::SLineSource trigger;
    trigger.Points = {Vector2(-200, 0), Vector2(200, 0)};
    trigger.IsClosed = false;
    trigger.Material = 1500;
    Physics::Lines = {trigger};
    // The output of building the runtime data is captured and thrown away. Only the output from
    // the steps below is checked.
    testing::internal::CaptureStdout();
    Physics::CreateRuntimeData();
    testing::internal::GetCapturedStdout();
    mDrone->ResetPos(Vector2(0, -40));
    Body()->SetVelocity(Vector2(0, 300));
    testing::internal::CaptureStdout();
    // Starting at y −40 and moving at 3 units a tick, the drone crosses the line at y 0 during the
    // run and ends at y 50. The speed is untouched, because a trigger only calls the script.
    for (int tick = 0; tick < 30; ++tick)
        Physics::Step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no warning";
    const std::vector<int> triggers = LuaList("Triggers");
    ASSERT_FALSE(triggers.empty());
    for (int id : triggers)
        EXPECT_EQ(id, 1500);
    EXPECT_EQ(Body()->GetVelocity(), Vector2(0, 300));
    ExpectNear(mDrone->GetPos(), Vector2(0, 50), "30 ticks of 3 units", 1e-2f);
    EXPECT_TRUE(mSpy->mCollisions.empty());
}

TEST_F(PlayerPhysicsTest, LinkedBounceKeepsTheOrbit)
{
    CPointDouble* point = AddPoint(Vector2(0, -300));
    PressAt(point->GetPos());
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), point);

    // A steep hit with the point behind the wall pushes the drone off along its orbit, without restitution.
    Body()->SetVelocity(Vector2(0, -100));
    Contact(0, Vector2(0, 1));
    // The point is 300 below and the hit is at 100, so k = 100 / (√2 × 300) scales the push along
    // the orbit.
    const float k = 100.0f / (std::sqrt(2.0f) * 300.0f);
    ExpectNear(Body()->GetVelocity(), Vector2(-300.0f * k, 100.0f * k), "pushed off");

    // A shallow hit with the point in front of the wall is the plain bounce.
    Body()->SetVelocity(Vector2(100, 10));
    // With the normal now pointing down, the point lies in front of the wall. The plain bounce
    // reflects the normal part and halves the whole velocity: (100, 10) becomes (50, −5).
    Contact(0, Vector2(0, -1));
    ExpectNear(Body()->GetVelocity(), Vector2(50, -5), "shallow");
}

// ---- linking ---------------------------------------------------------------------------------------------------

TEST_F(PlayerPhysicsTest, FirstPressBeginsPlayWithoutAStart)
{
    GameState = EGS_WaitingForInput;
    Game::gWaitingForInput = true;
    // A release while waiting does not start play; only the press that follows does.
    mDrone->SetControl(Vector2(10, 0), false);
    EXPECT_EQ(GameState, EGS_WaitingForInput);
    mDrone->SetControl(Vector2(10, 0), true);
    EXPECT_EQ(GameState, EGS_Playing);
}

TEST_F(PlayerPhysicsTest, StartIsAimedEveryControlAndLaunchedOnRelease)
{
    auto* start = new CStartDouble();
    Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), start);
    Game::gContext.PlayerStarts = {start};
    GameState = EGS_WaitingForInput;
    Game::gWaitingForInput = true;
    // The drone sits at the origin, so each aim point and the aim relative to the drone are the
    // same vector here.
    mDrone->ResetPos(Vector2(0, 0));

    mDrone->SetControl(Vector2(0, 50), false);
    mDrone->SetControl(Vector2(30, 40), true);
    // A second press while still held aims the start again but does not launch it. Only the
    // release that follows launches, once.
    mDrone->SetControl(Vector2(30, 40), true);
    EXPECT_EQ(start->mLaunches, 0);
    EXPECT_EQ(GameState, EGS_WaitingForInput);
    mDrone->SetControl(Vector2(-5, 0), false);
    EXPECT_EQ(start->mLaunches, 1);
    EXPECT_EQ(GameState, EGS_Playing);
    ASSERT_EQ(start->mDirections.size(), 4u);
    EXPECT_EQ(start->mDirections[1], Vector2(30, 40));
    EXPECT_EQ(start->mDirections[3], Vector2(-5, 0));

    // A first start that is not a player start is a failed check; nothing is aimed or launched.
    GameState = EGS_WaitingForInput;
    CPointDouble* notAStart = AddPoint(Vector2(0, 0));
    Game::gContext.PlayerStarts = {notAStart};
    // Empties earlier reports, so the check below sees exactly one "ps" for each of the two
    // control calls.
    TakeReports();
    mDrone->SetControl(Vector2(1, 0), true);
    mDrone->SetControl(Vector2(1, 0), false);
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"ps", "ps"}));
    EXPECT_EQ(GameState, EGS_WaitingForInput);
}

TEST_F(PlayerPhysicsTest, ButtonHeldOverAResetCountsOnlyAfterARelease)
{
    CPointDouble* point = AddPoint(Vector2(100, 0));
    // This press happens while the button is still latched from the reset. The point becomes the
    // target, but even three ticks do not link it.
    mDrone->SetControl(point->GetPos(), true);
    Tick(3);
    EXPECT_EQ(Flight()->GetTargetStickPoint(), point);
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), nullptr);
    mDrone->SetControl(point->GetPos(), false);
    mDrone->SetControl(point->GetPos(), true);
    Tick();
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), point);
    EXPECT_EQ(mSpy->mLinks, (std::vector<Scene::CEntity*>{point}));
}

TEST_F(PlayerPhysicsTest, PressWithoutATargetSoundsOncePerPress)
{
    // At 2000 units away the point is never chosen, so every press here has no target.
    AddPoint(Vector2(2000, 0)); // out of reach
    PressAt(Vector2(100, 0));
    // Five ticks of one press give one sound, not five. A fresh press after a release gives the
    // second.
    Tick(5);
    EXPECT_EQ(Played("link_no_target").size(), 1u);
    mDrone->SetControl(Vector2(100, 0), false);
    Tick();
    mDrone->SetControl(Vector2(100, 0), true);
    Tick(5);
    EXPECT_EQ(Played("link_no_target").size(), 2u);
    EXPECT_EQ(Flight()->GetTargetStickPoint(), nullptr);
}

TEST_F(PlayerPhysicsTest, ChoosingAPointFollowsTheAimWithinReach)
{
    CPointDouble* near = AddPoint(Vector2(300, 0));
    CPointDouble* other = AddPoint(Vector2(0, 300));
    CPointDouble* inactive = AddPoint(Vector2(-300, -300));
    inactive->mFlags |= 0x20;
    // At 610 units away this point is out of reach, so aiming straight at it leaves no target.
    CPointDouble* far = AddPoint(Vector2(0, -610));
    struct SCase {
        Vector2 Aim;
        Scene::CEntity* Expected;
    };
    const SCase cases[] = {
        {{280, 10}, near}, {{10, 280}, other}, {{-300, -300}, nullptr}, {{0, -610}, nullptr}, {{160, 150}, near}};
    for (const SCase& c : cases) {
        mDrone->SetControl(c.Aim, false);
        Tick();
        EXPECT_EQ(Flight()->GetTargetStickPoint(), c.Expected) << c.Aim.x << ", " << c.Aim.y;
    }
    // Each change of target was announced; the change away from a target plays "retarget".
    EXPECT_EQ(mSpy->mTargets, (std::vector<Scene::CEntity*>{near, other, nullptr, near}));
    EXPECT_EQ(mSounds.size(), 2u);
    for (const Sound::SPlayRecord& record : mSounds)
        EXPECT_TRUE(record.Name == "retarget0" || record.Name == "retarget1") << record.Name;
    // This point takes part only as a candidate that is never chosen. The cast keeps it from being
    // reported as unused.
    static_cast<void>(far);
}

TEST_F(PlayerPhysicsTest, RetargetingKeepsTheLink)
{
    CPointDouble* a = AddPoint(Vector2(200, 0));
    CPointDouble* b = AddPoint(Vector2(-200, 0));
    PressAt(a->GetPos());
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), a);
    mSounds.clear();
    // Still held, so this only retargets: the target moves to b, the link stays on a, and a
    // retarget sound plays in group 0.
    mDrone->SetControl(b->GetPos(), true);
    Tick();
    EXPECT_EQ(Flight()->GetTargetStickPoint(), b);
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), a);
    ASSERT_EQ(mSounds.size(), 1u);
    EXPECT_TRUE(mSounds[0].Name == "retarget0" || mSounds[0].Name == "retarget1");
    EXPECT_EQ(mSounds[0].Group, 0);
    // Only button up and down move the link.
    mDrone->SetControl(b->GetPos(), false);
    Tick();
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), nullptr);
    mDrone->SetControl(b->GetPos(), true);
    Tick();
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), b);
}

TEST_F(PlayerPhysicsTest, LinkBreaksPastTheDistanceAndNeedsANewPress)
{
    CPointDouble* point = AddPoint(Vector2(0, 0));
    mDrone->ResetPos(Vector2(100, 0));
    PressAt(point->GetPos());
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), point);

    // At 650 units from the point the link breaks in this same tick, and link_break plays once.
    mDrone->ResetPos(Vector2(650, 0));
    Tick();
    EXPECT_EQ(Played("link_break").size(), 1u);
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), nullptr) << "released in the same tick";
    // Back in reach with the button still held: no relink.
    mDrone->ResetPos(Vector2(100, 0));
    // The button is still held and the drone is back in reach, but the held button never relinks.
    mDrone->SetControl(point->GetPos(), true);
    Tick(3);
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), nullptr);
    PressAt(point->GetPos());
    Tick();
    EXPECT_EQ(Flight()->GetLinkedStickPoint(), point);
}

TEST_F(PlayerPhysicsTest, TrailIsWhiteForANewLinkThenGoldAndWhiteAfterLettingGo)
{
    CPointDouble* point = AddPoint(Vector2(300, 0));
    EXPECT_EQ(TrailColor(), 0xFFFFFFFFu) << "untouched when free";
    PressAt(point->GetPos());
    std::vector<uint32_t> linked;
    // Seven ticks after the press. The first four read white; from the fifth the linked gold is
    // written.
    for (int i = 0; i < 7; ++i) {
        Tick();
        linked.push_back(TrailColor());
    }
    // The link age is 2 after the tick that links (the steering ages it), white up to age 5.
    EXPECT_EQ(linked, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFDC44u,
                                             0xFFFFDC44u, 0xFFFFDC44u}));
    // A look of higher priority wins.
    STrailLook rage;
    rage.Color = 0xFFFF0000u;
    rage.Priority = 2;
    mDrone->Broadcast(PM_TrailLook, &rage);
    // The higher priority of 2 keeps its red: the flight does not write over it.
    EXPECT_EQ(rage.Color, 0xFFFF0000u);

    mDrone->SetControl(point->GetPos(), false);
    std::vector<bool> white;
    for (int i = 0; i < 6; ++i) {
        Tick();
        STrailLook look;
        // Set to zero so that a tick in which the flight writes nothing cannot read as white.
        look.Color = 0;
        mDrone->Broadcast(PM_TrailLook, &look);
        // The flight's own white, written over the rage trail's priority.
        white.push_back(look.Color == 0xFFFFFFFFu && look.Priority == 1);
    }
    // After letting go, the flight writes white for four ticks and then stops writing.
    EXPECT_EQ(white, (std::vector<bool>{true, true, true, true, false, false}));
}

TEST_F(PlayerPhysicsTest, EveryFullTurnCallsTheScriptOnceAndItsAnswerHighlights)
{
    CPointDouble* point = AddPoint(Vector2(0, 0));
    // The position of the point in Scene::Ents is what OnLinkCircle receives and Circles records.
    const int index = static_cast<int>(std::find(Scene::Ents.begin(), Scene::Ents.end(), point) - Scene::Ents.begin());
    mDrone->ResetPos(Vector2(200, 0));
    PressAt(point->GetPos());
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), point);

    // Walk the drone around the point in steps of 10 degrees: 36 steps make a turn.
    auto walk = [&](int steps, float from) {
        for (int i = 1; i <= steps; ++i) {
            const float a = from + static_cast<float>(i) * kTwoPi / 36.0f;
            mDrone->SetPos(Vector2(200.0f * std::cos(a), 200.0f * std::sin(a)));
            Tick();
        }
    };
    // 35 steps are 350 degrees, one short of a turn, so the script has not been called yet. The
    // next two steps pass 360 and call it once.
    walk(35, 0.0f);
    EXPECT_TRUE(LuaList("Circles").empty());
    walk(2, 35.0f * kTwoPi / 36.0f);
    EXPECT_EQ(LuaList("Circles"), (std::vector<int>{index}));
    EXPECT_EQ(point->mHighlights, 0);

    RunLua("CircleResult = 1");
    // A further full turn with CircleResult = 1 gives the second call and the first highlight. The
    // orbit angle is then back below one turn, so turns keep being counted from there.
    walk(36, 37.0f * kTwoPi / 36.0f);
    EXPECT_EQ(LuaList("Circles"), (std::vector<int>{index, index}));
    EXPECT_EQ(point->mHighlights, 1);
    EXPECT_LT(std::fabs(Flight()->GetOrbitAngle()), kTwoPi);
}

TEST_F(PlayerPhysicsTest, PreviewRunsFiftyPointsAheadAndStopsAtAWall)
{
    CPointDouble* point = AddPoint(Vector2(0, 200));
    PressAt(point->GetPos());
    Body()->SetVelocity(Vector2(300, 0));
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), point);
    // Linked while moving right at 300, the preview holds 50 points. It starts to the right of the
    // drone and ends higher, bending toward the point above.
    EXPECT_EQ(Flight()->GetPreviewCount(), 50);
    const Vector2* preview = Flight()->GetPreview();
    EXPECT_GT(preview[0].x, 0.0f);
    // The path bends toward the point above.
    EXPECT_GT(preview[49].y, preview[0].y);

    Physics::SLineSource wall;
    wall.Points = {Vector2(150, -1000), Vector2(150, 1000)};
    wall.IsClosed = false;
    // A vertical wall at x 150 across the path. The preview stops before it, with fewer than 50
    // points, all to its left.
    Physics::Lines = {wall};
    testing::internal::CaptureStdout();
    Physics::CreateRuntimeData();
    testing::internal::GetCapturedStdout();
    mDrone->ResetPos(Vector2(0, 0));
    Body()->SetVelocity(Vector2(300, 0));
    Tick();
    const int count = Flight()->GetPreviewCount();
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 50);
    for (int i = 0; i < count; ++i)
        EXPECT_LT(Flight()->GetPreview()[i].x, 150.0f) << i;

    // Letting go ends the preview.
    mDrone->SetControl(point->GetPos(), false);
    Tick();
    EXPECT_EQ(Flight()->GetPreviewCount(), 0);
}

TEST_F(PlayerPhysicsTest, DeathStopsAndDisablesTheBody)
{
    Body()->SetVelocity(Vector2(200, 0));
    mDrone->ResetPos(Vector2(40, 40));
    // 1000 damage kills the drone. Its velocity goes to zero, the body is disabled, and the
    // previous position is set to the current one.
    mDrone->Damage(1000);
    EXPECT_EQ(Body()->GetVelocity(), Vector2(0, 0));
    EXPECT_FALSE(static_cast<Physics::SBody*>(Body())->IsEnabled());
    EXPECT_EQ(mDrone->GetPrevPos(), mDrone->GetPos());
}

TEST_F(PlayerPhysicsTest, FlightStateCountsInTheWorldHash)
{
    // Hashes only the drone's state into a fresh hash, so that a change in the value comes from
    // the drone alone.
    auto hashOf = [&] {
        SStateHash hash;
        mDrone->AddStateHash(hash);
        return hash.mValue;
    };
    const uint64_t rest = hashOf();
    mDrone->OnStarCollected();
    const uint64_t faster = hashOf();
    EXPECT_NE(faster, rest);
    CPointDouble* point = AddPoint(Vector2(200, 0));
    PressAt(point->GetPos());
    Tick();
    ASSERT_EQ(Flight()->GetLinkedStickPoint(), point);
    // Being linked changes the hash again, on top of the star speed-up already counted.
    EXPECT_NE(hashOf(), faster);
}

} // namespace
