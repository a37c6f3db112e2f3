// Rocks, bumpers, cubes, breakable cubes and debris: hits and breaking, the throw-back and spring of a rock,
// the bumper's boost and redirect, the blocks' squares and shattering, and the debris' flight.
#include <cmath>
#include <optional>

#include "level_object_fixture.h"
#include "status_hud_double.h"
#include "space/flow/game_context.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/cube.h"
#include "space/objects/debris.h"
#include "space/world/obj_tree.h"
#include "space/world/particle.h"
#include "space/world/world_clock.h"
#include "support/report_recorder.h"

namespace {

using namespace LevelObjectTest;

// The drone as the obstacles see it: it scores and records the collisions it is told about.
class CDealerDrone : public CPlayerDouble {
public:
    // One OnCollision call, kept so that tests can check its normal and whether it was hard.
    struct SCollision {
        Vector2 Point;
        Vector2 Normal;
        bool Hard = false;
    };
    // Adds to mStats.Score, so the scoring of a break or a shatter can be read back.
    void AddScore(int points) override { mStats.Score += points; }
    void OnCollision(Vector2 point, Vector2 normal, bool hard) override { mCollisions.push_back({point, normal, hard}); }

    std::vector<SCollision> mCollisions;
};

// Anything else with a body: a rocket (a damage dealer that is not the drone), a creeper, or neither.
class CMover : public Scene::CEntity, public IDamageDealer, public ICreeper {
public:
    CMover() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    Physics::IBody* GetBody() override { return mBody.get(); }
    // Damage 300 breaks a rock at once as a rocket; 200 is the weak rocket, which needs every hit.
    int GetDamage(Scene::CEntity*) override { return mDamage; }
    // Records the impulse without moving the body. The bumper test relies on this when it sees the
    // creeper's velocity unchanged after a push.
    void Push(const Vector2& impulse) override { mPushes.push_back(impulse); }
    // Created by the tests with CreateBody, radius 8, after AddEntity.
    std::unique_ptr<Physics::SBody> mBody;
    int mDamage = 300;
    std::vector<Vector2> mPushes;
};
// A body that is neither a damage dealer nor a creeper. The rock and the bumper both ignore it.
class CPlainMover : public Scene::CEntity {
public:
    CPlainMover() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    Physics::IBody* GetBody() override { return mBody.get(); }
    std::unique_ptr<Physics::SBody> mBody;
};

class ObstacleTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // The rock's destruction animation has kRockFrames frames, and a normal rock takes that
        // many hits to break.
        AnimationTest::AddLoadedDef("rock_destruction", kRockFrames, 10, Animation::NoAni);
        AnimationTest::AddLoadedDef("debris", 4);
        AnimationTest::AddLoadedDef("cubic_debris", 4);
        AnimationTest::AddLoadedDef("cubics_breakable", 1, 10, Animation::NoAni);
        AnimationTest::AddLoadedDef("cubics", 5, 20, Animation::Once);
        // A bumper's box is its animation's frame: here the size of its circle.
        AnimationTest::AddLoadedDef("bumper", 6, 20, Animation::Once).Size = {128, 128};
        AnimationTest::AddLoadedDef("bumper_small", 6, 20, Animation::Once).Size = {80, 80};
        // The particle systems the breakables start on a hit or a shatter.
        for (const char* name : {"breakable_collision1", "breakable_collision2", "cube_destroy1", "cube_destroy2"})
            Particle::gSystems[name] = std::make_unique<Particle::CSystem>();
        // Cleared so that the cube tests see only the lines of their own objects.
        Physics::Lines.clear();
        // The fixture's drone, exchanged for one that deals damage and records what it is told.
        mDrone = ReplaceDrone<CDealerDrone>();
        mDrone->mBody->SetCollisionMask(1);
        // The HUD shell sends status popups to mHud. It lives in an optional, so it can be made
        // after mHud and ended first in TearDown.
        mHudShell.emplace(mHud);
        // The bumper fires the drone only while the game is playing.
        GameState = EGS_Playing;
    }
    void TearDown() override
    {
        // The shell is ended before teardown. The segment tree built by BuildLines is dropped, and
        // released particle frames are deleted before their systems are cleared.
        mHudShell.reset();
        GameState = EGS_WaitingForInput;
        Physics::gSegmentRoot.reset();
        Particle::DeleteReleasedFrames();
        Particle::ClearSystems();
        LevelObjectFixture::TearDown();
    }

    // Puts the drone at a place with a velocity.
    void Fly(Vector2 from, Vector2 velocity)
    {
        mDrone->ResetPos(from);
        mDrone->mBody->SetVelocity(velocity);
    }
    // Counts the scene entities the predicate accepts; each bool adds 0 or 1.
    static int Count(bool (*is)(Scene::CEntity*))
    {
        int count = 0;
        for (Scene::CEntity* entity : Scene::Ents)
            count += is(entity);
        return count;
    }
    static int DebrisCount()
    {
        return Count([](Scene::CEntity* e) { return dynamic_cast<CDebris*>(e) != nullptr; });
    }
    // Counts the "icy_coll" sounds. Each one must be nine characters, ending in a digit from 1 to
    // 4, and played in group 0.
    int IcyHits() const
    {
        int count = 0;
        for (const Sound::SPlayRecord& record : mSounds)
            if (record.Name.rfind("icy_coll", 0) == 0) {
                ++count;
                EXPECT_EQ(record.Name.size(), 9u);
                EXPECT_GE(record.Name.back(), '1');
                EXPECT_LE(record.Name.back(), '4');
                EXPECT_EQ(record.Group, 0);
            }
        return count;
    }
    template <class T>
    T* Add(Vector2 pos)
    {
        return LoadObject<T>(Placed(pos));
    }
    // The loaded objects' lines merged and in the segment tree, as at the end of a level load.
    static void BuildLines()
    {
        // Whatever CreateRuntimeData prints is captured and thrown away, so it stays out of the
        // test log.
        testing::internal::CaptureStdout();
        Physics::CreateRuntimeData();
        testing::internal::GetCapturedStdout();
    }

    static constexpr int kRockFrames = 4;
    CDealerDrone* mDrone = nullptr;
    CHudDouble mHud;
    std::optional<Game::CShellScope> mHudShell;
};

