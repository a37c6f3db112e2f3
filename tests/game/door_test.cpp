// Doors and keys: which key opens which door, the key's flight into a post, the barrier's press, push and
// release with its first-time hint, the posts' bounce, the colour text, and keys taken out of play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pickup_fixture.h"
#include "space/flow/player_profile.h"
#include "space/objects/door.h"
#include "space/objects/tail.h"
#include "space/world/light_parts.h"
#include "space/world/obj_tree.h"
#include "space/world/state_hash.h"

namespace {

using namespace LevelObjectTest;


class DoorTest : public PickupTest::PickupFixture {
protected:
    void SetUp() override
    {
        PickupFixture::SetUp();
        for (const char* name :
             {"door/door_top_close_col", "door/door_top_open_col", "door/door_top_close", "door/door_top_open",
              "door/door_bottom_glow", "door/door_bottom_dark", "lightning", "pass_multy", "pass_red", "pass_green",
              "pass_blue"})
            AnimationTest::AddLoadedDef(name, 4);
        mUsers = PlayerProfile::gUsers;
        mLastActive = PlayerProfile::LastActive;
        PlayerProfile::gUsers = {PlayerProfile::SUser{}};
        PlayerProfile::gUsers[0].Name = "Tester";
        PlayerProfile::LastActive = 0;
    }
    void TearDown() override
    {
        PlayerProfile::gUsers = mUsers;
        PlayerProfile::LastActive = mLastActive;
        PickupFixture::TearDown();
    }

    // A door across the origin from a to b, its line built as a level load builds it, reset.
    CDoor* LoadDoor(Vector2 a = {-200, 0}, Vector2 b = {200, 0}, int index = 0, const std::string& colour = "")
    {
        testing::internal::CaptureStdout();
        auto* door = LoadObject<CDoor>("{ Points = { { " + std::to_string(a.x) + ", " + std::to_string(a.y) +
                                           ", 0 }, { " + std::to_string(b.x) + ", " + std::to_string(b.y) +
                                           ", 0 } }, Index = " + std::to_string(index) + ", Color = \"" + colour +
                                           "\" }",
                                       nullptr, false);
        Physics::CreateRuntimeData();
        mLoadLog = testing::internal::GetCapturedStdout();
        door->Reset();
        return door;
    }
    // A key of the level "Color" (1 multi-coloured, 2 red, 3 green, 4 blue) far from the door.
    CDoorKey* LoadKey(int color, Vector2 at = {0, 900})
    {
        return LoadObject<CDoorKey>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, " + std::to_string(at.x) + ", " +
                                    std::to_string(at.y) + ", 0 }, Color = " + std::to_string(color) + " }");
    }
    // The drone at p with velocity v.
    void PlaceDrone(Vector2 p, Vector2 v = {})
    {
        mDrone->ResetPos(p);
        mDrone->GetBody()->SetVelocity(v);
    }
    // Ends one case of a table: the door, its line and the keys go, the tail and the sounds start afresh.
    void Unload(CDoor* door, const std::vector<CDoorKey*>& keys)
    {
        mDrone->GetTail()->Clear();
        mSounds.clear();
        for (CDoorKey* key : keys)
            if (key)
                Scene::DeleteLater(key);
        Scene::DeleteLater(door);
        Scene::FlushDeletes();
        Physics::Lines.clear();
    }
    float DroneRadius() const { return mDrone->GetBody()->GetRadius(); }
    Vector2 DroneVelocity() const { return mDrone->GetBody()->GetVelocity(); }

    std::string mLoadLog;
    std::vector<PlayerProfile::SUser> mUsers;
    int mLastActive = -1;
};

