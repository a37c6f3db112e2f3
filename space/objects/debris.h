// Flying fragments left by destroyed objects: each flies straight on until it is far from the drone or the
// level restarts.
//
// Every destroyed object's fragments come from CDebris::Spawn; they leave at 800 world units from the drone and go
// at a level restart. A one-off burst of the first particle system is LevelObjects::BurstParticles
// (level_object_util.h).
#pragma once

#include <memory>
#include <string>

#include "space/foundation/math_helpers.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

class CDebris : public Scene::CBodyAnimEntity {
public:
    // Adds a fragment of the animation at the position with the box +-32, flying in the direction turned by
    // up to a quarter turn either way at between half the speed and the speed (world units per second).
    static void Spawn(const char* animation, Vector2 direction, float speed, Vector2 position);

    CDebris(const char* animation, const Vector2& direction, float speed);
    ~CDebris() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void OnAddedToScene() override;
    void AddStateHash(SStateHash& hash) const override;

    const Vector2& GetVelocity() const { return mVelocity; }

private:
    Vector2 mVelocity; // world units per second
};
