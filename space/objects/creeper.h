// The enemies' shared base (contact rules, hurt cool-down, sleeping far from the drone, death effect) and the
// creeper, which circles its home point.
//
// Creepers, sentient creepers and mines share CHostile. A sleeping enemy (beyond 800 world units of the drone) ticks
// again only when its animation is drawn, so a unit test wakes one with Scene::AddDynamic or a drawn frame
// (tests/game/hostile_fixture.h, which also has a drone double that records damage, knocks and kills, and a damage
// dealer double standing for a rocket); in the running game the harness draws every tick.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// Tweaks of the creepers (world units, degrees per second, damage points) and the spread of every enemy's
// death effect.
struct SCreeperTweaks {
    float R = 100.0f;
    float Speed = 90.0f;
    float Restitution = 0.1f;
    int Damage = 25;
    float ExplosionExpandK = 2.0f;
};
extern SCreeperTweaks gCreeperTweaks;
// Binds gCreeperTweaks to its keys.
void RegisterCreeperTweaks();

// The data the creepers asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace CreeperNames {
inline constexpr const char* kLook = "creeper";
inline constexpr const char* kDebris = "creeper_debris";
inline constexpr const char* kDeathSound = "creeper_death";
inline constexpr const char* kKillSound = "drone_made_damage";
} // namespace CreeperNames

class CHostile : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public IDamageDealer {
public:
    // Ticks during which a hostile that hurt the drone neither hurts it again nor goes to sleep.
    static constexpr int kHurtCoolDown = 50;
    // Beyond this distance from the drone (world units) a hostile stops and leaves the per-tick set.
    static constexpr float kSleepDistance = 800.0f;
    // A dealer doing more damage than this destroys a hostile it touches.
    static constexpr int kStrongDamage = 200;
    // Draw layer of every enemy.
    static constexpr int kLayer = 690;

    CHostile(float radius, float restitution);
    ~CHostile() override;

    // The base's part of every kind's tick: false while dead or once it fell asleep.
    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override;
    void Reset() override;
    void OnAddedToScene() override;
    void AddStateHash(SStateHash& hash) const override;
    void OnContact(const Physics::SContacts& contacts) override;
    int GetDamage(Scene::CEntity*) override { return kStrongDamage; }

    // Destroyed by the contact; byPlayer credits the kill to the drone.
    virtual void Die(const Physics::SContact& contact, bool byPlayer) = 0;
    // The drone touched it in normal mode (after the push).
    virtual void OnCollision(const Physics::SContact& contact) = 0;
    virtual void OnHitPlayer() = 0;
    // A powered drone rammed it: slows the rammer.
    virtual void Bounce(const Physics::SContact& contact);
    // The drone after the push of a normal touch.
    virtual void ScaleVelocity(Physics::IBody* body);

    bool IsDead() const { return mState == 1; }
    const Vector2& GetHome() const { return mHome; }
    int GetCoolDown() const { return mCoolDown; }

protected:
    // Puts the hostile (self is the CHostile) into the per-tick set whenever its animation is updated for
    // drawing.
    static void WakeWhenDrawn(void* self, const Animation::SDrawContext& context);
    // The burst of the second particle system where the hostile died: "<base>_death1" and "<base>_death2",
    // stretched along the contact entity's motion when it came in head-on.
    void DeathEffect(const Physics::SContact& contact, const char* base);
    // Takes the hostile off the level's goal list.
    void LeaveGoalTargets();
    // Three fragments of the animation flying off along the contact normal.
    void SpawnDebris(const Physics::SContact& contact, const char* animation);
    // The animation's frame count, at least 1 so that frame arithmetic never divides by zero.
    int FrameCount() const;
    // The parts both kinds of creeper share: their death (hidden, burst, fragments, sounds, off the goal
    // list, the kill told), their knock when the drone touched them (frames run fast for a second), one tick
    // of their frames (five ticks a frame, one while hit) and a random starting frame counter.
    void DieAsCreeper(const Physics::SContact& contact, bool byPlayer);
    void KnockAsCreeper(int& hitTimer);
    void StepCreeperFrames(int& frameAcc, int& hitTimer);
    int RandomCreeperFrameAcc() const;

    Vector2 mHome;
    int mState = 0; // 0 alive, 1 dead
    int mCoolDown = 0;
    float mRadius;
    float mRestitution;
};

class CCreeper : public CHostile, public ICreeper {
public:
    static CCreeper* Create();
    CCreeper();

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;
    void Die(const Physics::SContact& contact, bool byPlayer) override;
    void OnCollision(const Physics::SContact& contact) override;
    void OnHitPlayer() override;
    // Only creepers that steer themselves react to a bumper.
    void Push(const Vector2&) override {}

    float GetAngle() const { return mAngle; }
    float GetOrbitRadius() const { return mOrbitRadius; }
    int GetHitTimer() const { return mHitTimer; }

private:
    float mAngle = 0.0f; // radians along its circle
    int mFrameAcc = 0;
    int mHitTimer = 0;
    float mOrbitRadius = 0.0f;
};
