// The drone's power modes: the shield flash, the rage meter and its enraged state, the berserk power-up and
// invisibility. Each is a component of the drone that speaks through the drone's messages.
//
// The power modes and the looks of player_looks.h change nothing directly: they answer the drone's look messages
// (PM_ShieldLook, PM_TrailLook, PM_DroneLook, PM_LinkLook, PM_DotLook) in list order, so berserk overrides rage and
// invisibility fades whatever the others chose. The link's colours travel as SLinkLookMsg (compound_entity.h). Tests
// send the drone's messages (PM_BerserkBonus, PM_InvisibilityBonus, PM_StarCollected, ...) and tick one component
// with PM_Update (the fixture of tests/game/player_power_modes_test.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "space/objects/compound_entity.h"
#include "space/objects/player_interface.h"
#include "space/world/animation.h"

namespace Particle {
class CSpaceFrame;
}

// Tweaks of the power modes (seconds, rage units, colours 0x00RRGGBB unless noted).
struct SPowerModeTweaks {
    unsigned ShieldColor = 0x00FFFFFFu;
    float RageThreshold = 2.3f;
    float RageDuration = 5.0f;
    float MaxRage = 3.0f;
    float RageDecrease = 0.5f; // rage lost per second, kept above 0 by the tweak's limit
    float RageStarDelta = 0.3f;
    float EnrageSpeedMult = 3.0f;
    float EnrageMultDuration = 1.0f;
    unsigned RageColor = 0x00FF0000u;
    unsigned RageSpeedupGlowColor = 0x0000FF00u;
    float SpeedupGlowMin = 0.1f;
    float SpeedupGlowMax = 3.0f;
    unsigned SpeedupGlowColor = 0x00FFFFFFu;
    // The trail by rage below the threshold, from none to the threshold, and while enraged, from the threshold
    // to the cap.
    unsigned TrailColor[4] = {0x00FFFFFFu, 0x0000FFFFu, 0x00FF00FFu, 0x00FFFF00u};
    unsigned TrailRageColor[2] = {0x00FFBB38u, 0x00FF0000u};
    float BerserkTime = 20.0f;
    float BerserkSpeedup = 4.0f;
    float BerserkInstantSpeedup = 1.0f;
    float BerserkInstantSpeedupTime = 0.2f;
    float BerserkAttackRadius = 400.0f; // world units
    float BerserkAttackFov = 90.0f;     // degrees, full angle of the dash cone
    int BerserkFadeOutTimeX100 = 100;   // ticks
    float BerserkAngleVelocityMax = 180.0f;
    bool BerserkAlways = false;
    float InvisibilityTime = 10.0f;
    float InvisibilityBlink = 2.0f;
    float InvisibilityBlinkFreq = 10.0f; // blinks per second
};
extern SPowerModeTweaks gPowerModeTweaks;
// Binds gPowerModeTweaks to its keys.
void RegisterPowerModeTweaks();

// Flashes the shield on the side of each collision.
class CShield : public CComponent<CCompoundEntity> {
public:
    // Runs on the level loader thread: makes the shield instance.
    explicit CShield(CCompoundEntity* owner);
    ~CShield() override;
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    const Animation::SInstance& GetInstance() const { return *mInstance; }

private:
    void Flash();

    std::unique_ptr<Animation::SInstance> mInstance;
    int mFlashTicks = 0;
    Vector2 mHitDir;
};

// The rage meter that stars fill; above the threshold the drone is enraged until the rage decays below it.
class CRage : public CComponent<CCompoundEntity> {
public:
    explicit CRage(CCompoundEntity* owner);
    ~CRage() override;
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    // Ticks of rage left above the threshold; 0 when not enraged.
    int GetEnragedTicks() const;
    bool IsEnraged() const { return GetEnragedTicks() > 0; }
    SRageInfo GetRage() const { return {mRage, gPowerModeTweaks.RageThreshold, gPowerModeTweaks.MaxRage}; }

private:
    void Reset();
    void OnStar();
    void Tick();
    void OnCollision(const SPlayerCollision& collision);
    void ShowFirstRageHelp();
    bool BerserkRunning() const;

    float mRage = 0.0f;
    Particle::CSpaceFrame* mFrame = nullptr; // owned
    int mCollisionEffectCooldown = 0;        // ticks
    int mWarningCooldown = 0;                // ticks
};

// The berserk power-up: faster, immune to damage below 1000, dashing at hostiles ahead.
class CBerserk : public CComponent<CCompoundEntity> {
public:
    // Made while the level loads: keeps the berserk shield among the atlases the load builds, as the drone
    // can turn berserk without a berserk pickup in the level (a debug tweak, a test).
    explicit CBerserk(CCompoundEntity* owner);
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    bool IsBerserk() const { return mBerserkTicks > 0; }
    int GetBerserkTicks() const { return mBerserkTicks; }
    Scene::CEntity* GetAttackTarget() const { return mAttackTarget; }

private:
    void OnBonus();
    void Tick();
    void LookForDash();
    void RemoveEnvelope();
    void OnShieldLook(SAnimationLook& look) const;

    int mBerserkTicks = 0;
    int mAttackCooldown = 0; // ticks
    Scene::CEntity* mAttackTarget = nullptr;
    bool mLinked = false;
    int mAfterTicks = 0; // ticks of the glide back to normal speed
    int mHitFlash = 0;   // ticks
    Scene::CEntity* mAcceptedBonus = nullptr;
};

// The invisibility power-up: a translucent drone that hostiles ignore.
class CInvisibility : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    ~CInvisibility() override;
    void OnMessage(int id, void* payload) override;
    void AddStateHash(SStateHash& hash) const override;

    float GetTimeLeft() const { return mTimeLeft; }
    // The drone's alpha factor 0.3 .. 1, blinking at the end.
    float GetAlphaFactor() const;

private:
    void Reset();
    void Tick();
    void StopLoop(float fadeSeconds);

    float mTimeLeft = 0.0f; // seconds
    int mLoopKey = -1;
    int mFadeTicks = 0;
    Scene::CEntity* mAcceptedBonus = nullptr;
};
