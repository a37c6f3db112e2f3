// The stick point: looks, spin and highlight.
#include "space/objects/stick_point.h"

#include <algorithm>
#include <cmath>

#include "space/foundation/game_random.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/world/particle2.h"

namespace {
// Phase per tick: the fastest spin a point keeps after the drone leaves, and how much it loses per tick.
constexpr float kMaxFreeSpin = 0.05f;
constexpr float kSpinDecay = 0.0001f;
} // namespace

CStickPoint* CStickPoint::Create()
{
    return new CStickPoint();
}

CStickPoint::CStickPoint() : Scene::CBodyAnimEntity(false)
{
    Animation::GetAniDef(StickPointNames::kActive);
    Animation::GetAniDef(StickPointNames::kPossible);
    // The constructor already resets, so a new point starts inactive with a random phase.
    Reset();
}

CStickPoint::~CStickPoint()
{
    StopHighlight();
}

void CStickPoint::StopHighlight()
{
    // The frame is released only if the particle system still has it registered; the pointer is
    // cleared either way.
    if (mHighlightFrame && Particle2::IsRegistered(mHighlightFrame))
        Particle2::ReleaseFrame(mHighlightFrame, true, 0.0f);
    mHighlightFrame = nullptr;
}

int CStickPoint::FrameFromPhase() const
{
    const int n = mAnim->GetNumFrames();
    if (n <= 0)
        return 0;
    // Phase 0..1 spans three runs of the frames, rounded to the nearest frame; e.g. 12 frames at
    // phase 0.5 give 18.5, which becomes 18, and 18 % 12 = 6.
    return static_cast<int>(mPhase * 3.0f * static_cast<float>(n) + 0.5f) % n;
}

void CStickPoint::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    const float half = static_cast<float>(mAnim->GetSize().Width) * 0.5f;
    Scene::AddEntity(BBox(-half, -half, half, half), pos, this);
}

void CStickPoint::Reset()
{
    mAnim->SetLayer(700);
    mAnim->SetAnimation(StickPointNames::kInactive);
    // The phase lands in 0..1; a phase of exactly 1 still maps to frame 0 through the modulo.
    mPhase = static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
    mAnim->SetFrame(FrameFromPhase());
    mRotationSpeed = 0.0f;
    mMode = 0;
    mHasPrevPhase = false;
    StopHighlight();
}

void CStickPoint::SetState(int state)
{
    int timeState[2] = {0, 0};
    // The animation's time state is kept across the switch, so the new look goes on from the same
    // point.
    mAnim->GetTimeState(timeState);
    switch (state) {
    case 0:
        mAnim->SetAnimation(StickPointNames::kInactive);
        break;
    case 1:
        mAnim->SetAnimation(StickPointNames::kActive);
        // Only the active state joins the per-tick set; Update leaves it again once the point is
        // no longer active and its spin has died down.
        Scene::AddDynamic(this);
        break;
    case 2:
        mAnim->SetAnimation(StickPointNames::kPossible);
        break;
    default:
        // An unknown state keeps the point as it was.
        LevelObjects::ReportCheck("stick_point", 169, "false");
        return;
    }
    mMode = state;
    mAnim->SetTimeState(timeState);
}

void CStickPoint::Highlight()
{
    // At most one highlight frame exists at a time, and it lives until StopHighlight.
    if (mHighlightFrame)
        return;
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    frame->SetSystemRate(Particle2::GetSystem(StickPointNames::kHighlightSystem), 1.0f);
    mHighlightFrame = frame;
}

bool CStickPoint::Update()
{
    if (mMode == 1) {
        const Vector2 d = gPlayerEntity ? gPlayerEntity->GetPos() - GetPos() : Vector2();
        // With the drone within 1/256 (Manhattan) of the point there is no direction, and the last
        // speed is kept.
        if (d.ManhattanLength() > 1.0f / 256.0f) {
            const float p = DirectionToPhase(d);
            // The first tick after activation only records the phase; later ticks set the speed to
            // twice the phase change.
            if (!mHasPrevPhase)
                mHasPrevPhase = true;
            else
                mRotationSpeed = (p - mPrevPhase) * 2.0f;
            mPrevPhase = p;
            if (std::fabs(mRotationSpeed) > 2.0f)
                LevelObjects::ReportCheck("stick_point", 81, "fabs(RotationSpeed) <= 2.0f");
        }
    } else {
        // Outside the active state the spin is capped at kMaxFreeSpin and slows by kSpinDecay a
        // tick; from the cap it takes about 500 ticks to stop.
        mRotationSpeed = std::clamp(mRotationSpeed, -kMaxFreeSpin, kMaxFreeSpin);
        mHasPrevPhase = false;
        if (std::fabs(mRotationSpeed) <= kSpinDecay) {
            mRotationSpeed = 0.0f;
            // Stopped, so the point leaves the per-tick set.
            return false;
        }
        mRotationSpeed = Approach(mRotationSpeed, 0.0f, kSpinDecay);
    }
    const float phase = mPhase + mRotationSpeed;
    // Wraps the phase back into 0..1.
    mPhase = phase - std::floor(phase);
    mAnim->SetFrame(FrameFromPhase());
    return true;
}

void CStickPoint::AddStateHash(SStateHash& hash) const
{
    hash.Add(mMode);
    hash.Add(mPhase);
    hash.Add(mPrevPhase);
    hash.Add(mHasPrevPhase);
    hash.Add(mRotationSpeed);
    hash.Add(mHighlightFrame != nullptr);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