TEST_F(ObstacleTest, ADroneFlyingIntoARockIsThrownBackSlowedAndKnocksTheRockWhichSpringsHome)
{
    CBreakable* rock = Add<CBreakable>({100.6f, 0.3f});
    // The fractional parts of the placement are dropped: (100.6,0.3) becomes (100,0).
    EXPECT_EQ(rock->GetPos(), Vector2(100, 0));
    EXPECT_EQ(rock->GetTypeFlags(), 0x10u);
    EXPECT_EQ(rock->GetBody()->GetRadius(), 32.0f);
    EXPECT_EQ(rock->GetAnimation(0)->Layer, 901);
    // The drone starts 45 units left of the rock's centre and moves at 500 units per second, so
    // one tick brings it into contact.
    Fly({55, 0}, {500, 0});
    GameTick();

    EXPECT_EQ(rock->GetHits(), 1);
    EXPECT_EQ(rock->GetAnimation(0)->Frame, 1);
    EXPECT_EQ(IcyHits(), 1);
    // Reflected, then a tenth of it.
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, -50.0f);
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().y, 0.0f);
    ASSERT_EQ(mDrone->mCollisions.size(), 1u);
    EXPECT_EQ(mDrone->mCollisions[0].Normal, Vector2(-1, 0));
    EXPECT_TRUE(mDrone->mCollisions[0].Hard);
    // The crack's sparks at the contact point.
    ASSERT_EQ(Particle::gFrames.size(), 1u);
    EXPECT_EQ((*Particle::gFrames.begin())->Attachments.size(), 2u);
    // The sparks start at (80,0), the contact point, 20 units left of the rock.
    EXPECT_EQ((*Particle::gFrames.begin())->Current, Vector2(80, 0));
    // Knocked away from the drone at (32 + 16) / 40 x 100 units per second for each of the 40 units between
    // them, 4800, and damped once by its spring in the same tick.
    EXPECT_FLOAT_EQ(rock->GetBody()->GetVelocity().x, 1920.0f);
    EXPECT_TRUE(Ticking(rock));

    // Given 400 ticks the spring brings the rock home. It then stops ticking and its body goes to
    // sleep. An unbroken rock gives no score and no popup.
    GameTick(400);
    EXPECT_FALSE(Ticking(rock));
    EXPECT_FALSE(rock->GetBody()->IsAwake());
    EXPECT_LT((rock->GetPos() - rock->GetHome()).Length(), 0.1f);
    EXPECT_EQ(mDrone->mStats.Score, 0);
    EXPECT_TRUE(mHud.mStatus.empty());
}

