// The emitter entity of the second particle system: range bookkeeping, the box refresh every 20 ticks and
// drawing its particles from its animation instance's update callback.
#include "space/world/particle_entity.h"

#include <algorithm>

#include "space/foundation/base/error_report.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"

namespace {

// World units added around the particles' box, so that a particle's picture is inside it too.
constexpr float kParticleBoxMargin = 160.0f;
// Game ticks between two refreshes of the scene box.
constexpr int kBoxRefreshTicks = 20;

const BBox kSmallBox(-1, -1, 1, 1);

} // namespace

IParticleEntity* CParticleEntity::Create(Particle2::SFrame* frame, Particle2::SSystem* system, float firstSpawnCredit)
{
    auto* entity = new CParticleEntity(frame, system, firstSpawnCredit);
    Scene::AddEntity(kSmallBox, Vector2(), entity);
    Scene::AddDynamic(entity);
    return entity;
}

CParticleEntity::CParticleEntity(Particle2::SFrame* frame, Particle2::SSystem* system, float firstSpawnCredit)
    : Scene::CEntity(false), mFrame(frame), mSystem(system)
{
    mRange.SpawnClock = -firstSpawnCredit;
    mInstance.reset(Animation::CreateInstance(this));
    mInstance->SetUpdateCallback(this, Draw);
}

CParticleEntity::~CParticleEntity()
{
    if (mAttached)
        Particle2::DetachEmitter(mFrame, mSystem);
}

void CParticleEntity::SetRangeAndBox(const SParticleRange& range, const BBox& box)
{
    mRange = range;
    mSpawnBox = BBox(box.minX - kParticleBoxMargin, box.minY - kParticleBoxMargin, box.maxX + kParticleBoxMargin, box.maxY + kParticleBoxMargin);
    mInactive = false;
}

void CParticleEntity::SetIntensity(float intensity)
{
    mIntensity = std::min(intensity, 1.0f);
}

void CParticleEntity::SetRate(float rate)
{
    mRate = rate;
    mRange.Age = 0.0f;
}

void CParticleEntity::SetLayer(int layer)
{
    CHECK(layer > -20000 && layer < 20000);
    // A layer outside the range would not survive the instance's 16 bits: the old one stays.
    if (layer > -20000 && layer < 20000)
        mInstance->SetLayer(static_cast<int16_t>(layer));
}

void CParticleEntity::Detach()
{
    mAttached = false;
    Scene::DeleteLater(this);
}

bool CParticleEntity::Update()
{
    if (mInactive)
        return true;
    if (++mTicks >= kBoxRefreshTicks) {
        const Vector2 centre((mSpawnBox.minX + mSpawnBox.maxX) * 0.5f, (mSpawnBox.minY + mSpawnBox.maxY) * 0.5f);
        SetPosAndBounds(centre, BBox(mSpawnBox.minX - centre.x, mSpawnBox.minY - centre.y, mSpawnBox.maxX - centre.x,
                                     mSpawnBox.maxY - centre.y));
        mTicks = 0;
    }
    return true;
}

void CParticleEntity::Reset()
{
    mRange = SParticleRange();
    mTicks = kBoxRefreshTicks;
    mInactive = true;
    const BBox& bounds = Physics::gCollisionBounds;
    const Vector2 centre((bounds.minX + bounds.maxX) * 0.5f, (bounds.minY + bounds.maxY) * 0.5f);
    SetPosAndBounds(centre, kSmallBox);
    ResetPos(centre);
    mSpawnBox = kSmallBox;
    if (mAttached && Particle2::IsRegistered(mFrame)) {
        mFrame->StopTimer = 0.0f;
        mFrame->TimeSincePosition = 0.0f;
        if (mFrame->ReleaseWhenIdle)
            mFrame->Stopped = true;
    }
    // The scene's reset emptied the per-tick set; an emitter always ticks.
    Scene::AddDynamic(this);
}

Animation::SInstance* CParticleEntity::GetAnimation(int index)
{
    CHECK(index == 0);
    return mInstance.get();
}

void CParticleEntity::Draw(void* userData, const Animation::SDrawContext& context)
{
    auto* self = static_cast<CParticleEntity*>(userData);
    if (Particle2::gDisableParticles2 || !self->mAttached || self->mRange.Count <= 0)
        return;
    Particle2::DrawParticles(self->mFrame, context, self->mSystem);
}
