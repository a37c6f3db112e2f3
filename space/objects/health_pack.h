// Health packs: when the drone touches one and is not at full health (counting packs already on their way),
// the pack flies to the drone and restores its health.
#pragma once

#include <memory>
#include <string>

#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

// Tweaks of group "Health": health given by the packs, and the seconds a pack takes to reach the drone
// (it arrives at half that time).
struct SHealthTweaks {
    int BigHealth = 30;
    int SmallHealth = 10;
    float AdhesionTime = 0.3f;
};
extern SHealthTweaks gHealthTweaks;
// Health of the packs on their way to the drone.
extern int gPendingHealth;

// Registers the health tweaks, 0 to 100 for the amounts, with their current values as defaults.
void RegisterHealthTweaks();

// Where a pack is at t seconds after it started, relative to its start: an ease-in to the target that is
// reached at half of gHealthTweaks.AdhesionTime.
Vector2 HealthAdhesionPull(const Vector2& target, const Vector2& start, float t);

// The data the health packs (each one's look and sound share its name) asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace HealthNames {
inline constexpr const char* kBig = "helthpack_big";
inline constexpr const char* kSmall = "helthpack_small";
} // namespace HealthNames

class CHealth : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    enum EState { eLying = 0, eFlying = 1, eDone = 2 };
    static constexpr float kRadius = 60.0f; // world units

    // "helthpack_big" with gHealthTweaks.BigHealth, or "helthpack_small" with gHealthTweaks.SmallHealth.
    static CHealth* Create(bool big);
    CHealth(std::string name, int amount);
    // Forgets the health on its way.
    ~CHealth() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    int GetState() const { return mState; }
    int GetAmount() const { return mAmount; }
    // The animation's name, which is also the sound's.
    const std::string& GetName() const { return mSoundName; }
    bool IsTaken() const { return mTaken; }

private:
    int mAmount;
    std::string mSoundName; // the animation's name
    Vector2 mStart;
    int mState = eLying;
    float mTime = 0.0f; // seconds since the pack started flying
    bool mTaken = false;
};
