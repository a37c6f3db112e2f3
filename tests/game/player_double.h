// A stand-in for the drone: what the HUD, the minimap and the level rules read of it (score, health, rage,
// power mode) as the test sets it, with a record of the movement modes asked for and of the fire button each
// tick handed it; for tests and benchmarks.
#pragma once

#include <vector>

#include "space/objects/player_interface.h"

namespace GameTest {

class CPlayerDouble : public IPlayer {
public:
    Scene::CEntity* GetLinkedStickPoint() override { return nullptr; }
    Scene::CEntity* GetTargetStickPoint() override { return nullptr; }
    Vector2 GetVelocity() override { return {}; }
    SPlayerStats* GetScore() override { return &mStats; }
    CTail* GetTail() override { return nullptr; }
    void SetMovementMode(int mode, Vector2) override { mModes.push_back(mode); }
    int GetPowerMode() override { return mPowerMode; }
    SRageInfo GetRage() override { return mRage; }
    int OnCreeperKilled(bool) override { return 0; }
    int OnMineKilled(bool) override { return 0; }
    void OnStarCollected() override {}
    void OnBerserkBonus() override {}
    void OnMagnetBonus() override {}
    void OnInvisibilityBonus() override {}
    void AddScore(int points) override { mStats.Score += points; }
    void Damage(int) override {}
    int GetHealth() override { return mHealth; }
    int AddHealth(int amount) override { return mHealth + amount; }
    void OnCollision(Vector2, Vector2, bool) override {}
    bool IsInvisible() override { return false; }
    void AddSpeedEnvelope(int, const void*, SEnvelope) override {}
    void SetControl(Vector2, bool buttonHeld) override { mButtons.push_back(buttonHeld); }
    bool AcceptPickup(int, Scene::CEntity*) override { return true; }
    void UpdateHealthWarning() override {}

    SPlayerStats mStats;
    SRageInfo mRage;
    int mHealth = 100;
    int mPowerMode = 0;
    std::vector<int> mModes;
    std::vector<bool> mButtons;
};

}  // namespace GameTest
