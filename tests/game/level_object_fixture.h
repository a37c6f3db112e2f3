// Shared pieces of the level-object tests: a drone double behind IPlayer, recorded sounds and script events,
// and a fixture with the objects' animations, an empty scene, a fresh second particle system and camera.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "space/flow/level_hooks.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/objects/star.h"
#include "space/world/camera.h"
#include "space/world/obj_tree.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/sound.h"
#include "support/game/run_state_resets.h"
#include "support/global_resets.h"
#include "world/animation_fixture.h"
#include "world/fake_sound_manager.h"

namespace LevelObjectTest {

// The drone as the level objects see it: a scene entity with a body that records what it is told, and deals
// the damage of a drone in normal mode.
class CPlayerDouble : public Scene::CEntity, public IPlayer, public IDamageDealer {
public:
    struct SEnvelopeCall {
        int Channel = 0;
        const void* Source = nullptr;
        SEnvelope Envelope;
    };

    CPlayerDouble() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    Physics::IBody* GetBody() override { return mBody.get(); }

    Scene::CEntity* GetLinkedStickPoint() override { return nullptr; }
    Scene::CEntity* GetTargetStickPoint() override { return nullptr; }
    Vector2 GetVelocity() override { return mBody ? mBody->GetVelocity() : Vector2(); }
    SPlayerStats* GetScore() override { return &mStats; }
    CTail* GetTail() override { return nullptr; }
    void SetMovementMode(int, Vector2) override {}
    int GetPowerMode() override { return mPowerMode; }
    SRageInfo GetRage() override { return {}; }
    int OnCreeperKilled(bool) override { return 0; }
    int OnMineKilled(bool) override { return 0; }
    void OnStarCollected() override { ++mStarsCollected; }
    void OnBerserkBonus() override {}
    void OnMagnetBonus() override {}
    void OnInvisibilityBonus() override {}
    void AddScore(int) override {}
    void Damage(int) override {}
    int GetHealth() override { return 100; }
    int AddHealth(int amount) override { return 100 + amount; }
    void OnCollision(Vector2, Vector2, bool) override {}
    bool IsInvisible() override { return false; }
    void AddSpeedEnvelope(int channel, const void* source, SEnvelope envelope) override
    {
        mEnvelopes.push_back({channel, source, envelope});
    }
    void SetControl(Vector2, bool) override {}
    bool AcceptPickup(int, Scene::CEntity*) override { return true; }
    void UpdateHealthWarning() override {}
    int GetDamage(Scene::CEntity*) override { return mDamage; }

