// The player start: the launcher the drone leaves from. It turns towards the player's aim until the launch,
// throws the drone out with a speed envelope, recoils, emits launch particles and hides once off screen.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/scene.h"

namespace Particle2 {
class ISpaceFrame;
}

// Tweaks of group "PlayerStart".
struct SPlayerStartTweaks {
    float AngleAcceleration = 360.0f;   // turning rate, degrees per second
    float Particle2Dist = 32.0f;        // launch particles this far ahead of the start, world units
    float Velocity = 300.0f;            // launch speed and envelope amount, world units per second
    float VelocityTime = 2.0f;          // release of the launch envelope, seconds
    float ReturnTime = 0.5f;            // length of the recoil, seconds
    float ReturnAmp = 50.0f;            // depth of the recoil, world units
    float DisableStickPoinsTime = 1.0f; // seconds after the launch before the starter may go idle
};
extern SPlayerStartTweaks gPlayerStartTweaks;
// Binds gPlayerStartTweaks to its keys.
void RegisterPlayerStartTweaks();

// The data the player start asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace PlayerStartNames {
inline constexpr const char* kLook = "dron_starter";
inline constexpr const char* kStartSound = "Start";
inline constexpr const char* kDroneSystem = "start_drone";
} // namespace PlayerStartNames

class CPlayerStart : public Scene::CBodyAnimEntity, public IPlayerStart {
public:
    // Speed-envelope channel of the launch boost.
    static constexpr int kEnvelopeChannel = 70;

    static CPlayerStart* Create();
    CPlayerStart();
    ~CPlayerStart() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;

    void SetDirection(const Vector2& direction) override;
    Vector2 GetDirection() override;
    void Launch() override;
    void AddStateHash(SStateHash& hash) const override;

    float GetAngle() const { return mAngle; }
    float GetTargetAngle() const { return mTargetAngle; }
    bool IsLaunched() const { return mLaunched; }
    bool IsHidden() const { return mHidden; }
    const Particle2::ISpaceFrame* GetEmitter() const { return mEmitter; }

private:
    void ShowAngle();

    Vector2 mHalfSize;
    float mAngle = kHalfPi;       // radians in [0, 2π); 0 is +x
    float mTargetAngle = kHalfPi; // radians
    bool mLaunched = false;
    bool mHidden = false;
    bool mDone = false;
    float mTime = 0.0f; // seconds since the launch
    Particle2::ISpaceFrame* mEmitter = nullptr;
};
