// The player start: aiming, launch, recoil and going idle off screen.
#include "space/objects/player_start.h"

#include <cmath>

#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/camera.h"
#include "space/world/envelope.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/sound.h"

SPlayerStartTweaks gPlayerStartTweaks;

void RegisterPlayerStartTweaks()
{
    // Each key is bound to the field's address, so a tweak changed at run time is seen by the next
    // Launch or Update that reads gPlayerStartTweaks.
    RegisterObjectTweak("PlayerStartAngleAcceleration", &gPlayerStartTweaks.AngleAcceleration, "PlayerStart");
    RegisterObjectTweak("PlayerStartParticle2Dist", &gPlayerStartTweaks.Particle2Dist, "PlayerStart");
    RegisterObjectTweak("PlayerStartVelocity", &gPlayerStartTweaks.Velocity, "PlayerStart");
    RegisterObjectTweak("PlayerStartVelocityTime", &gPlayerStartTweaks.VelocityTime, "PlayerStart");
    RegisterObjectTweak("PlayerStartReturnTime", &gPlayerStartTweaks.ReturnTime, "PlayerStart");
    RegisterObjectTweak("PlayerStartReturnAmp", &gPlayerStartTweaks.ReturnAmp, "PlayerStart");
    RegisterObjectTweak("PlayerStartDisableStickPoinsTime", &gPlayerStartTweaks.DisableStickPoinsTime, "PlayerStart");
}

CPlayerStart* CPlayerStart::Create()
{
    return new CPlayerStart();
}

CPlayerStart::CPlayerStart() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetAnimation(PlayerStartNames::kLook);
    mAnim->SetLayer(-10);
}

// A running emitter is left to the particle system, which ends it with the level.
CPlayerStart::~CPlayerStart() = default;

void CPlayerStart::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    const Animation::SSize size = mAnim->GetSize();
    // Half the look's pixel size. Both the scene box and the off-screen test in Update use it, so
    // a 64 x 48 look gives a box of ±32 by ±24 around the placement.
    mHalfSize = Vector2(static_cast<float>(size.Width), static_cast<float>(size.Height)) * 0.5f;
    Scene::AddEntity(BBox(-mHalfSize.x, -mHalfSize.y, mHalfSize.x, mHalfSize.y), pos, this);
}

// At the start angle π/2 (pointing +y) the sector argument is 3π/2 - π/2 = π, half way round the
// frames.
void CPlayerStart::ShowAngle()
{
    // Frames go round by angle starting from straight down, clockwise.
    mAnim->SetFrame(NearestSector(3.0f * kHalfPi - mAngle, mAnim->GetNumFrames()));
}

void CPlayerStart::Reset()
{
    mTime = 0.0f;
    // The start points along +y and, until SetDirection is called, has nothing to turn to.
    mAngle = mTargetAngle = kHalfPi;
    mLaunched = false;
    ShowAngle();
    mAnim->SetVisible(true);
    mAnim->ResetPosition(0.0f, 0.0f);
    // Update returns false once the start is spent, so each reset puts it back into the per-tick
    // updates.
    Scene::AddDynamic(this);
    // An emitter from the previous run is released only if the particle system still has it
    // registered. Either way the pointer is cleared.
    if (mEmitter && Particle2::IsRegistered(mEmitter))
        Particle2::ReleaseFrame(mEmitter, false, 0.0f);
    mEmitter = nullptr;
    mDone = false;
    mHidden = false;
}

void CPlayerStart::SetDirection(const Vector2& direction)
{
    // Aim is ignored once launched, so the launch keeps its angle. A near-zero aim such as
    // (0.0005, 0.0003), Manhattan length 0.0008 and below 1/1024, is also ignored, and the start
    // keeps turning to the previous target.
    if (mLaunched || direction.ManhattanLength() < 1.0f / 1024.0f)
        return;
    Vector2 unit = direction;
    unit.Normalize();
    mTargetAngle = UnitVectorAngle(unit);
}

Vector2 CPlayerStart::GetDirection()
{
    // Gives the current angle, which may still be turning, rather than the target.
    return {std::cos(mAngle), std::sin(mAngle)};
}

