// The star: the pickup the drone lights. It blends from white to its colour, sends star dust to the drone,
// tells the level script and the drone, and can be put back unlit (and lit again).
#pragma once

#include <cstdint>
#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// Tweaks of group "StarDust": the dust's attractor start age and pull time (seconds); together they give the
// length of the lit phase before "star_dust" plays.
struct SStarTweaks {
    float DustAdhesionTime = 0.5f;
    float DustStandbyTime = 0.0f;
};
extern SStarTweaks gStarTweaks;
// Binds gStarTweaks to its keys.
void RegisterStarTweaks();

// The data the star asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace StarNames {
inline constexpr const char* kLook = "star";
inline constexpr const char* kLitLook = "star_glow";
inline constexpr const char* kDustSound = "star_dust";
inline constexpr const char* kMagnetBeginSound = "magnet_star_begin";
inline constexpr const char* kMagnetEndSound = "magnet_star_end";
inline constexpr const char* kDustSystem = "star_lit2";
inline constexpr const char* kBurstSystem1 = "star_lit1";
inline constexpr const char* kBurstSystem2 = "star_lit3";
} // namespace StarNames

class CStar : public Scene::CBodyAnimEntity,
              public IBonus,
              public Physics::IBodyListener,
              public IMagnetAttractable,
              public IStar {
public:
    enum EState { sNormal = 0, sCollected = 1 };

    // Ticks of the blend between unlit and lit.
    static constexpr int kBlendTicks = 40;
    // The lit colours, 0xAARRGGBB, one picked at every reset.
    static constexpr uint32_t kColors[6] = {0xFF892F2F, 0xFF89862F, 0xFF2F894C, 0xFF2F6489, 0xFF312F89, 0xFF882F89};

    static CStar* Create();
    CStar();
    ~CStar() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Pickup | ETF_Entity; }
    void Reset() override;

    bool IsTaken() override { return mState == sCollected; }
    int GetKind() override { return 0; }

    void OnContact(const Physics::SContacts& contacts) override;

    bool IsAbsorbed() override;
    float GetPull(float t) override;
    bool StartAttraction(int mode) override;
    void OnAttractionEnd() override;
    bool IsAttractable() override { return mAttractable; }
    void SetAttractable(bool attractable) override { mAttractable = attractable; }

    bool IsCollected() override { return mState == sCollected; }
    void Restore() override;
    void SetBlend(float t) override;
    void AddStateHash(SStateHash& hash) const override;

    EState GetState() const { return mState; }
    uint32_t GetColor() const { return mColor; }
    int GetBlendTicks() const { return mBlendTicks; }
    float GetLitTime() const { return mLitTime; }

private:
    void ResetLook();

    Vector2 mStartPos;
    uint32_t mColor = 0xFFFFFFFFu;
    int mBlendTicks = 0;
    bool mAttractable = true;
    // Seconds of the lit phase; single precision, as the tick on which "star_dust" plays depends on it.
    float mLitTime = 0.0f;
    EState mState = sNormal;
};
