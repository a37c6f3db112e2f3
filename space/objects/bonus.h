// Power-up pickups (time bonus, invisibility, berserk, magnet): caught and pulled in by the drone's magnet,
// taken when the drone touches them while pulled, faded out while their effect reaches the drone.
#pragma once

#include <memory>
#include <string>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

class CBonus;

// What sets one kind of power-up apart; one static record per kind.
struct SBonusKind {
    int Kind = 0;                  // 1 time bonus, 2 invisibility, 3 berserk, 4 magnet
    const char* Animation = "";
    const char* TakenAnimation = ""; // played at the pickup instead of the fade when not empty
    float Radius = 64.0f;          // world units
    int FadeTicks = 90;
    float (*GetPull)(float t) = nullptr;
    // Phase 0 at the pickup, phase 1 when the fade counter passes kEffectTick.
    void (*OnTaken)(CBonus& bonus, int phase) = nullptr;
    // Makes sure what the effect shows is loaded; run at every reset.
    void (*Preload)() = nullptr;
};

// The data the bonuses asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace BonusNames {
inline constexpr const char* kTime = "time_bonus";
inline constexpr const char* kInvisibility = "invisibility";
inline constexpr const char* kBerserk = "berserk";
inline constexpr const char* kMagnetStandby = "magnet_standby";
inline constexpr const char* kBerserkShield = "shield_berserk";
inline constexpr const char* kMagnetActive = "magnet_active";
} // namespace BonusNames

class CBonus : public Scene::CBodyAnimEntity,
               public IBonus,
               public Physics::IBodyListener,
               public IMagnetAttractable,
               public ISuspendable {
public:
    enum EState { eLying = 0, eTaken = 3 };
    // The fade counter value at which the effect reaches the drone.
    static constexpr int kEffectTick = 50;

    static CBonus* CreateTimeBonus();
    static CBonus* CreateInvisibilityBonus();
    static CBonus* CreateBerserkBonus();
    static CBonus* CreateMagnetBonus();

    explicit CBonus(const SBonusKind& kind);
    ~CBonus() override;

    // Counts the fade down while taken.
    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return mSuspended ? ETF_Inactive : ETF_Pickup | ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    bool IsTaken() override { return mState == eTaken; }
    int GetKind() override { return mKind->Kind; }

    void OnContact(const Physics::SContacts& contacts) override;

    bool IsAbsorbed() override;
    float GetPull(float t) override { return mKind->GetPull(t); }
    bool StartAttraction(int mode) override;
    void OnAttractionEnd() override {}
    bool IsAttractable() override { return mAttractable; }
    void SetAttractable(bool attractable) override { mAttractable = attractable; }

    void SetSuspended(bool suspended) override { mSuspended = suspended; }

    int GetFadeCounter() const { return mFadeCounter; }
    bool IsAttracted() const { return mAttracted; }
    const SBonusKind& GetKindInfo() const { return *mKind; }

private:
    // The drone is not berserk and takes this pickup.
    bool DroneAccepts();

    const SBonusKind* mKind;
    Vector2 mStart;
    bool mSuspended = false;
    bool mAttractable = true;
    bool mAttracted = false;
    int mState = eLying;
    int mFadeCounter = 0;
};
