// The scene entity of one emitter of the second particle system: where its particles lie in the pool, its
// spawn clock, age, rate and intensity, and a box around its particles for culling and layered drawing.
#pragma once

#include <memory>

#include "space/world/animation.h"
#include "space/world/scene.h"

namespace Particle2 {
struct SFrame;
struct SSystem;
} // namespace Particle2

// An emitter's particles: the first record in the read pool (-1 when none), their number, the spawn clock
// (seconds) and the time since the rate was last set (seconds).
struct SParticleRange {
    int First = -1;
    int Count = 0;
    float SpawnClock = 0.0f;
    float Age = 0.0f;
    bool operator==(const SParticleRange&) const = default;
};

class IParticleEntity {
public:
    virtual SParticleRange GetRange() const = 0;
    virtual void SetRange(const SParticleRange& range) = 0;
    // As SetRange; the spawn box becomes the box grown by 160 on every side and the entity turns active.
    virtual void SetRangeAndBox(const SParticleRange& range, const BBox& box) = 0;
    virtual float GetIntensity() const = 0;
    // At most 1.
    virtual void SetIntensity(float intensity) = 0;
    virtual float GetRate() const = 0;
    // Restarts the age.
    virtual void SetRate(float rate) = 0;
    // -20000 < layer < 20000.
    virtual void SetLayer(int layer) = 0;
    // Forgets the frame and leaves the scene at the next deferred deletion.
    virtual void Detach() = 0;
    virtual ~IParticleEntity() = default;
};

class CParticleEntity : public Scene::CEntity, public IParticleEntity {
public:
    // A new emitter entity in the scene and the per-tick set; its spawn clock starts at minus the credit.
    static IParticleEntity* Create(Particle2::SFrame* frame, Particle2::SSystem* system, float firstSpawnCredit);
    ~CParticleEntity() override;

    SParticleRange GetRange() const override { return mRange; }
    void SetRange(const SParticleRange& range) override { mRange = range; }
    void SetRangeAndBox(const SParticleRange& range, const BBox& box) override;
    float GetIntensity() const override { return mIntensity; }
    void SetIntensity(float intensity) override;
    float GetRate() const override { return mRate; }
    void SetRate(float rate) override;
    void SetLayer(int layer) override;
    void Detach() override;

    bool Update() override;
    unsigned GetTypeFlags() const override { return 0x10; }
    void Reset() override;
    int GetAnimationCount() const override { return 1; }
    Animation::SInstance* GetAnimation(int index) override;

    bool IsAttached() const { return mAttached; }
    bool IsInactive() const { return mInactive; }
    const BBox& GetSpawnBox() const { return mSpawnBox; }

private:
    CParticleEntity(Particle2::SFrame* frame, Particle2::SSystem* system, float firstSpawnCredit);
    static void Draw(void* userData, const Animation::SDrawContext& context);

    std::unique_ptr<Animation::SInstance> mInstance;
    SParticleRange mRange;
    float mRate = 0.0f;
    float mIntensity = 1.0f;
    bool mAttached = true;
    bool mInactive = true;
    int mTicks = 20;
    BBox mSpawnBox{-1, -1, 1, 1};
    Particle2::SFrame* mFrame;
    Particle2::SSystem* mSystem;
};