TEST_F(ObstacleTest, ARockBreaksAfterAsManyNormalHitsAsItHasFramesOrAtOnceUnderAPoweredHitOrARocket)
{
    struct SCase {
        const char* Hitter;
        int Damage;
        bool Rocket;
        int HitsToBreak;
    };
    const SCase cases[] = {{"normal drone", 100, false, kRockFrames},
                           {"enraged drone", 1000, false, 1},
                           {"rocket", 300, true, 1},
                           {"weak rocket", 200, true, kRockFrames}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Hitter);
        // A new rock for each case, deleted at the end of the case.
        CBreakable* rock = Add<CBreakable>({0, 0});
        mDrone->mDamage = c.Damage;
        CMover* rocket = nullptr;
        Scene::CEntity* hitter = mDrone;
        if (c.Rocket) {
            rocket = new CMover();
            rocket->mDamage = c.Damage;
            Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(0, 0), rocket);
            // The rocket's body is made after AddEntity, with radius 8.
            rocket->mBody = Physics::CreateBody(rocket, 8.0f);
            hitter = rocket;
        }
        mDrone->mStats.Score = 0;
        for (int hit = 1; hit <= c.HitsToBreak; ++hit) {
            EXPECT_FALSE(rock->IsBroken()) << hit;
            // The hitter starts 40 units left, moving right at 300. The rock is put back at the
            // origin after each touch because the knock moves it.
            hitter->ResetPos({-40, 0});
            hitter->GetBody()->SetVelocity({300, 0});
            Touch(rock, hitter);
            rock->ResetPos({0, 0});
        }
        EXPECT_TRUE(rock->IsBroken());
        EXPECT_FALSE(rock->GetAnimation(0)->Visible);
        EXPECT_FALSE(static_cast<Physics::SBody*>(rock->GetBody())->IsEnabled());
        // One tick, after which the broken rock is no longer ticking.
        Tick();
        EXPECT_FALSE(Ticking(rock));
        // The break scores kBreakScore once and shows one popup of 500 at (-20,0), whoever broke
        // it.
        EXPECT_EQ(mDrone->mStats.Score, CBreakable::kBreakScore);
        ASSERT_EQ(mHud.mStatus.size(), 1u);
        EXPECT_EQ(mHud.mStatus[0].Value, 500);
        EXPECT_EQ(mHud.mStatus[0].Prefix, "");
        EXPECT_EQ(mHud.mStatus[0].Pos, Vector2(-20, 0));
        EXPECT_EQ(DebrisCount(), 3);
        // A broken rock no longer counts or bounces: a rocket's hits only ever went to the rocket.
        EXPECT_EQ(mDrone->mCollisions.size(), c.Rocket ? 0u : static_cast<size_t>(c.HitsToBreak));

        // A restart makes it whole where it was placed and takes the debris away.
        rock->ResetPos({30, 30});
        Scene::ResetAll();
        Scene::FlushDeletes();
        EXPECT_EQ(rock->GetHits(), 0);
        EXPECT_TRUE(rock->GetAnimation(0)->Visible);
        EXPECT_EQ(rock->GetAnimation(0)->Frame, 0);
        EXPECT_EQ(rock->GetPos(), Vector2(0, 0));
        EXPECT_TRUE(static_cast<Physics::SBody*>(rock->GetBody())->IsEnabled());
        EXPECT_EQ(DebrisCount(), 0);

        // Deleted by the test, and the drone's and HUD's records cleared, so the next case starts
        // from nothing.
        delete rock;
        delete rocket;
        mDrone->mCollisions.clear();
        mHud.mStatus.clear();
        Particle::DeleteReleasedFrames();
    }
}

