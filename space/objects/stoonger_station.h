// The rocket station: a fixed launcher that fires homing rockets at a drone in front of it, recoils and
// twitches when hit, smokes as it weakens and breaks up into debris and sparking wires.
//
// The station launches its rocket (stoonger.h) from its own update through FirePending, never inside the physics
// step, where no body may be made. Its tweaks and the rocket's are records (gStoongerStationTweaks, gStoongerTweaks)
// that tests reset by assignment.
#pragma once

#include <memory>

#include "space/foundation/math_helpers.h"
#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace Particle2 {
class ISpaceFrame;
}

// The data the rocket station asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace StationNames {
inline constexpr const char* kHead = "stoonger_station";
inline constexpr const char* kShell = "rocket_shell";
inline constexpr const char* kWires = "r-wires";
inline constexpr const char* kDebris = "stoonger_station_debris";
inline constexpr const char* kBounceSound = "stoonger_station_bounce";
inline constexpr const char* kDestroySound = "stoonger_station_destroy";
inline constexpr const char* kSmokeSystem = "stoonger_station_smoke";
} // namespace StationNames

// The stations' tweakable values: the first five in group "Stoonger", the rest in "StoongerStation". Times in
// seconds, distances in world units, angles in degrees.
struct SStoongerStationTweaks {
    float Distance = 400.0f; // firing range
    float Timing = 1.0f;     // least time between shots
    float Angle = 45.0f;     // half-angle of the firing cone
    float Offset = 20.0f;    // depth of the head's recoil
    float OffsetTime = 0.5f; // duration of the recoil
    float TwitchTime = 0.7f;
    float TwitchEndFrequency = 15.0f;
    float TwitchAlphaDecrement = 3.7f;
    float TwitchAmplitude = 20.0f;
    float BodyTwitchAmplitudeK = 1.0f;
    float BodyTwitchDelay = 0.0f;
    float HeadHitTime = 0.3f; // least time between shots caused by hits on the head
};
extern SStoongerStationTweaks gStoongerStationTweaks;

// Binds gStoongerStationTweaks to its keys.
void RegisterStoongerStationTweaks();

class CStoongerStation : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public IStoongerStation {
public:
    static constexpr int kMaxHealth = 5;
    static constexpr int kDestroyScore = 10000;
    static constexpr float kRadius = 37.0f;
    // Half the side of the square outline the drone bounces off (world units).
    static constexpr float kOutlineHalfSide = 32.0f;
    static constexpr int kDebrisPieces = 10;
    static constexpr float kDebrisSpeed = 300.0f;
    static constexpr int kWireTicks = 100;
    // A station's own rocket is harmless to it while younger than this (seconds).
    static constexpr float kOwnRocketSafeTime = 2.0f;

    static CStoongerStation* Create();
    CStoongerStation();
    ~CStoongerStation() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Station | ETF_Entity; }
    void Reset() override;
    int GetAnimationCount() const override { return 3; }
    Animation::SInstance* GetAnimation(int index) override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    void OnRocketGone() override;

    const Vector2& GetDirection() const { return mDirection; }
    int GetHealth() const { return mHealth; }
    int GetShooted() const { return mShooted; }
    int GetWireTicks() const { return mWireTicks; }
    bool IsFirePending() const { return mFirePending; }
    const Vector2& GetOffset(int index) const { return mOffsets[index]; }
    Particle2::ISpaceFrame* GetSmoke() const { return mSmoke; }

private:
    void Fire();
    void Hit(const Physics::SContact& contact, int damage);
    void Destroy(const Physics::SContact& contact);
    int HeadFrame() const;

    std::unique_ptr<Animation::SInstance> mAnims[3]; // head, shell, explosion
    std::unique_ptr<Physics::SLineImpl> mOutline;
    Particle2::ISpaceFrame* mSmoke = nullptr;
    Vector2 mDirection{1.0f, 0.0f};
    int mShooted = 0;
    float mTimeSinceShot = 0.0f;
    float mRecoilTime = 0.0f;
    Vector2 mTwitchVector;
    float mHeadTwitchTime = 0.0f;
    float mBodyTwitchTime = 0.0f;
    float mHeadHitTime = 0.0f;
    bool mFirePending = false;
    Vector2 mOffsets[3];
    int mHealth = kMaxHealth;
    int mLastWireFrame = 0;
    int mWireTicks = 0;
};
