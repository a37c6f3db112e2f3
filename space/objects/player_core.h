// The drone's core component: health and death, statistics, star and kill combos, the damage reaction, the
// world-bounds check, the drone's animation instances, the trail and the tail.
#pragma once

#include <memory>

#include "space/flow/target_arrow.h"
#include "space/objects/compound_entity.h"
#include "space/objects/player_interface.h"
#include "space/objects/tail.h"
#include "space/objects/trail.h"
#include "space/world/animation.h"

class CCompoundPlayer;

// Tweaks of the core (seconds, world units).
struct SPlayerCoreTweaks {
    float ComboTime = 0.6f;      // "Bonus": star combo window
    float EnemyComboTime = 5.0f; // "Player": kill combo window
    float CollisionR = 50.0f;    // "Player": radius of the drone's body
    float DamageBlur = 0.001f;   // "Player": blur amount set on every damage
    unsigned DamageBlurColor = 0x00FF0000u;
};
extern SPlayerCoreTweaks gPlayerCoreTweaks;
// Binds gPlayerCoreTweaks to its keys.
void RegisterPlayerCoreTweaks();

class CUberPlayerComponent : public CComponent<CCompoundEntity> {
public:
    enum EAni { kDrone = 0, kArrow = 1, kTrail = 2, kDotsBehind = 3, kDotsFront = 4, kNumAnis = 5 };

    // Runs on the level loader thread: looks up the drone's definitions, makes the instances and the body.
    explicit CUberPlayerComponent(CCompoundPlayer* owner);
    ~CUberPlayerComponent() override;

    void OnMessage(int id, void* payload) override;

    virtual void Reset();
    virtual bool Tick();
    virtual Vector2 GetVelocity();
    virtual SPlayerStats* GetStats() { return &mStats; }
    virtual int GetAnimationCount() { return kNumAnis; }
    virtual Animation::SInstance* GetAnimation(int index);
    virtual CTail* GetTail() { return &mTail; }
    virtual int OnMineKilled(bool scored);
    virtual int GetHealth() { return mHealth; }
    virtual int AddHealth(int amount);

    int OnCreeperKilled(bool scored);
    void AddScore(int points) { mStats.Score += points; }
    void UpdateHealthWarning();

    int GetHealthWarnings() const { return mHealthWarnings; }
    const CTargetArrow& GetArrow() const { return mArrow; }
    const CTrail& GetTrail() const { return mTrail; }

private:
    CCompoundPlayer* Player() const;
    void OnStarCollected();
    void OnDamage(const SDamageMsg& damage);
    void Die(int endValue);
    int ScoreKill(int base);
    void UpdateCombos();
    void UpdateArrow();
    void CheckBounds();
    static void DrawDotsBehind(void* self, const Animation::SDrawContext& context);
    static void DrawDotsFront(void* self, const Animation::SDrawContext& context);
    static void DrawTrail(void* self, const Animation::SDrawContext& context);
    static void DrawArrow(void* self, const Animation::SDrawContext& context);

    CTrail mTrail;
    std::unique_ptr<Animation::SInstance> mAnis[kNumAnis];
    SPlayerStats mStats;
    int mStarComboTimer = 0; // game ticks
    int mStarCombo = 0;
    int mStarComboPoints = 0;
    int mKillCombo = 0;
    int mKillComboTimer = 0; // game ticks
    int mKillComboPoints = 0;
    CTail mTail;
    CTargetArrow mArrow;
    int mHealth = 0;
    int mHealthWarnings = 0;
};
