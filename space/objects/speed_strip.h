// The speed strip: a row of five arrows that, entered from the front, snaps the drone onto its axis and fires
// it along the strip with two speed envelopes, then recharges for 100 ticks; flare sparks stream along it.
// The arrows' places are seen only where they are drawn (the world hash has their tints, not their places), so
// an update only notes the recharge ticks they follow, and the places are worked out from those when the arrows
// are asked for (GetAnimation, which the drawing calls): off screen nothing is computed, and a strip that comes
// into view stands exactly where updating every tick would have put it.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/objects/push_field_draw.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// The data the speed strip (its arrows' look and its sound share the name) asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace SpeedupNames {
inline constexpr const char* kArrow = "speedup";
} // namespace SpeedupNames

// Tweaks of group "Speedup": the amount (units per second) and release time (s) of the strip's lasting speed
// envelope; "SpeedupSize" is kept for the tweak files and read by nothing; "DebugSpeedup" draws each strip's
// axis as a debug line.
struct SSpeedupTweaks {
    float Speed = 900.0f;
    float Time = 2.0f;
    float Size = 50.0f;
    bool Debug = false;
};
extern SSpeedupTweaks gSpeedupTweaks;
// Binds gSpeedupTweaks to its keys.
void RegisterSpeedupTweaks();

class CSpeedup : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public IPushSpawn {
public:
    static constexpr int kArrows = 5;
    // Ticks from a boost until the strip is ready again.
    static constexpr int kRechargeTicks = 100;
    // The part of the axis that boosts, from the strip's position (world units), and how far to its side.
    static constexpr float kReachBehind = 30.0f;
    static constexpr float kLength = 120.0f;
    static constexpr float kSideReach = 30.0f;
    // The speed the drone leaves the strip with (units per second).
    static constexpr float kLaunchSpeed = 2000.0f;

    static CSpeedup* Create();
    CSpeedup();
    ~CSpeedup() override;

    void Load(LevelLoader::SLoadContext& context) override;
    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    void Reset() override;
    // The arrows, the spark hook and, while the debug line is on, the debug hook.
    int GetAnimationCount() const override { return gSpeedupTweaks.Debug ? kArrows + 2 : kArrows + 1; }
    Animation::SInstance* GetAnimation(int index) override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;
    Vector2 GetSpawnPoint() override;

    const Vector2& GetDirection() const { return mDirection; }
    int GetTicksSinceBoost() const { return mTicksSinceBoost; }
    int GetPhase() const { return mPhase; }
    const SSparkSystem& GetSparks() const { return mSparks; }

    // Where arrow i stands along the strip at recharge time t (1 just after a boost, 0 when ready).
    Vector2 ArrowOffset(int i, float t) const;

private:
    static void OnDrawSparks(void* self, const Animation::SDrawContext& context);
    static void OnDrawDebug(void* self, const Animation::SDrawContext& context);
    // Moves the arrows to where the last two updates put them, unless they stand there already.
    void PlaceArrows();

    std::unique_ptr<Animation::SInstance> mArrows[kArrows];
    std::unique_ptr<Animation::SInstance> mDebugHook;
    std::unique_ptr<Animation::SInstance> mSparkHook;
    Vector2 mDirection{1.0f, 0.0f};
    SSparkSystem mSparks;
    // 0..50: the running light's place while the strip is ready.
    int mPhase = 0;
    int mTicksSinceBoost = kRechargeTicks;
    // mTicksSinceBoost at the update before the last one and at the last one, which the arrows' previous and
    // current places follow (ready, as Load places them, before any update); whether they stand there.
    int mArrowTicks[2] = {kRechargeTicks, kRechargeTicks};
    bool mArrowsPlaced = true;
    // The tint each arrow was given last (-1, no tint, as made), so that an update touches an arrow only when its
    // tint changes: a ready strip's running light moves every tenth tick.
    int mArrowColors[kArrows] = {-1, -1, -1, -1, -1};
};
