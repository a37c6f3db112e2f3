// The homing rocket a rocket station fires: its weaving flight, the lock on the drone with the blinking,
// beeping eye and the speed chase, and its explosion on the drone, on walls and on hard bodies.
//
// A rocket goes only when its "stoonger_destroy" blast has been drawn to its end (played even when culled): that
// finish callback tells the station and deletes the rocket, so the blast must stay a play-once animation with frames
// (the data check says so). Unit tests draw the blast past its end themselves (tests/game/rocket_fixture.h);
// whole-game runs draw every tick.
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

// The data a station's rockets asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace RocketNames {
inline constexpr const char* kBody = "stoonger";
inline constexpr const char* kEye = "stoonger_eye";
inline constexpr const char* kBlast = "stoonger_destroy";
inline constexpr const char* kLaunchSound = "stoonger_launching";
inline constexpr const char* kLockSound = "targetlock";
inline constexpr const char* kBeepSound = "stoonger_beep";
inline constexpr const char* kTrailSystem = "stoonger";
} // namespace RocketNames

// The rockets' tweakable values (group "Stoonger"); times in seconds, distances in world units, speeds in
// units per second, turn rates in degrees per second, weave amplitudes in degrees.
struct SStoongerTweaks {
    float TargetLockDistance = 200.0f;
    float SpeedUp = 300.0f;     // units/s² while below the target speed
    float SpeedDown = 10000.0f; // units/s² while above it
    float FirstBlinkTime = 0.4f;
    float FirstBlinkTimeOn = 0.1f;
    float FirstBlinkTimeOff = 0.1f;
    float BlinkTimeOnMax = 0.5f;
    float BlinkTimeOffMax = 0.5f;
    float BlinkTimeOnMin = 0.1f;
    float BlinkTimeOffMin = 0.1f;
    float LineTime = 1.0f;
    float ManoeuvrabilityMax = 180.0f;
    float SinewayFreqMax = 3.0f; // Hz
    float SinewayAmpMax = 20.0f;
    float ManoeuvrabilityMaxSpeed = 1000.0f;
    float ManoeuvrabilityMin = 10.0f;
    float SinewayFreqMin = 0.5f;
    float SinewayAmpMin = 5.0f;
    float BlinkDistanceMin = 20.0f;
    float BlinkDistanceMax = 500.0f;
    float CollisionR = 10.0f;
    int SlowCount = 2;
    float SlowDistance = 60.0f;
    float FastDistance = 200.0f;
    float MinSpeed = 50.0f;
    float MinSpeedAtPlayer = -50.0f;
    float MaxSpeedAtPlayer = 700.0f;
    int Damage = 20;
    float Impulse = 100.0f;
    float DamageDistance = 10.0f;
};
extern SStoongerTweaks gStoongerTweaks;

// Registers the rockets' values under their keys ("StoongerTargetLockDistance", ...).
void RegisterStoongerTweaks();

// The material of a rocket station's outline: rockets fly through it.
constexpr int kStationOutlineMaterial = 7;

class CStoonger : public Scene::CBodyAnimEntity,
                  public Physics::IBodyListener,
                  public IDamageDealer,
                  public IStoonger,
                  public Physics::IMaterialFilter {
public:
    enum EState : int { ES_Free = 0, ES_Locked = 1, ES_Exploding = 2 };

    // Launches a rocket at the position along the unit direction; the station is told when it has gone.
    static CStoonger* Create(const Vector2& pos, const Vector2& direction, IStoongerStation* station);
    ~CStoonger() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Rocket | ETF_Entity; }
    void Reset() override;
    int GetAnimationCount() const override { return 2; }
    Animation::SInstance* GetAnimation(int index) override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    int GetDamage(Scene::CEntity*) override { return kDamage; }
    void OnDamageDealt(Scene::CEntity* target) override;

    IStoongerStation* GetStation() override { return mStation; }
    float GetFlightTime() override { return mFlightTime; }
    void Explode() override { mState = ES_Exploding; }

    bool Accept(int material) override { return material != kStationOutlineMaterial; }

    int GetState() const { return mState; }
    float GetHeading() const { return mHeading; }
    float GetSpeed() const { return mSpeed; }
    bool IsEyeOff() const { return mEyeOff; }
    int GetSlowCount() const { return mSlowCount; }
    bool IsSlowing() const { return mSlowPhase != 0; }
    Particle2::ISpaceFrame* GetTrail() const { return mTrail; }

    // What the rocket deals to whatever it hits: enough to break anything.
    static constexpr int kDamage = 300;
    // Points for an enemy or a station destroyed by a rocket.
    static constexpr int kKillScore = 1000;
    // Dealers hitting at least this hard blow the rocket up.
    static constexpr int kHardDamage = 200;
    // A rocket this far from the drone is lost (world units).
    static constexpr float kLostDistance = 2000.0f;

private:
    CStoonger(IStoongerStation* station);

    // Turns and weaves the rocket; returns the drawing angle (radians).
    float Steer(const Vector2& toDrone);
    void Blink(float distance);
    void ControlSpeed(float distance);
    void SetFrames(float angle);
    void StartExplosion();
    void ReleaseTrail(bool delayed);
    static void OnExplosionEnd(void* self, Animation::IInstance* instance);

    std::unique_ptr<Animation::SInstance> mAnims[2]; // the rocket, its eye
    Particle2::ISpaceFrame* mTrail = nullptr;
    float mHeading = 0.0f; // radians in [0, 2π)
    int mState = ES_Free;
    int mSlowPhase = 0;
    int mSlowCount = 0;
    float mFlightTime = 0.0f;
    float mBlinkTime = 0.0f;
    float mSpeed = 0.0f;
    float mWeavePhase = 0.0f; // radians
    IStoongerStation* mStation;
    bool mEyeOff = false;
    bool mBeepPending = false;
    int mBeepVoice = -1;
};