void CPlayerStart::Launch()
{
    // A second launch does nothing until Reset clears mLaunched.
    if (mLaunched)
        return;
    mLaunched = true;
    Sound::Play(PlayerStartNames::kStartSound, 0, false);
    const Vector2 dir(std::cos(mAngle), std::sin(mAngle));
    // The drone gets the launch velocity at once. The envelope below adds a boost of the same
    // amount, with a 0.01 s attack, a 0.5 s hold and a release of VelocityTime.
    if (gPlayerEntity && gPlayerEntity->GetBody())
        gPlayerEntity->GetBody()->SetVelocity(dir * gPlayerStartTweaks.Velocity);
    if (gPlayer) {
        SEnvelope boost;
        boost.Amount = gPlayerStartTweaks.Velocity;
        boost.Attack = 0.01f;
        boost.Hold = 0.5f;
        boost.Release = gPlayerStartTweaks.VelocityTime;
        gPlayer->AddSpeedEnvelope(kEnvelopeChannel, this, boost);
    }
    // The emitter sits Particle2Dist ahead along the launch direction, 32 units by default. Its
    // pointer is kept so Update can move it during the recoil and release it at the end.
    Particle2::SFrame* emitter = Particle2::CreateFrame();
    emitter->SetPosition(GetPos() + dir * gPlayerStartTweaks.Particle2Dist, mAngle);
    emitter->SetSystemRate(Particle2::GetSystem(PlayerStartNames::kDroneSystem), 1.0f);
    mEmitter = emitter;
}

bool CPlayerStart::Update()
{
    // Before the launch a tick only turns the start towards the target and always keeps ticking.
    if (!mLaunched) {
        // The difference is taken the short way round. From 0.1 to a target of 6.2 it is 6.1,
        // which becomes 6.1 - 2π ≈ -0.18: a small clockwise turn through 0.
        float diff = mTargetAngle - mAngle;
        if (diff > kPi)
            diff -= kTwoPi;
        else if (diff < -kPi)
            diff += kTwoPi;
        // Each tick counts as 0.01 s. At the default 360 degrees per second the step is 3.6
        // degrees, about 0.063 rad.
        const float step = gPlayerStartTweaks.AngleAcceleration * 0.01f * kPi / 180.0f;
        mAngle = WrapAngle(Approach(mAngle, mAngle + diff, step));
        ShowAngle();
        return true;
    }

    mTime += 0.01f;
    const Vector2 pos = GetPos();
    // The start hides when its box lies wholly beyond half the screen from the camera's view
    // position on either axis. Once hidden it is not tested again until Reset.
    if (!mHidden) {
        const SCamera& camera = gCamera;
        if (std::fabs(pos.x - camera.ViewPos.x) - mHalfSize.x > camera.ScreenWidth * 0.5f ||
            std::fabs(pos.y - camera.ViewPos.y) - mHalfSize.y > camera.ScreenHeight * 0.5f) {
            mAnim->SetVisible(false);
            mHidden = true;
        }
    }
    const Vector2 dir(std::cos(mAngle), std::sin(mAngle));
    // With the defaults, k is -50 at 0.25 s, so the look sits 50 units behind its place, and k is
    // back to 0 at 0.5 s.
    if (mTime <= gPlayerStartTweaks.ReturnTime) {
        // The recoil: back along the launch direction and home again within the recoil time.
        const float k = -gPlayerStartTweaks.ReturnAmp * std::sin(kPi * mTime / gPlayerStartTweaks.ReturnTime);
        mAnim->SetPosition(dir.x * k, dir.y * k);
        // The emitter moves with the look. At the deepest point it is 32 - 50 = -18 units along
        // the direction, just behind the start.
        if (mEmitter)
            mEmitter->SetPosition(pos + dir * (gPlayerStartTweaks.Particle2Dist + k), mAngle);
    } else {
        mAnim->ResetPosition(0.0f, 0.0f);
    }
    // mDone never clears before Reset, so the start goes idle at the first tick that is both past
    // DisableStickPoinsTime and hidden, whichever comes last.
    if (mTime > gPlayerStartTweaks.DisableStickPoinsTime)
        mDone = true;
    if (mDone && mHidden) {
        // The emitter is handed back to finish its live particles. Returning false takes the start
        // out of the per-tick updates.
        if (mEmitter)
            Particle2::ReleaseFrameWhenIdle(mEmitter);
        mEmitter = nullptr;
        return false;
    }
    return true;
}

void CPlayerStart::AddStateHash(SStateHash& hash) const
{
    hash.Add(mAngle);
    hash.Add(mTargetAngle);
    hash.Add(mLaunched);
    hash.Add(mHidden);
    hash.Add(mDone);
    hash.Add(mTime);
    // Only whether an emitter exists goes into the hash, not its address, which can differ between
    // runs.
    hash.Add(mEmitter != nullptr);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
