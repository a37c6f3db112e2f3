// The enemies' tests: a drone double that records what the enemies do to it (damage, knocks, kills told),
// a damage dealer double standing for a rocket, a HUD that records status texts, and touches and game ticks
// in the board's order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "level_object_fixture.h"
#include "pickup_fixture.h"
#include "space/flow/game_context.h"
#include "space/objects/creeper.h"
#include "space/objects/debris.h"
#include "space/world/obj_tree.h"

namespace HostileTest {

// The drone as the enemies see it.
class CHostileDrone : public LevelObjectTest::CPlayerDouble {
public:
    struct SCollision {
        Vector2 Point;
        Vector2 Normal;
        bool Hard = false;
    };
    // What the real drone reports once it is set up.
    unsigned GetTypeFlags() const override { return ETF_Player | ETF_Entity; }
    void Damage(int amount) override { mDamageTaken.push_back(amount); }
    int GetHealth() override { return mHealth; }
    bool IsInvisible() override { return mInvisible; }
    void OnCollision(Vector2 point, Vector2 normal, bool hard) override { mCollisions.push_back({point, normal, hard}); }
    // A kill by the player scores as the real drone's first kill of a combo does.
    int OnCreeperKilled(bool scored) override
    {
        mCreeperKills.push_back(scored);
        return scored ? 2000 : 0;
    }
    int OnMineKilled(bool scored) override
    {
        mMineKills.push_back(scored);
        return scored ? 1000 : 0;
    }

    std::vector<int> mDamageTaken;
    std::vector<SCollision> mCollisions;
    std::vector<bool> mCreeperKills;
    std::vector<bool> mMineKills;
    int mHealth = 100;
    bool mInvisible = false;
};

// Anything else that touches an enemy with a body: a rocket (deals 300), another enemy (200) or the drone's
// fragments (no damage dealer at all, when mDealer is false).
class CDealer : public Scene::CEntity, public IDamageDealer {
public:
    explicit CDealer(int damage) : Scene::CEntity(false), mDamageDone(damage) {}
    bool Update() override { return false; }
    Physics::IBody* GetBody() override { return mBody.get(); }
    int GetDamage(Scene::CEntity*) override { return mDamageDone; }
    void OnDamageDealt(Scene::CEntity* target) override { mDestroyed.push_back(target); }

    std::unique_ptr<Physics::SBody> mBody;
    int mDamageDone;
    std::vector<Scene::CEntity*> mDestroyed;
};

class HostileFixture : public LevelObjectTest::LevelObjectFixture {
protected:
    static constexpr int kCreeperFrames = 8;
    static constexpr int kMineFrames = 6;

    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        AnimationTest::AddLoadedDef("creeper", kCreeperFrames, 20, Animation::NoAni);
        AnimationTest::AddLoadedDef("creeper_debris", 4);
        AnimationTest::AddLoadedDef("mine_standby", kMineFrames, 20, Animation::NoAni);
        AnimationTest::AddLoadedDef("mine_debris", 4);
        AnimationTest::AddLoadedDef("stoonger_destroy", 10, 20, Animation::Once);
        // The fixture's drone, exchanged for one that records what the enemies do to it.
        mDrone = ReplaceDrone<CHostileDrone>();
        mHudShell.emplace(mHud);
        Game::gContext = Game::SContext();
        GameState = EGS_Playing;
        GameEndReason = EGER_Invalid;
        Physics::Lines.clear();
    }
    void TearDown() override
    {
        mHudShell.reset();
        GameState = EGS_WaitingForInput;
        GameEndReason = EGER_Invalid;
        Game::gContext = Game::SContext();
        Physics::gSegmentRoot.reset();
        LevelObjectFixture::TearDown();
    }

    // An enemy of the class at the place, loaded from its element text as the factory does, reset and in
    // the per-tick set; `extra` adds keys to the element.
    template <class T>
    T* Add(Vector2 pos, const std::string& extra = "")
    {
        const std::string element = "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, " + std::to_string(pos.x) + ", " +
                                    std::to_string(pos.y) + ", 0 }" + extra + " }";
        T* object = LoadObject<T>(element);
        Scene::AddDynamic(object);
        return object;
    }
    CDealer* AddDealer(int damage, Vector2 pos, float radius = 8.0f)
    {
        auto* dealer = new CDealer(damage);
        Scene::AddEntity(BBox(-radius, -radius, radius, radius), pos, dealer);
        dealer->mBody = Physics::CreateBody(dealer, radius);
        return dealer;
    }
    // What the pair search tells the object when the other entity touches it: the normal points from the
    // other to the object (either way along x when they stand on one spot).
    static void Touch(Scene::CEntity* object, Scene::CEntity* other)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        Vector2 n = object->GetPos() - other->GetPos();
        if (n.LengthSq() == 0.0f)
            n = Vector2(1, 0);
        n.Normalize();
        contacts.Contacts[0].Other = other;
        contacts.Contacts[0].Normal = n;
        contacts.Contacts[0].Point = (object->GetPos() + other->GetPos()) * 0.5f;
        dynamic_cast<Physics::IBodyListener*>(object)->OnContact(contacts);
    }
    // Game ticks as the board runs them: physics, the per-tick objects, the deferred deletions.
    static void GameTick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            Physics::Step();
            Tick();
            Scene::FlushDeletes();
        }
    }
    // One drawn frame of the scene around the camera, as the board draws it.
    void DrawFrame(Vector2 camera)
    {
        mScreen.Create(800, 600);
        Kit::Graphics graphics(&mScreen);
        Animation::BuildVisibleLists(camera, 800, 600);
        Animation::DrawVisibleList(camera, graphics, 800, 600);
    }
    static int DebrisCount(const char* animation)
    {
        int count = 0;
        for (Scene::CEntity* entity : Scene::Ents)
            if (auto* debris = dynamic_cast<CDebris*>(entity))
                count += debris->GetAnimation(0)->Definition == Animation::GetAniDef(animation);
        return count;
    }
    // Deletes every entity but the drone and empties the per-tick set and the particle frames, for the next
    // case of a table.
    void RemoveAllButDrone()
    {
        std::vector<Scene::CEntity*> others;
        for (Scene::CEntity* entity : Scene::Ents)
            if (entity != mDrone)
                others.push_back(entity);
        for (Scene::CEntity* entity : others)
            delete entity;
        Scene::gDynamics.Clear();
        Particle2::ClearAll();
        mDrone->ResetPos({0, 0});
        mDrone->mBody->SetVelocity({0, 0});
    }
    // The sound names played so far, in order, with their groups.
    std::vector<std::pair<std::string, int>> SoundsPlayed() const
    {
        std::vector<std::pair<std::string, int>> out;
        for (const Sound::SPlayRecord& record : mSounds)
            out.emplace_back(record.Name, record.Group);
        return out;
    }

    CHostileDrone* mDrone = nullptr;
    PickupTest::CHudTexts mHud;
    std::optional<Game::CShellScope> mHudShell;
    Kit::MemoryImage mScreen;
};

} // namespace HostileTest