TEST_F(ObstacleTest, ASlowTouchOfARockNeitherCountsNorBouncesButSlowsAndReportsAHarmfulCollision)
{
    CBreakable* rock = Add<CBreakable>({0, 0});
    Fly({-40, 0}, {20, 0}); // speed 20: not above it
    Touch(rock, mDrone);
    EXPECT_EQ(rock->GetHits(), 0);
    EXPECT_EQ(IcyHits(), 0);
    // Not reflected: 20 is cut to a tenth, which is 2. No sparks appear, and the rock does not
    // move.
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, 2.0f);
    EXPECT_FALSE(Ticking(rock));
    ASSERT_EQ(mDrone->mCollisions.size(), 1u);
    EXPECT_TRUE(mDrone->mCollisions[0].Hard);
    EXPECT_TRUE(Particle::gFrames.empty());
}

TEST_F(ObstacleTest, ARockIgnoresWhatDealsNoDamageAndContactsFromBehind)
{
    CBreakable* rock = Add<CBreakable>({0, 0});
    auto* plain = new CPlainMover();
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(-40, 0), plain);
    plain->mBody = Physics::CreateBody(plain, 8.0f);
    plain->mBody->SetVelocity({300, 0});
    // A body without damage is ignored. Its velocity is unchanged at the end.
    Touch(rock, plain);
    // A normal pointing away from the drone's side.
    Fly({-40, 0}, {300, 0});
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Other = mDrone;
    // This normal points back toward the drone's side, and the rock ignores a contact from that
    // direction.
    contacts.Contacts[0].Normal = Vector2(-1, 0);
    rock->OnContact(contacts);

    EXPECT_EQ(rock->GetHits(), 0);
    EXPECT_EQ(plain->mBody->GetVelocity(), Vector2(300, 0));
    EXPECT_EQ(mDrone->mBody->GetVelocity(), Vector2(300, 0));
    EXPECT_TRUE(mDrone->mCollisions.empty());
}

TEST_F(ObstacleTest, AHitterOnTheRocksCentreIsAFailedCheckAndKnocksNothing)
{
    CBreakable* rock = Add<CBreakable>({0, 0});
    Fly({0, 0}, {300, 0});
    Physics::SContacts contacts;
    contacts.Count = 1;
    contacts.Contacts[0].Other = mDrone;
    contacts.Contacts[0].Normal = Vector2(1, 0);
    // Drone and rock centres coincide, so there is no direction to knock along.
    rock->OnContact(contacts);
    // The failed check is reported once. The hit is still counted, and the drone is reflected and
    // cut to a tenth, 300 to -30.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"l > 1.0f/1024"});
    EXPECT_EQ(rock->GetHits(), 1);
    EXPECT_EQ(rock->GetBody()->GetVelocity(), Vector2(0, 0));
    EXPECT_FALSE(Ticking(rock));
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, -30.0f);
}

