// An entity made of ordered components that talk through numbered messages, and the message table the
// drone's components share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/world/envelope.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace Animation {
struct SDrawContext;
}

// Message ids; the numbers are fixed (18 and 29 are unused).
enum EPlayerMessage : int {
    PM_Reset = 0,
    PM_Init = 1,
    PM_CollectAnimations = 2,
    PM_BodyContact = 3,
    PM_Update = 4,
    PM_SetMovementMode = 5,
    PM_LinkChanged = 6,
    PM_TargetChanged = 7,
    PM_Collision = 8,
    PM_StarCollected = 9,
    PM_Damage = 10,
    PM_RageChanged = 11,
    PM_InvisibilityBonus = 12,
    PM_MagnetBonus = 13,
    PM_Death = 14,
    PM_ShieldLook = 15,
    PM_TrailLook = 16,
    PM_DrawDots = 17,
    PM_SpeedFactor = 19,
    PM_BerserkBonus = 20,
    PM_AddSpeedEnvelope = 21,
    PM_RemoveSpeedEnvelope = 22,
    PM_OnRamp = 23,
    PM_DroneLook = 24,
    PM_ReduceDamage = 25,
    PM_Control = 26,
    PM_LinkLook = 27,
    PM_AcceptPickup = 28,
    PM_DotLook = 30,
};

// The material of a collision with a body rather than a collision line.
constexpr int kBodyCollisionMaterial = 0xFFFFF;

// ---- payloads -------------------------------------------------------------------------------------------

struct SMovementModeMsg {
    int Mode = 0;
    Vector2 Point;
};

struct SPlayerCollision {
    Vector2 Point;
    Vector2 Normal;
    int Material = 0;
    bool Hard = false;
};

struct SDamageMsg {
    int Amount = 0;
    int Unused = 0;
    // Handed to Game::FinishGame when this damage destroys the drone.
    int EndValue = 1;
};

// The look of one animation instance, negotiated each tick. The drone uses name, frame and colour; the
// shield flash all fields.
struct SAnimationLook {
    bool Visible = false;
    int Color = -1; // 0xAARRGGBB, -1 untinted
    int Frame = 0;
    int FrameCount = 0;
    std::string Name;
};

struct STrailLook {
    uint32_t Color = 0xFFFFFFFFu;
    int Priority = -1;
    bool RageTrail = false;
};

struct SDrawDotsMsg {
    int Pass = 0; // -1 behind the drone, +1 in front
    const Animation::SDrawContext* Context = nullptr;
};

struct SSpeedEnvelopeMsg {
    int Channel = 0;
    const void* Source = nullptr;
    SEnvelope Envelope;
};

struct SRemoveSpeedEnvelopeMsg {
    int Channel = 0;
    const void* Source = nullptr;
};

struct SControlMsg {
    Vector2 Aim;
    bool ButtonHeld = false;
};

struct SAcceptPickupMsg {
    int Kind = 0;
    Scene::CEntity* Pickup = nullptr;
    bool Accept = true;
};

struct SDotLookMsg {
    uint32_t Color = 0;
    bool Set = false;
};

// The link's colours (0xAARRGGBB) at the drone's end and at the stick point's end, changed in place.
struct SLinkLookMsg {
    uint32_t PlayerColor = 0xFFFFFFFFu;
    uint32_t StickPointColor = 0xFFFFFFFFu;
};

// ---- mechanism ------------------------------------------------------------------------------------------

// One part of a compound object; it reaches the others only through messages on its owner.
template <class TOwner>
class CComponent {
public:
    explicit CComponent(TOwner* owner) : mOwner(owner) {}
    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent&) = delete;
    // Ids the component does not handle change nothing; the payload's type depends on the id.
    virtual void OnMessage(int id, void* payload) = 0;
    virtual ~CComponent() = default;
    // Adds the state the component keeps from tick to tick to the world-state hash.
    virtual void AddStateHash(SStateHash& hash) const { static_cast<void>(hash); }

    TOwner* GetOwner() const { return mOwner; }

protected:
    TOwner* const mOwner;
};

// The component list in message order.
template <class TOwner>
class CCompoundObjectMixIn {
public:
    const std::vector<CComponent<TOwner>*>& GetComponents() const { return mComponents; }
    // The first component of type T, or null.
    template <class T>
    T* FindComponent() const
    {
        for (CComponent<TOwner>* component : mComponents)
            if (auto* found = dynamic_cast<T*>(component))
                return found;
        return nullptr;
    }

protected:
    std::vector<CComponent<TOwner>*> mComponents;
};

// The animation instances a compound entity draws, rebuilt on every count.
struct SAniCollection {
    static constexpr int MAX_ANIS = 16;
    Animation::SInstance* Anis[MAX_ANIS] = {};
    int NumAnis = 0;
};

class CCompoundEntity : public Scene::CEntity,
                        public Physics::IBodyListener,
                        public CCompoundObjectMixIn<CCompoundEntity> {
public:
    CCompoundEntity();
    // Deletes the body, then the components in list order.
    ~CCompoundEntity() override;

    // PM_Update; true keeps the entity in the per-tick set.
    bool Update() override;
    void Load(LevelLoader::SLoadContext&) override {}
    unsigned GetTypeFlags() const override { return TypeFlags; }
    void Reset() override;
    Physics::IBody* GetBody() override { return Body.get(); }
    // Rebuilds the collection from scratch through PM_CollectAnimations.
    int GetAnimationCount() const override;
    // Null (after a failed check) for an index outside the last collection.
    Animation::SInstance* GetAnimation(int index) override;
    void OnAddedToScene() override {}
    // The components' state in list order.
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    // Calls every component in list order; the size is read again after each call.
    void Broadcast(int id, void* payload);
    // Appends the instance; returns its index, or -1 (after a failed check) when the collection is full.
    static int AddAnimation(SAniCollection& collection, Animation::SInstance* instance);

    // Takes ownership of the component and appends it to the list.
    template <class T>
    T* AddComponent(std::unique_ptr<T> component)
    {
        T* raw = component.release();
        mComponents.push_back(raw);
        return raw;
    }

    unsigned TypeFlags = 0;
    std::unique_ptr<Physics::IBody> Body;
    SAniCollection AniCollection;
};
