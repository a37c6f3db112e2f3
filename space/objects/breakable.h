// The rock: an obstacle that cracks a little with every fast hit, breaks at once under a powered hit, throws
// back whatever hits it and springs back to its place.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// Tweak: the speed factor of whatever hits a rock.
struct SBreakableTweaks {
    float PlayerSpeedReduction = 0.1f;
};
extern SBreakableTweaks gBreakableTweaks;
// Binds gBreakableTweaks to its keys.
void RegisterBreakableTweaks();

// The data the breakable rock asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace BreakableNames {
inline constexpr const char* kLook = "rock_destruction";
inline constexpr const char* kDebris = "debris";
inline constexpr const char* kBurstSystem1 = "breakable_collision1";
inline constexpr const char* kBurstSystem2 = "breakable_collision2";
} // namespace BreakableNames

class CBreakable : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    // A hit counts only above this speed (world units per second).
    static constexpr float kHitSpeed = 20.0f;
    // A dealer doing more damage than this breaks the rock at once.
    static constexpr int kStrongDamage = 200;
    static constexpr int kBreakScore = 500;

    static CBreakable* Create();
    CBreakable();
    ~CBreakable() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    int GetHits() const { return mHits; }
    bool IsBroken() const { return mHits >= mAnim->GetNumFrames(); }
    const Vector2& GetHome() const { return mHome; }

private:
    void Break(const Physics::SContact& contact);

    int mHits = 0;
    Vector2 mHome;
};
