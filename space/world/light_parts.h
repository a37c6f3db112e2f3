// The sparks an electric arc throws off: white flares along the arc's first strand that drift apart and fade
// out over half a second.
#pragma once

#include <memory>

#include "space/foundation/math_helpers.h"
#include "space/world/animation.h"
#include "space/world/electric_arc.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace Kit {
class Image;
}

class CLightParts : public Scene::CEntity {
public:
    // A strand of 32 segments (33 points) with three points added between each pair.
    static constexpr int kMaxPoints = 4 * (ElectricArc::kMaxSegments + 1) - 3;
    // Ticks a full-strength spark lives.
    static constexpr int kLifeTicks = 50;
    // What each spark draws; loaded with the arc that makes sparks, never when they come.
    static constexpr const char* kFlareImage = "flare/flare";

    // Sparks along the arc's first strand as it stands now, already in the scene; alpha 0..255 is the arc's
    // strength (255: the sparks live the whole 50 ticks, 0: they are gone at the next tick).
    static CLightParts* Create(const CElectricArc& arc, int alpha);
    ~CLightParts() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    // Sparks are short-lived decor: a level restart clears them at once.
    void Reset() override { Scene::DeleteLater(this); }
    void OnAddedToScene() override { Scene::AddDynamic(this); }
    int GetAnimationCount() const override { return 1; }
    Animation::SInstance* GetAnimation(int) override { return mDrawHook.get(); }
    void AddStateHash(SStateHash& hash) const override;

    int GetPointCount() const { return mCount; }
    const Vector2* GetPoints() const { return mPoints; }
    int GetAge() const { return mAge; }
    // The flares' alpha at the current age: 255 at age 0 down to 1 just before the end.
    int GetAlpha() const { return 255 - mAge * 254 / kLifeTicks; }

private:
    CLightParts(const CElectricArc& arc, int alpha);
    static void Draw(void* self, const Animation::SDrawContext& context);

    std::unique_ptr<Animation::SInstance> mDrawHook;
    Vector2 mPoints[kMaxPoints];
    Vector2 mDrifts[kMaxPoints]; // world units per tick
    int mCount = 0;
    int mAge = 0; // ticks
    Kit::Image* mFlare = nullptr;
};