TEST_F(ObstacleTest, APlayingDroneThatEntersABumperIsFiredAwayFromWhereItCameInAndTheBumperPlaysOnce)
{
    struct SCase {
        const char* Kind;
        float Radius;
    };
    // The radii come from the animation sizes set in SetUp: 128 and 80.
    for (const SCase& c : {SCase{"bumper", 64.0f}, SCase{"bumper_small", 40.0f}}) {
        SCOPED_TRACE(c.Kind);
        CBumper* bumper = LoadObject(Placed({0, 0}), c.Radius > 50 ? CBumper::Create() : CBumper::CreateSmall());
        EXPECT_EQ(bumper->GetRadius(), c.Radius);
        EXPECT_EQ(bumper->GetSoundName(), c.Kind);
        EXPECT_EQ(bumper->GetTypeFlags(), 0x90u);
        EXPECT_EQ(bumper->GetBox(), BBox(-c.Radius, -c.Radius, c.Radius, c.Radius));
        Animation::SInstance* anim = bumper->GetAnimation(0);
        EXPECT_EQ(anim->Layer, -101);
        EXPECT_EQ(anim->Paused, 1);

        // Flying right at 1000 units per second from below the centre line: the drone reacts only once its
        // centre is inside the circle, where its way entered the circle.
        const float y = -c.Radius * 0.6f;
        Fly({-c.Radius - 30.0f, y}, {1000, 0});
        // Up to ten ticks, stopping as soon as the drone has turned around.
        for (int i = 0; i < 10 && mDrone->mBody->GetVelocity().x > 0; ++i)
            GameTick();
        // At y = -0.6R the circle is entered at x = -0.8R, so the outward normal is (-0.8,-0.6).
        // At 2000 units per second the drone leaves at (-1600,-1200).
        const Vector2 entry(-std::sqrt(c.Radius * c.Radius - y * y), y);
        Vector2 n = entry;
        n.Normalize();
        EXPECT_NEAR(mDrone->mBody->GetVelocity().x, n.x * 2000.0f, 0.5f);
        EXPECT_NEAR(mDrone->mBody->GetVelocity().y, n.y * 2000.0f, 0.5f);
        ASSERT_EQ(mDrone->mEnvelopes.size(), 1u);
        EXPECT_EQ(mDrone->mEnvelopes[0].Channel, 0);
        EXPECT_EQ(mDrone->mEnvelopes[0].Source, bumper);
        EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Amount, 1000.0f);
        EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Attack, 0.01f);
        EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Hold, 0.5f);
        EXPECT_EQ(mDrone->mEnvelopes[0].Envelope.Release, 1.0f);
        ASSERT_EQ(Played(c.Kind).size(), 1u);
        EXPECT_EQ(Played(c.Kind)[0].Group, 1);
        EXPECT_EQ(anim->Paused, 0);

        // Drawn past its end, it goes back to its first frame and waits for the next hit.
        const int ticks = gTickCount;
        gTickCount += anim->GetDuration() + 5;
        Animation::UpdateInstance(Animation::SDrawContext(), *anim);
        EXPECT_EQ(anim->Paused, 1);
        EXPECT_EQ(anim->Time, 0);
        EXPECT_EQ(Animation::UpdateInstance(Animation::SDrawContext(), *anim), 0);
        gTickCount = ticks;

        delete bumper;
        mDrone->mEnvelopes.clear();
    }
}

TEST_F(ObstacleTest, ABumperOnlyRedirectsTheWaitingDroneAndPushesCreepersButNothingElse)
{
    CBumper* bumper = Add<CBumper>({0, 0});
    // While waiting, the drone is only reflected: no envelope and no sound. The animation still
    // starts.
    GameState = EGS_WaitingForInput;
    Fly({-50, 0}, {300, 0});
    Touch(bumper, mDrone);
    EXPECT_FLOAT_EQ(mDrone->mBody->GetVelocity().x, -300.0f);
    EXPECT_TRUE(mDrone->mEnvelopes.empty());
    EXPECT_TRUE(mSounds.empty());
    EXPECT_EQ(bumper->GetAnimation(0)->Paused, 0);

    bumper->Reset();
    GameState = EGS_Playing;
    auto* creeper = new CMover();
    // The creeper sits 50 above the centre, inside the circle, and moves down toward it. Its push
    // is a unit pointing away from the centre, +1 in y.
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(0, 50), creeper);
    creeper->mBody = Physics::CreateBody(creeper, 8.0f);
    creeper->mBody->SetVelocity({0, -100});
    Touch(bumper, creeper);
    ASSERT_EQ(creeper->mPushes.size(), 1u);
    EXPECT_FLOAT_EQ(creeper->mPushes[0].y, 1.0f);
    EXPECT_EQ(creeper->mBody->GetVelocity(), Vector2(0, -100)); // the creeper moves itself
    EXPECT_EQ(Played("bumper").size(), 1u);

    // Moving away, outside the circle, or neither drone nor creeper: nothing.
    bumper->Reset();
    auto* plain = new CPlainMover();
    Scene::AddEntity(BBox(-8, -8, 8, 8), Vector2(0, 50), plain);
    plain->mBody = Physics::CreateBody(plain, 8.0f);
    plain->mBody->SetVelocity({0, -100});
    // None of these three touches may push or play. One is a plain body. One is a creeper moving
    // away. One is a creeper at exactly the radius, which counts as outside. The animation stays
    // paused after the reset.
    Touch(bumper, plain);
    creeper->mBody->SetVelocity({0, 100});
    Touch(bumper, creeper);
    creeper->ResetPos({0, 64});
    creeper->mBody->SetVelocity({0, -100});
    Touch(bumper, creeper);
    EXPECT_EQ(creeper->mPushes.size(), 1u);
    EXPECT_EQ(plain->mBody->GetVelocity(), Vector2(0, -100));
    EXPECT_EQ(bumper->GetAnimation(0)->Paused, 1);
}

