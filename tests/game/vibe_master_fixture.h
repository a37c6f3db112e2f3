// The boss's tests: a drone double that records what the boss does to it, the boss's animations, and helpers
// that place the boss, light stars and tick the game.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "level_object_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/vibe_master.h"
#include "space/world/world_clock.h"

namespace VibeMasterTestSupport {

using namespace LevelObjectTest;
using VibeMaster::CVibeMaster;
using VibeMaster::CVibeMasterDetail;

// Frames of the closed sphere and of the depth look (steps 0, 1/4, 1/2, 3/4, 1).
constexpr int kSphereFrames = 32;
constexpr int kDepthFrames = 5;

// The drone as the boss sees it, also recording damage, hard collisions and kills.
class CBossDrone : public CPlayerDouble {
public:
    void Damage(int amount) override { mDamage.push_back(amount); }
    void OnCollision(Vector2 point, Vector2 normal, bool hard) override { mCollisions.push_back({point, normal, hard}); }
    int OnCreeperKilled(bool scored) override
    {
        mKills.push_back(scored);
        return 0;
    }

    struct SCollision {
        Vector2 Point;
        Vector2 Normal;
        bool Hard = false;
    };
    std::vector<int> mDamage;
    std::vector<SCollision> mCollisions;
    std::vector<bool> mKills;
};

// Ticks of 0.01 s, summed in single precision as the game sums them, until the sum exceeds the limit.
inline int TicksUntilAbove(float limit)
{
    float t = 0.0f;
    int ticks = 0;
    while (t <= limit) {
        t += 0.01f;
        ++ticks;
    }
    return ticks;
}

class VibeMasterTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        Animation::SAniDef& sphere = AnimationTest::AddLoadedDef("vm_360", kSphereFrames);
        sphere.Size = {128, 128};
        for (const char* name : {"vm_brain", "vm_parts/vm_upper_hemisphere", "vm_parts/vm_lower_hemisphere",
                                 "vibemaster_debris", "magnet_standby", "magnet_active"})
            AnimationTest::AddLoadedDef(name, 4);
        AnimationTest::AddLoadedDef("vibemaster", kDepthFrames);
        // Eight frames at 20 per second: 40 ticks.
        AnimationTest::AddLoadedDef("stoonger_destroy", 8, 20, Animation::Once);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        // The boss's drone lives outside the scene, so tests clear the level around it; it stands far away
        // unless a test brings it near.
        delete mPlayer;
        mDroneOwner = std::make_unique<CBossDrone>();
        mDrone = mDroneOwner.get();
        mDrone->mBody = Physics::CreateBody(mDrone, 16.0f);
        PlaceDrone(kAway);
        mPlayer = mDrone;
        gPlayer = mDrone;
        gPlayerEntity = mDrone;
        mScreen.Create(800, 600);
    }
    void TearDown() override
    {
        gVibeMasterTweaks = SVibeMasterTweaks();
        GameState = EGS_WaitingForInput;
        Game::gContext = Game::SContext();
        gTickCount = 0;
        LevelObjectFixture::TearDown();
        mDroneOwner.reset();
    }

    // Everything but the drone goes, as at a level unload.
    void ClearLevel()
    {
        Scene::Clear();
        Scene::gDynamics.Clear();
        Particle2::ClearAll();
        PlaceDrone(kAway);
        mDrone->mPowerMode = 0;
        mSounds.clear();
    }

    // A boss whose home is the origin, reset, then put at `at` standing still.
    CVibeMaster* AddBoss(Vector2 at = {0, 0}, Vector2 home = {0, 0})
    {
        CVibeMaster* boss = LoadObject<CVibeMaster>(Placed(home));
        Hold(boss, at);
        return boss;
    }
    static void Hold(CVibeMaster* boss, Vector2 at)
    {
        boss->ResetPos(at);
        boss->GetBody()->SetVelocity(Vector2());
    }
    // A star at the point, lit by the drone's touch unless told otherwise.
    CStar* AddStar(Vector2 at, bool lit = true)
    {
        CStar* star = LoadObject<CStar>(Placed(at));
        if (lit)
            Light(star);
        return star;
    }
    void Light(CStar* star)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        contacts.Contacts[0].Other = mDrone;
        star->OnContact(contacts);
    }
    void PlaceDrone(Vector2 at, Vector2 velocity = {})
    {
        mDrone->ResetPos(at);
        mDrone->mBody->SetVelocity(velocity);
    }
    // Ticks (physics first when asked, as the board runs them) until the condition holds; false after `limit`.
    static bool TickUntil(const std::function<bool()>& done, int limit, bool physics = false)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            if (physics)
                Physics::Step();
            Scene::gDynamics.Update();
        }
        return done();
    }
    // A boss in the middle of a charge on a lit star beside it, with the drone far away.
    CVibeMaster* ChargingBoss()
    {
        AddStar({100, 0});
        CVibeMaster* boss = AddBoss();
        EXPECT_TRUE(TickUntil([&] { return boss->GetState() == CVibeMaster::ES_Charging; }, 20));
        return boss;
    }
    // One frame drawn as the board draws, with the camera at the point.
    void Draw(Vector2 camera)
    {
        Animation::gLastDrawnTick = gTickCount;
        ++gTickCount;
        Kit::Graphics g(&mScreen);
        Animation::BuildVisibleLists(camera, 800, 600);
        Animation::DrawVisibleList(camera, g, 800, 600);
    }
    int Count(const std::function<bool(Scene::CEntity*)>& match) const
    {
        return static_cast<int>(std::count_if(Scene::Ents.begin(), Scene::Ents.end(), match));
    }

    static constexpr Vector2 kAway{2000, 1500};
    std::unique_ptr<CBossDrone> mDroneOwner;
    CBossDrone* mDrone = nullptr;
    Kit::MemoryImage mScreen;
};

} // namespace VibeMasterTestSupport
