// The stick point: an anchor the drone links to and orbits. It shows one of three looks, spins with the
// linked drone, runs its spin down after the drone leaves, and can glow with a highlight effect.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace Particle2 {
class ISpaceFrame;
}

// The data the stick point asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace StickPointNames {
inline constexpr const char* kInactive = "sp_inactive";
inline constexpr const char* kActive = "sp_active";
inline constexpr const char* kPossible = "sp_possible";
inline constexpr const char* kHighlightSystem = "sp_highlight";
} // namespace StickPointNames

class CStickPoint : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public IStickPoint {
public:
    static CStickPoint* Create();
    CStickPoint();
    ~CStickPoint() override;

    bool Update() override;
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_StickPoint | ETF_Entity | ETF_Solid; }
    void Reset() override;

    void OnContact(const Physics::SContacts& contacts) override {}

    void SetState(int state) override;
    void Highlight() override;
    void AddStateHash(SStateHash& hash) const override;

    int GetMode() const { return mMode; }
    float GetPhase() const { return mPhase; }
    float GetRotationSpeed() const { return mRotationSpeed; }
    void SetRotationSpeed(float speed) { mRotationSpeed = speed; }
    const Particle2::ISpaceFrame* GetHighlightFrame() const { return mHighlightFrame; }

private:
    // The frame the phase shows: three turns of the animation per phase unit.
    int FrameFromPhase() const;
    // Stops a running highlight; it fades out with its last particles.
    void StopHighlight();

    float mPrevPhase = 0.0f;
    bool mHasPrevPhase = false;
    float mPhase = 0.0f;         // 0..1
    float mRotationSpeed = 0.0f; // phase per tick
    Particle2::ISpaceFrame* mHighlightFrame = nullptr;
    int mMode = 0; // 0 inactive, 1 active (linked), 2 possible target
};