TEST_F(ObstacleTest, ACubeBouncesTheDroneWithItsSquareAndWobblesOnce)
{
    CCube* cube = Add<CCube>({200, 100});
    EXPECT_EQ(cube->GetTypeFlags(), 0x90u);
    EXPECT_NE(dynamic_cast<ICube*>(cube), nullptr);
    EXPECT_EQ(cube->GetBox(), BBox(-25, -25, 25, 25));
    Animation::SInstance* anim = cube->GetAnimation(0);
    EXPECT_EQ(anim->Order, 0x7FFF - 100);
    EXPECT_EQ(anim->Layer, 901);
    EXPECT_EQ(anim->Time, anim->GetDuration()); // standing still on its last frame
    ASSERT_EQ(Physics::Lines.size(), 1u);
    // One closed line around the 50-unit square centred on (200,100), with material 4, owned by
    // the cube.
    EXPECT_EQ(Physics::Lines[0].Points,
              (std::vector<Vector2>{{225, 125}, {225, 75}, {175, 75}, {175, 125}}));
    EXPECT_TRUE(Physics::Lines[0].IsClosed);
    EXPECT_EQ(Physics::Lines[0].Material, 4);
    EXPECT_EQ(Physics::Lines[0].Owner, cube);
    // Built after loading, so that the drone's line collision can find the square.
    BuildLines();

    mDrone->mBody->SetLineCollision(true);
    Fly({100, 100}, {1000, 0});
    GameTick(10);
    EXPECT_LT(mDrone->mBody->GetVelocity().x, 0.0f);
    EXPECT_LT(mDrone->GetPos().x, 160.0f);
    ASSERT_EQ(Played("cube").size(), 1u);
    EXPECT_EQ(Played("cube")[0].Group, 0);
    // The bounce plays the sound once in group 0 and starts the wobble from frame time 0.
    EXPECT_EQ(anim->Time, 0);
}

