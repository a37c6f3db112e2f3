// The drone's magnet: a catch circle around the drone (small in standby, large for a while after a magnet
// bonus) that pulls bonuses, stars and puzzle pieces in, with its glow and background sound.
//
// The magnet catches pickups through a body of its own, CDummyBody: an entity without type flags that the magnet
// adds to the scene at the drone's first reset (inside Scene::ResetAll, whose walk goes by index for that reason)
// and that the scene deletes. Its box grows with the circle, as the physics pair search looks only inside an
// entity's box. Pickup tests (tests/game/pickup_fixture.h) use the real drone as gPlayer and game ticks in the
// board's order (physics, then the per-tick set); a resting drone's body sleeps and touches nothing, so such tests
// hand contacts to the objects themselves.
#pragma once

#include <memory>
#include <vector>

#include "space/objects/compound_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

class IMagnetAttractable;
namespace Animation {
struct SInstance;
}

// Tweaks of group "Magnet" (seconds, world units, semitones).
struct SMagnetTweaks {
    float ObjectAdhesionTime = 0.5f; // a caught object is pulled in over this time
    float OwnAdhesionTime = 0.5f;
    float TwitchTime = 1.0f;
    float FrequencyEnd = 10.0f;        // frequency factor of the hold wobble
    float TwitchAlphaDecrement = 5.0f; // decay of the hold wobble, per second
    float LifeTime = 10.0f;            // the active state lasts this long; 0 or less: for ever
    float DisappearTime = 2.0f;        // the glow fades over the last this many seconds
    float StandbyCollisionR = 50.0f;
    float ActiveCollisionR = 300.0f;
    int ObjectsCount = 50;  // objects held at once
    float PitchTime = 2.0f; // the closing sound ramp; also the longest hold of an object
    float PitchMaxSteps = 5.0f;
};
extern SMagnetTweaks gMagnetTweaks;
// When the hold wobble first crosses its centre: (4 x MagnetFrequencyEnd)^(-1/3) seconds, fixed from the
// default when the tweaks are registered.
extern float gMagnetAttractionEnd;

// Registers the magnet's tweaks with their current values as defaults and fixes gMagnetAttractionEnd.
void RegisterMagnetTweaks();

// The offset of the hold wobble at time t: offset x cos(2 pi frequency t^3) / exp(decay t).
Vector2 DampedWaveScale(const Vector2& offset, float frequency, float decay, float t);

// An entity that only carries a body and hands its contacts to a callback; the magnet's catch circle.
class CDummyBody : public Scene::CEntity, public Physics::IBodyListener {
public:
    using ContactCallback = void (*)(void* userData, const Physics::SContacts& contacts);

    CDummyBody();
    ~CDummyBody() override;

    bool Update() override { return false; }
    void OnContact(const Physics::SContacts& contacts) override;

    void SetCallback(void* userData, ContactCallback callback);
    // Replaces the body by one of the radius (body collision on) and makes the box cover it; null removes it.
    void SetRadius(float radius);
    void RemoveBody() { mBody.reset(); }
    Physics::SBody* GetOwnBody() const { return mBody.get(); }

private:
    std::unique_ptr<Physics::SBody> mBody;
    void* mUserData = nullptr;
    ContactCallback mCallback = nullptr;
};

struct SMagnetEntry {
    Scene::CEntity* Object = nullptr; // null: free
    IMagnetAttractable* Attractable = nullptr;
    Vector2 Start;                    // where the object was caught
    Vector2 Offset;
    int Phase = 0;                    // 0 pull, 1 hold
    float Time = 0.0f;                // seconds in the phase
    bool Notified = false;
};

// The objects the magnet holds.
struct SMagnetTable {
    explicit SMagnetTable(int capacity);
    // False when full; true without change for an object already held.
    bool Insert(Scene::CEntity* object, IMagnetAttractable* attractable);
    void Clear();
    int GetCapacity() const { return static_cast<int>(Entries.size()); }

    std::vector<SMagnetEntry> Entries;
    int Count = 0;
};

class CMagnet : public CComponent<CCompoundEntity> {
public:
    enum EState { eS_None = 0, eS_Active = 1, eS_Standby = 2 };

    explicit CMagnet(CCompoundEntity* owner);
    ~CMagnet() override;

    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    int GetState() const { return mState; }
    float GetActiveTime() const { return mActiveTime; }
    const SMagnetTable& GetTable() const { return mTable; }
    CDummyBody* GetDummy() const { return mDummy; }
    Animation::SInstance* GetGlow() const { return mGlow.get(); }
    int GetBackgroundVoice() const { return mBackgroundVoice; }

private:
    void Reset();
    void Tick();
    void ChangeState();
    void Attract(const Vector2& to);
    void AgeActiveState();
    void FadeBackground();
    static void OnDummyContact(void* self, const Physics::SContacts& contacts);

    std::unique_ptr<Animation::SInstance> mGlow;
    int mState = eS_None;
    int mRequestedState = eS_Standby;
    float mActiveTime = 0.0f; // seconds
    SMagnetTable mTable;
    int mBackgroundVoice = -1;
    Scene::CEntity* mAcceptedBonus = nullptr; // not owned
    CDummyBody* mDummy = nullptr;             // owned by the scene
};