TEST_F(DoorTest, TheFirstFittingKeyInTailOrderOpensTheDoor)
{
    // Keys by level "Color" in the order the drone takes them; the last taken is first in the tail.
    struct SCase {
        int Index;
        std::vector<int> Taken;
        int Used; // index into Taken, -1 none
    };
    const SCase cases[] = {
        {1, {2}, 0},       // red opens index 1
        {2, {2}, -1},      // red opens nothing else
        {3, {1}, 0},       // the multi-coloured key opens every door
        {0, {2, 3, 4}, -1}, // index 0 takes the multi-coloured key only
        {0, {1, 2}, 0},
        {2, {3, 1}, 0},    // an exact fit goes before the multi-coloured key nearer the front
        {1, {2, 2}, 1},    // of two fitting keys the one at the front
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.Index) + ", keys " + std::to_string(c.Taken.size()));
        PlaceDrone({0, 800});
        std::vector<CDoorKey*> keys;
        for (int color : c.Taken) {
            keys.push_back(LoadKey(color));
            PickupTest::PickupFixture::Touch(keys.back(), mDrone);
            EXPECT_EQ(keys.back()->GetState(), 1);
        }
        EXPECT_EQ(Played("key_was_taken").size(), c.Taken.size());
        CDoor* door = LoadDoor({-200, 0}, {200, 0}, c.Index);
        PlaceDrone({0, 40});
        Touch(door, mDrone);
        EXPECT_EQ(door->IsClosed(), c.Used < 0);
        EXPECT_EQ(door->GetLineMask(), c.Used < 0 ? 0xFFFFFFFFu : 0u);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i]->GetState(), static_cast<int>(i) == c.Used ? 2 : 1) << i;
        EXPECT_EQ(Played("key_start_door").size(), c.Used < 0 ? 0u : 1u);
        EXPECT_EQ(PlayerProfile::gUsers[0].OpenedDoor, c.Used >= 0);

        PlayerProfile::gUsers[0].OpenedDoor = false;
        Unload(door, keys);
    }
}

TEST_F(DoorTest, TheKeyFliesIntoTheNearerPostAndVanishes)
{
    struct SCase {
        float DroneX;
        Vector2 Post;
    };
    // Post B on a tie.
    const SCase cases[] = {{0, {200, 0}}, {-1, {-200, 0}}, {150, {200, 0}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.DroneX);
        CDoorKey* key = LoadKey(1);
        PlaceDrone({c.DroneX, 800});
        Touch(key, mDrone);
        CDoor* door = LoadDoor();
        PlaceDrone({c.DroneX, 60});
        Touch(door, mDrone);
        ASSERT_EQ(key->GetState(), 2);
        // The key's link lets go of it at once.
        EXPECT_EQ(mDrone->GetTail()->Get(0), nullptr);

        int ticks = 0;
        while (key->GetState() == 2 && ticks < 100) {
            GameTicks();
            ++ticks;
        }
        EXPECT_EQ(key->GetState(), 3);
        EXPECT_LE(ticks, 21) << "a fifth of a second";
        EXPECT_LT((key->GetPos() - c.Post).Length(), 5.0f);
        EXPECT_FALSE(key->GetAnimation(0)->Visible);
        EXPECT_FALSE(static_cast<Physics::SBody*>(key->GetBody())->IsEnabled());
        EXPECT_EQ(Played("key_finish_door").size(), 1u);

        // A restart puts the key back where it lay and closes the door.
        key->Reset();
        door->Reset();
        EXPECT_EQ(key->GetState(), 0);
        EXPECT_EQ(key->GetPos(), Vector2(0, 900));
        EXPECT_TRUE(key->GetAnimation(0)->Visible);
        EXPECT_TRUE(door->IsClosed());
        EXPECT_EQ(door->GetAnimationCount(), CDoor::kParts);

        Unload(door, {key});
    }
}

