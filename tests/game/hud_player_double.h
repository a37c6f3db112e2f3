// The drone as the HUD reads it (score, health, rage, power mode), for the HUD's tests and benchmark.
#pragma once

#include "space/objects/player_interface.h"

namespace HudTest {

// The drone as the HUD reads it.
class CHudPlayer : public IPlayer {
public:
    Scene::CEntity* GetLinkedStickPoint() override { return nullptr; }
    Scene::CEntity* GetTargetStickPoint() override { return nullptr; }
    Vector2 GetVelocity() override { return {}; }
    // GetScore hands out the address of mStats, so whatever a test writes into mStats is what the
    // next read sees.
    SPlayerStats* GetScore() override { return &mStats; }
    CTail* GetTail() override { return nullptr; }
    void SetMovementMode(int, Vector2) override {}
    int GetPowerMode() override { return mPowerMode; }
    // GetRage returns mRage by value; changing mRage after a call does not change what that call
    // returned.
    SRageInfo GetRage() override { return mRage; }
    int OnCreeperKilled(bool) override { return 0; }
    int OnMineKilled(bool) override { return 0; }
    void OnStarCollected() override {}
    void OnBerserkBonus() override {}
    void OnMagnetBonus() override {}
    void OnInvisibilityBonus() override {}
    void AddScore(int) override {}
    void Damage(int) override {}
    int GetHealth() override { return mHealth; }
    // AddHealth neither stores nor clamps: with mHealth at 100, AddHealth(20) returns 120 and
    // mHealth stays 100.
    int AddHealth(int amount) override { return mHealth + amount; }
    void OnCollision(Vector2, Vector2, bool) override {}
    bool IsInvisible() override { return false; }
    void AddSpeedEnvelope(int, const void*, SEnvelope) override {}
    void SetControl(Vector2, bool) override {}
    // Every pickup is accepted, whatever its kind or entity.
    bool AcceptPickup(int, Scene::CEntity*) override { return true; }
    void UpdateHealthWarning() override {}

    SPlayerStats mStats;
    SRageInfo mRage;
    // Health and power mode are set by the test directly and read back unchanged by GetHealth and
    // GetPowerMode.
    int mHealth = 100;
    int mPowerMode = 0;
};

}  // namespace HudTest