TEST_F(ObstacleTest, ABreakableCubeShattersAtTheDronesFirstTouchScoresOnceAndIsWholeAgainAfterAReset)
{
    // Reset first after the lines are built, as in a level load.
    auto* block = LoadObject<CCubeBreakable>(Placed({200, 100}), nullptr, false);
    EXPECT_EQ(block->GetTypeFlags(), 0x90u);
    EXPECT_EQ(dynamic_cast<ICube*>(block), nullptr);
    EXPECT_EQ(block->GetAnimation(0)->Layer, 700);
    // Reset comes after BuildLines, as in a level load.
    BuildLines();
    block->Reset();
    mDrone->mBody->SetLineCollision(true);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Fly({100, 100}, {1000, 0});
        GameTick(10);
        EXPECT_LT(mDrone->mBody->GetVelocity().x, 0.0f);
        EXPECT_TRUE(block->IsShattered());
        EXPECT_FALSE(block->GetAnimation(0)->Visible);
        // Each round scores 300 once. The popup's x of 175 is the block's left face, 200 - 25.
        EXPECT_EQ(mDrone->mStats.Score, 300 * (round + 1));
        ASSERT_EQ(mHud.mStatus.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(mHud.mStatus[round].Value, 300);
        EXPECT_FLOAT_EQ(mHud.mStatus[round].Pos.x, 175.0f);
        ASSERT_EQ(mDrone->mCollisions.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(mDrone->mCollisions[round].Normal, Vector2(-1, 0));
        EXPECT_EQ(Played("cubics_destroy").size(), static_cast<size_t>(round + 1));
        // The shattering spawns eight pieces of debris.
        EXPECT_EQ(DebrisCount(), 8);
        // The drone bounced off the block; flying on through where it stood scores nothing more.
        Fly({100, 100}, {1000, 0});
        GameTick(20);
        // With the block shattered the drone passes through to beyond 250 and scores nothing more.
        EXPECT_GT(mDrone->GetPos().x, 250.0f);
        EXPECT_EQ(mDrone->mStats.Score, 300 * (round + 1));

        // The restart makes the block whole and removes its debris. The second round then repeats
        // the same shatter.
        Scene::ResetAll();
        Scene::FlushDeletes();
        EXPECT_FALSE(block->IsShattered());
        EXPECT_EQ(DebrisCount(), 0);
    }
}

TEST_F(ObstacleTest, DebrisFliesWithinAQuarterTurnOfItsDirectionAtHalfToFullSpeedUntilFarFromTheDrone)
{
    const Vector2 direction(0.6f, 0.8f);
    // Forty pieces spawn at (10,20) along the unit direction (0.6,0.8) at up to 300.
    for (int i = 0; i < 40; ++i)
        CDebris::Spawn("debris", direction, 300.0f, Vector2(10, 20));
    std::vector<CDebris*> pieces;
    for (Scene::CEntity* entity : Scene::Ents)
        if (auto* piece = dynamic_cast<CDebris*>(entity))
            pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), 40u);
    float slowest = 1e9f;
    float fastest = 0.0f;
    float widest = 1.0f;
    for (CDebris* piece : pieces) {
        EXPECT_TRUE(piece->IsStatic());
        EXPECT_EQ(piece->GetBox(), BBox(-32, -32, 32, 32));
        EXPECT_EQ(piece->GetTypeFlags(), 0x10u);
        const float speed = piece->GetVelocity().Length();
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
        // The smallest cosine to the direction over all pieces. A value of at least 0 means within
        // a quarter turn; below 0.5 means spread past 60 degrees.
        widest = std::min(widest, piece->GetVelocity().Dot(direction) / speed);
    }
    EXPECT_GE(slowest, 150.0f);
    EXPECT_LE(fastest, 300.0f);
    EXPECT_LT(fastest - slowest, 150.0f);
    EXPECT_GT(fastest - slowest, 50.0f); // spread, not one speed
    EXPECT_GE(widest, -1e-6f);
    EXPECT_LT(widest, 0.5f); // spread over the half circle

    CDebris* piece = pieces[0];
    const Vector2 velocity = piece->GetVelocity();
    GameTick();
    // One tick moves each piece by a hundredth of its velocity.
    EXPECT_NEAR(piece->GetPos().x, 10.0f + velocity.x * 0.01f, 1e-4f);
    EXPECT_NEAR(piece->GetPos().y, 20.0f + velocity.y * 0.01f, 1e-4f);

    // At 150 units per second or more, every piece is 800 units from the drone at the origin within 6 s.
    GameTick(600);
    EXPECT_EQ(DebrisCount(), 0);
}

TEST_F(ObstacleTest, ARestartTakesEveryPieceOfDebrisAway)
{
    CDebris::Spawn("cubic_debris", Vector2(1, 0), 100.0f, Vector2(0, 0));
    CDebris::Spawn("cubic_debris", Vector2(1, 0), 100.0f, Vector2(0, 0));
    // After three ticks both pieces are still within range of the drone. Only the restart removes
    // them.
    GameTick(3);
    EXPECT_EQ(DebrisCount(), 2);
    Scene::ResetAll();
    Scene::FlushDeletes();
    EXPECT_EQ(DebrisCount(), 0);
}

} // namespace