TEST_F(DoorTest, APressPushesBackWithTheSquareOfThePenetrationAndTheArcsWrapTheDrone)
{
    CDoor* door = LoadDoor();
    const float r = DroneRadius();
    ASSERT_GT(r, 10.0f);
    // One tick of a drone resting at depth pen into the barrier, at stiffness k: the push is k pen^2 / 100000
    // times the line between the tangent points (the middle stretch arc), turned to the drone's side.
    auto push = [&](float pen, float k) {
        gDoorTweaks.K = k;
        PlaceDrone({0, r + 30});
        Touch(door, mDrone); // takes the side of the drone: +y
        PlaceDrone({0, r - pen});
        Touch(door, mDrone);
        EXPECT_TRUE(door->IsPressed());
        door->Update();
        const Vector2 v = DroneVelocity();
        const float spread = (door->GetStretchArc(1).mB - door->GetStretchArc(1).mA).Length();
        EXPECT_NEAR(v.x, 0.0f, 1e-3f) << "straight back between equal posts";
        EXPECT_NEAR(v.y, k * pen * pen / 100000 * spread, 1e-4f * v.y) << pen;
        // Release: back on its side, moving away, clear of the barrier.
        PlaceDrone({0, r + 20}, {0, 10});
        door->Update();
        EXPECT_FALSE(door->IsPressed());
        return v.y;
    };
    const float shallow = push(4, 2.5f);
    EXPECT_GT(shallow, 0.0f);
    EXPECT_GT(push(8, 2.5f), 4 * shallow) << "deeper, stiffer and the tangents spread wider";
    EXPECT_NEAR(push(8, 5.0f) / push(8, 2.5f), 2.0f, 1e-3f);
    gDoorTweaks = SDoorTweaks();

    // The three stretch arcs run post, tangent, tangent, post, widened with the depth (at most 5 times).
    PlaceDrone({0, r + 30});
    Touch(door, mDrone);
    PlaceDrone({0, -150});
    Touch(door, mDrone);
    ASSERT_TRUE(door->IsPressed());
    door->Update();
    const float pen = 150 + r;
    EXPECT_FLOAT_EQ(door->GetStretchArc(0).mWidthFactor, std::min(5.0f, pen * pen / 10000 + 1));
    EXPECT_EQ(door->GetStretchArc(0).mB, door->GetStretchArc(1).mA);
    EXPECT_EQ(door->GetStretchArc(1).mB, door->GetStretchArc(2).mA);
    EXPECT_NEAR((door->GetStretchArc(1).mA - Vector2(0, -150)).Length(), r, 0.01f) << "on the drone's rim";
    EXPECT_NEAR((door->GetStretchArc(1).mB - Vector2(0, -150)).Length(), r, 0.01f);
    EXPECT_EQ(Played("in_closed_door").size(), 5u);
    for (const Sound::SPlayRecord& play : Played("in_closed_door"))
        EXPECT_TRUE(play.Looping);
}

TEST_F(DoorTest, ReleaseHintsAtMostOncePerFiveHundredTicksAndNeverAfterAKeyOpenedADoor)
{
    CDoor* door = LoadDoor();
    const float r = DroneRadius();
    auto pressAndRelease = [&]() {
        PlaceDrone({0, r + 30});
        Touch(door, mDrone);
        PlaceDrone({0, r - 5});
        Touch(door, mDrone);
        door->Update();
        PlaceDrone({0, r + 20}, {0, 10});
        door->Update();
    };
    pressAndRelease();
    ASSERT_EQ(mHud.mQuestionMarks.size(), 1u);
    EXPECT_EQ(mHud.mQuestionMarks[0].Id, "FirstTimeDoor");
    EXPECT_EQ(mHud.mQuestionMarks[0].At, Vector2(0, 0));
    EXPECT_EQ(Played("disconnect_door").size(), 1u);
    for (int i = 0; i < 400; ++i)
        door->Update();
    pressAndRelease();
    EXPECT_EQ(mHud.mQuestionMarks.size(), 1u) << "within 500 ticks";
    for (int i = 0; i < 100; ++i)
        door->Update();
    pressAndRelease();
    EXPECT_EQ(mHud.mQuestionMarks.size(), 2u);
    EXPECT_EQ(Played("disconnect_door").size(), 3u);

    for (int i = 0; i < 600; ++i)
        door->Update();
    PlayerProfile::gUsers[0].OpenedDoor = true;
    pressAndRelease();
    EXPECT_EQ(mHud.mQuestionMarks.size(), 2u);

    // Without an active user the check reports and the hint is skipped; the door goes on.
    PlayerProfile::LastActive = -1;
    TakeReports();
    pressAndRelease();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"vp && vp->IsValid"});
    EXPECT_EQ(mHud.mQuestionMarks.size(), 2u);
    EXPECT_FALSE(door->IsPressed());
}

