// The player's drone: the compound entity holding the twelve player components in message order, and the
// drone's side of IPlayer, the camera target and the damage dealer.
#pragma once

#include "space/objects/compound_entity.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/world/camera.h"

class CUberPlayerComponent;
class CPlayerPhysics;
class CInvisibility;
class CRage;
class CBerserk;
class CCameraModifier;
class CSticky;

class CCompoundPlayer : public CCompoundEntity, public IPlayer, public ICameraTarget, public IDamageDealer {
public:
    // A new drone in the scene at (0, 0) with the box +-64; the reset that follows places it.
    static Scene::CEntity* Create();

    CCompoundPlayer();
    ~CCompoundPlayer() override;

    Scene::CEntity* GetLinkedStickPoint() override;
    Scene::CEntity* GetTargetStickPoint() override;
    Vector2 GetVelocity() override;
    SPlayerStats* GetScore() override;
    CTail* GetTail() override;
    void SetMovementMode(int mode, Vector2 point) override;
    int GetPowerMode() override;
    SRageInfo GetRage() override;
    int OnCreeperKilled(bool scored) override;
    int OnMineKilled(bool scored) override;
    void OnStarCollected() override;
    void OnBerserkBonus() override;
    void OnMagnetBonus() override;
    void OnInvisibilityBonus() override;
    void AddScore(int points) override;
    void Damage(int amount) override;
    int GetHealth() override;
    int AddHealth(int amount) override;
    void OnCollision(Vector2 point, Vector2 normal, bool hard) override;
    bool IsInvisible() override;
    void AddSpeedEnvelope(int channel, const void* source, SEnvelope envelope) override;
    void SetControl(Vector2 aim, bool buttonHeld) override;
    bool AcceptPickup(int kind, Scene::CEntity* pickup) override;
    void UpdateHealthWarning() override;

    Vector2 GetCameraPos() override;
    float GetCameraLag() override { return -1.0f; }

    // 1000 while enraged or berserk, else 100.
    int GetDamage(Scene::CEntity* target) override;

    CUberPlayerComponent* GetCore() const { return mCore; }
    CPlayerPhysics* GetPhysics() const { return mPhysics; }

private:
    // Broadcasts a message without a payload.
    void Send(int id);

    CUberPlayerComponent* mCore = nullptr;
    CPlayerPhysics* mPhysics = nullptr;
    CInvisibility* mInvisibility = nullptr;
    CRage* mRage = nullptr;
    CBerserk* mBerserk = nullptr;
    CCameraModifier* mCameraModifier = nullptr;
    CSticky* mSticky = nullptr;
};
