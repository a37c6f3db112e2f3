// The push field: a disc that bends the drone's velocity towards the field's direction, harder near its centre,
// without slowing it, and shows its pull with a stream of flare sparks while it is on screen.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/objects/push_field_draw.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

class CPushField : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public IPushSpawn {
public:
    // Ticks without a draw after which the field stops ticking its sparks.
    static constexpr int kUndrawnTicks = 50;
    static constexpr float kDefaultRadius = 10.0f;

    static CPushField* Create();
    CPushField();
    ~CPushField() override;

    void Load(LevelLoader::SLoadContext& context) override;
    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override { mTicksSinceDrawn = 0; }
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;
    Vector2 GetSpawnPoint() override;

    const Vector2& GetDirection() const { return mDirection; }
    float GetRadius() const { return mRadius; }
    int GetTicksSinceDrawn() const { return mTicksSinceDrawn; }
    const SSparkSystem& GetSparks() const { return mSparks; }

private:
    // Per-draw callback of the animation, a hook without a picture: the field is on screen.
    static void OnDraw(void* self, const Animation::SDrawContext& context);

    SSparkSystem mSparks;
    int mTicksSinceDrawn = 0;
    Vector2 mDirection{1.0f, 0.0f};
    float mRadius = kDefaultRadius;
};
