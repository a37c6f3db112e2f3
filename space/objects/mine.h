// The mine: arms when an enemy or the drone comes near, explodes when touched, and blasts a powered drone
// away.
#pragma once

#include "space/objects/creeper.h"

// Tweaks of the mine, group "Mine" but for "MineExplosionForce" (none): the body's radius (world units), the
// damage to the drone, the drone's speed envelope of a normal touch and the push of the blast on a powered drone
// (units per second).
struct SMineTweaks {
    float R = 32.0f;
    int Damage = 10;
    float PushSpeed = 1.0f;
    float ExplosionForce = 100.0f;
};
extern SMineTweaks gMineTweaks;
// Binds gMineTweaks to its keys.
void RegisterMineTweaks();

// The data the mine asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace MineNames {
inline constexpr const char* kStandby = "mine_standby";
inline constexpr const char* kDebris = "mine_debris";
inline constexpr const char* kReadySound = "mine_ready";
inline constexpr const char* kDeathSound = "mine_death";
inline constexpr const char* kBurstSystem1 = "mine_death1";
inline constexpr const char* kBurstSystem2 = "mine_death2";
} // namespace MineNames

class CMine : public CHostile, public IMine {
public:
    // Anything within this distance (world units) arms the mine.
    static constexpr float kArmDistance = 200.0f;

    static CMine* Create();
    CMine();

    bool Update() override;
    unsigned GetTypeFlags() const override { return CHostile::GetTypeFlags() | ETF_Mine; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;
    void Die(const Physics::SContact& contact, bool byPlayer) override;
    // Touching a mine in normal mode blows it up, credited to the drone.
    void OnCollision(const Physics::SContact& contact) override;
    void OnHitPlayer() override;
    // The blast on a powered drone.
    void Bounce(const Physics::SContact& contact) override;
    // A normal touch: the drone's speed envelope of the mine.
    void ScaleVelocity(Physics::IBody* body) override;

    bool IsReady() const { return mReady; }

private:
    // Wakes the mine when drawn, while it is alive.
    static void WakeWhileAlive(void* self, const Animation::SDrawContext& context);
    // The explosion's end: the mine disappears.
    static void Exploded(void* self, Animation::IInstance* instance);

    bool mReady = false;
    int mFrameAcc = 0;
};