    std::unique_ptr<Physics::SBody> mBody;
    int mDamage = 100;
    SPlayerStats mStats;
    int mPowerMode = 0;
    int mStarsCollected = 0;
    std::vector<SEnvelopeCall> mEnvelopes;
};

// A level element that only places its object: the "Transform" with the translation (x, y).
inline std::string Placed(Vector2 pos)
{
    return "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, " + std::to_string(pos.x) + ", " + std::to_string(pos.y) +
           ", 0 } }";
}

// Script events the objects sent, in order.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Frames of the second particle system that run the named system.
inline std::vector<Particle2::SFrame*> FramesWith(const std::string& system)
{
    std::vector<Particle2::SFrame*> out;
    for (Particle2::SFrame* frame : Particle2::gFrames)
        for (const auto& emitter : frame->Emitters)
            if (emitter.first->Name == system)
                out.push_back(frame);
    return out;
}

// The animations the drone names.
inline void AddDroneAnimations()
{
    AnimationTest::AddLoadedDef("dron", 12);
    AnimationTest::AddLoadedDef("player_debris", 4);
    AnimationTest::AddLoadedDef("drone_sl", 4);
    AnimationTest::AddLoadedDef("drone_slr", 4);
}

class LevelObjectFixture : public AnimationTest::AnimationFixture {
protected:
    void SetUp() override
    {
        AnimationFixture::SetUp();
        Scene::Init(BBox(-3200, -2400, 3200, 2400));
        Physics::gCollisionBounds = BBox(-3000, -2000, 3000, 2000);
        AnimationTest::AddLoadedDef("no_data", 1);
        AnimationTest::AddLoadedDef("sp_inactive", 12);
        AnimationTest::AddLoadedDef("sp_active", 12);
        AnimationTest::AddLoadedDef("sp_possible", 12);
        AnimationTest::AddLoadedDef("star", 8);
        AnimationTest::AddLoadedDef("star_glow", 6);
        AnimationTest::AddLoadedDef("dron_starter", 32);
        AnimationTest::AddLoadedDef("decor_test", 4);
        Particle2::ClearAll();
        Sound::ResetForTesting();
        Sound::SetPlayHook([this](const Sound::SPlayRecord& record) { mSounds.push_back(record); });
        Events().clear();
        mPreviousHook = std::exchange(Game::gLevelHooks.ScriptEvent, [](const char* event, const int*) {
            Events().push_back(event);
            return 0;
        });
        Stars::ResetRunStateForTesting();
        gCamera = SCamera();
        GameRandom::Seed(11);

        mPlayer = new CPlayerDouble();
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), mPlayer);
        mPlayer->mBody = Physics::CreateBody(mPlayer, 16.0f);
        gPlayer = mPlayer;
        gPlayerEntity = mPlayer;
    }
    void TearDown() override
    {
        gPlayer = nullptr;
        gPlayerEntity = nullptr;
        Scene::Clear();
        Scene::gDynamics.Clear();
        Particle2::ClearAll();
        Particle::DeleteReleasedFrames();
        // Lines the objects added name them as owners; the segment tree points into them, so it goes too
        // (a later case that steps the physics without building lines must not walk freed lines).
        Physics::ClearLines();
        Physics::LineRemap.clear();
        Physics::gSegmentRoot.reset();
        Game::gLevelHooks.ScriptEvent = mPreviousHook;
        Sound::SetPlayHook({});
        Sound::ResetForTesting();
        AnimationFixture::TearDown();
    }

    // Puts a drone double of another class in the fixture's place: at the origin with a body of 16 units that
    // collides with other bodies, and as the game's drone.
    template <class T>
    T* ReplaceDrone()
    {
        delete mPlayer;
        T* drone = new T();
        mPlayer = drone;
        Scene::AddEntity(BBox(-16, -16, 16, 16), Vector2(0, 0), drone);
        drone->mBody = Physics::CreateBody(drone, 16.0f);
        drone->mBody->SetBodyCollision(true);
        gPlayer = drone;
        gPlayerEntity = drone;
        return drone;
    }

    // Loads an object of the class (or the one given) through its Load with a cursor on the element text,
    // as the factory does, and resets it unless told not to.
    template <class T>
    T* LoadObject(const std::string& element, T* object = nullptr, bool reset = true)
    {
        FoundationTest::RunLua("Element = " + element);
        LuaConfig config;
        config.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{config, waiters};
        if (!object)
            object = T::Create();
        object->Load(context);
        config.Close();
        if (reset)
            object->Reset();
        return object;
    }

    // Runs `LevelData = { text }` and the factory over it; returns what it logged.
    static std::string CreateFrom(const std::string& levelText,
                                  void (*create)(LuaConfig&) = [](LuaConfig& config) {
                                      EXPECT_TRUE(LevelLoader::CreateEntities(config));
                                  })
    {
        FoundationTest::RunLua("LevelData = {" + levelText + "}");
        LuaConfig config;
        EXPECT_TRUE(config.Open("LevelData"));
        testing::internal::CaptureStdout();
        create(config);
        const std::string log = testing::internal::GetCapturedStdout();
        config.Close();
        EXPECT_EQ(FoundationTest::StackHeight(), 0);
        return log;
    }

    // Game ticks of the per-tick set.
    static void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            Scene::gDynamics.Update();
    }
    // A game tick as the board runs it: physics, then the per-tick objects, then the deferred deletions.
    static void GameTick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            Physics::Step();
            Tick();
            Scene::FlushDeletes();
        }
    }
    // What the pair search tells the object when the other entity overlaps it: the normal points from the
    // other to the object.
    static void Touch(Scene::CEntity* object, Scene::CEntity* other)
    {
        Physics::SContacts contacts;
        contacts.Count = 1;
        Vector2 n = object->GetPos() - other->GetPos();
        n.Normalize();
        contacts.Contacts[0].Other = other;
        contacts.Contacts[0].Normal = n;
        contacts.Contacts[0].Point = (object->GetPos() + other->GetPos()) * 0.5f;
        dynamic_cast<Physics::IBodyListener*>(object)->OnContact(contacts);
    }

    // Plays of the named sound so far.
    std::vector<Sound::SPlayRecord> Played(const std::string& name) const
    {
        std::vector<Sound::SPlayRecord> out;
        for (const Sound::SPlayRecord& record : mSounds)
            if (record.Name == name)
                out.push_back(record);
        return out;
    }

    CPlayerDouble* mPlayer = nullptr;
    std::vector<Sound::SPlayRecord> mSounds;
    int (*mPreviousHook)(const char*, const int*) = nullptr;
};

} // namespace LevelObjectTest
