// The drone as every other part of the game sees it: IPlayer and the records it hands out, and the globals
// that point at the current drone.
#pragma once

#include "space/foundation/math_helpers.h"
#include "space/world/envelope.h"

namespace Scene {
class CEntity;
}
class CTail;

// The level statistics, score first; the game rules read all six at level end.
struct SPlayerStats {
    int Score = 0;
    int Stars = 0; // stars collected
    int BestStarCombo = 0;
    int Creepers = 0; // creepers destroyed
    int Mines = 0;    // mines destroyed
    int BestKillCombo = 0;
};

// The rage bar of the HUD.
struct SRageInfo {
    float Rage = 0.0f;
    float RageThreshold = 0.0f;
    float MaxRage = 0.0f;
};

class IPlayer {
public:
    virtual ~IPlayer() = default;

    // The stick point the drone is linked to, null when free.
    virtual Scene::CEntity* GetLinkedStickPoint() = 0;
    // The stick point selected as link target, or null.
    virtual Scene::CEntity* GetTargetStickPoint() = 0;
    // Body velocity times the body's time scale, world units per second.
    virtual Vector2 GetVelocity() = 0;
    virtual SPlayerStats* GetScore() = 0;
    virtual CTail* GetTail() = 0;
    // 0 free flight, 1 brake to a stop, 2 spiral into the point, 3 finished.
    virtual void SetMovementMode(int mode, Vector2 point) = 0;
    // 2 while berserk, else 1 while enraged, else 0.
    virtual int GetPowerMode() = 0;
    virtual SRageInfo GetRage() = 0;
    // Count a destroyed enemy; return the points scored.
    virtual int OnCreeperKilled(bool scored) = 0;
    virtual int OnMineKilled(bool scored) = 0;
    virtual void OnStarCollected() = 0;
    virtual void OnBerserkBonus() = 0;
    virtual void OnMagnetBonus() = 0;
    virtual void OnInvisibilityBonus() = 0;
    // Adds to the score; no combo, no HUD.
    virtual void AddScore(int points) = 0;
    virtual void Damage(int amount) = 0;
    virtual int GetHealth() = 0;
    // Health += amount, capped at 100; returns the uncapped sum.
    virtual int AddHealth(int amount) = 0;
    virtual void OnCollision(Vector2 point, Vector2 normal, bool hard) = 0;
    virtual bool IsInvisible() = 0;
    // Adds or replaces the speed envelope of (source, channel).
    virtual void AddSpeedEnvelope(int channel, const void* source, SEnvelope envelope) = 0;
    // Aim point in world units and whether the button is held; called once per game tick.
    virtual void SetControl(Vector2 aim, bool buttonHeld) = 0;
    // Whether the drone takes a pickup of the given bonus kind; true unless a power-up refuses it.
    virtual bool AcceptPickup(int kind, Scene::CEntity* pickup) = 0;
    // The low-health warning sound.
    virtual void UpdateHealthWarning() = 0;
};

// The current drone, set at level start until the level is unloaded; null otherwise. Both point at the same
// object.
extern IPlayer* gPlayer;
extern Scene::CEntity* gPlayerEntity;