TEST_F(DoorTest, ADroneCentreNearAPostGetsNoPushAndNoNan)
{
    const float r = DroneRadius();
    struct SCase {
        Vector2 A, B, Drone;
    };
    const SCase cases[] = {
        {{-200, 0}, {200, 0}, {-200 + r * 0.5f, 1}}, // within r of post A
        {{-200, 0}, {200, 0}, {-200, 0}},            // on post A
        {{0, 0}, {0, 0}, {0, 0}},                    // both posts at one point: never pressed
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Drone.x);
        CDoor* door = LoadDoor(c.A, c.B);
        PlaceDrone(c.Drone, {0, -50});
        Touch(door, mDrone);
        for (int i = 0; i < 3; ++i)
            door->Update();
        const Vector2 v = DroneVelocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        if (c.A == c.B) {
            EXPECT_FALSE(door->IsPressed());
        }
        Unload(door, {});
    }
}

TEST_F(DoorTest, PostsBounceTheDroneHarderWhilePressedAndAnOpenBarrierStopsNothing)
{
    CDoor* door = LoadDoor();
    const float r = DroneRadius();
    // Coming at post A from the left, in reach.
    PlaceDrone({-200 - r - 20, 0}, {100, 0});
    Touch(door, mDrone);
    ASSERT_FALSE(door->IsPressed());
    EXPECT_NEAR(DroneVelocity().x, -10.0f, 1e-3f) << "a tenth of the reflected speed";
    EXPECT_EQ(Played("bounce0").size() + Played("bounce1").size(), 1u);

    // Opening puts the lit arc out and throws its sparks.
    door->Update();
    ASSERT_EQ(door->GetMainArc().mState, CElectricArc::ES_On);
    door->SetClosed(false);
    door->Update();
    EXPECT_EQ(door->GetMainArc().mState, CElectricArc::ES_Off);
    int sparks = 0;
    Scene::ForEachEntity(&sparks, [](void* n, Scene::CEntity* e) {
        *static_cast<int*>(n) += dynamic_cast<CLightParts*>(e) != nullptr;
        return true;
    });
    EXPECT_EQ(sparks, 1);
    EXPECT_EQ(door->GetLineMask(), 0u);
    EXPECT_EQ(door->GetAnimationCount(), CDoor::kParts - 2) << "no lightning while open";
    EXPECT_EQ(door->GetAnimation(0)->Definition, &Animation::AniDefs["door/door_top_open_col"]);
    PlaceDrone({-200 - r - 20, 0}, {100, 0});
    Touch(door, mDrone);
    EXPECT_NEAR(DroneVelocity().x, -10.0f, 1e-3f);
    // The open barrier lets the drone through without a press.
    PlaceDrone({0, 5}, {0, -100});
    Touch(door, mDrone);
    EXPECT_FALSE(door->IsPressed());

    // Its top pulses with the phase the buttons read; the arc goes out and throws sparks.
    for (int i = 0; i < 200; ++i)
        door->Update();
    EXPECT_GT(door->GetPhase(), 0.0f);
    EXPECT_LE(door->GetLift(), 0.0f) << "the tops sank back";
    door->SetClosed(true);
    EXPECT_EQ(door->GetLineMask(), 0xFFFFFFFFu);
    door->Update();
    EXPECT_EQ(door->GetPhase(), 0.0f);
    EXPECT_EQ(door->GetMainArc().mState, CElectricArc::ES_On);
}

TEST_F(DoorTest, ColourTextsGiveTheirColourOrWhite)
{
    struct SCase {
        std::string Text;
        unsigned Colour;
        bool Ok;
    };
    const SCase cases[] = {
        {"", 0xFFFFFF, true},
        {"RGBCOL 255 128 0", 0xFF8000, true},
        {"RGB 1 2 3", 0xFFFFFF, false}, // the numbers start at the eighth character
        {"colour:1 2 3", 0x010203, true},
        {"abc", 0xFFFFFF, false},
        {"RGBCOL ", 0xFFFFFF, false},
        {"RGBCOL x y z", 0xFFFFFF, false},
        {"RGBCOL 1 2", 0xFFFFFF, false},
        {"RGBCOL 1 2 256", 0xFFFFFF, false},
        {"RGBCOL -1 2 3", 0xFFFFFF, false},
        {"RGBCOL 99999999999999999999 0 0", 0xFFFFFF, false},
        {"RGBCOL 10 20 30" + std::string(300, ' '), 0xFFFFFF, false},
        {std::string(300, '7'), 0xFFFFFF, false},
    };
    for (const SCase& c : cases) {
        bool ok = !c.Ok;
        EXPECT_EQ(CDoor::ParseColour(c.Text, &ok), c.Colour) << c.Text;
        EXPECT_EQ(ok, c.Ok) << c.Text;
    }
    // Read from the level with a warning; the top shows the colour at full alpha while closed.
    CDoor* door = LoadDoor({-200, 0}, {200, 0}, 1, "abc");
    EXPECT_NE(mLoadLog.find("\"Color\""), std::string::npos) << mLoadLog;
    EXPECT_EQ(door->GetColor(), 0xFFFFFFu);
    CDoor* red = LoadDoor({-200, 500}, {200, 500}, 1, "RGBCOL 255 0 0");
    EXPECT_EQ(red->GetAnimation(0)->Color, 0xFFFF0000u);
}

TEST_F(DoorTest, ASuspendedKeyIsOutOfPlay)
{
    CDoorKey* key = LoadKey(3);
    EXPECT_EQ(key->GetTypeFlags(), static_cast<unsigned>(ETF_Entity));
    EXPECT_EQ(key->GetColor(), 2);
    EXPECT_EQ(key->GetAnimation(0)->Definition, &Animation::AniDefs["pass_green"]);
    key->SetSuspended(true);
    EXPECT_EQ(key->GetTypeFlags(), static_cast<unsigned>(ETF_Inactive));
    Touch(key, mDrone);
    EXPECT_EQ(key->GetState(), 0);
    EXPECT_EQ(mDrone->GetTail()->GetCount(), 0);
    key->SetSuspended(false);
    Touch(key, mDrone);
    EXPECT_EQ(key->GetState(), 1);

    // Each object hashes its own state: a key taken, a door opened.
    SStateHash before;
    key->AddStateHash(before);
    key->SetState(3);
    SStateHash after;
    key->AddStateHash(after);
    EXPECT_NE(before.mValue, after.mValue);
    CDoor* door = LoadDoor();
    SStateHash closed;
    door->AddStateHash(closed);
    door->SetClosed(false);
    SStateHash open;
    door->AddStateHash(open);
    EXPECT_NE(closed.mValue, open.mValue);

    // A key "Color" outside 1 to 4 is read as the default, with a warning.
    testing::internal::CaptureStdout();
    CDoorKey* odd = LoadKey(9);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"Color\" 9"), std::string::npos);
    EXPECT_EQ(odd->GetColor(), 0);
}

} // namespace
