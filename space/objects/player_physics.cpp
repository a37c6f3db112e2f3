// The drone's flight component: per-tick steering, spin, speed factor and movement modes; contacts, the
// stick-point link, orbit counting for the level script and the orbit preview with its draw hook.
#include "space/objects/player_physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/game_shell.h"
#include "space/foundation/base/error_report.h"
#include "space/objects/goal_star.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/world/animation.h"
#include "space/world/camera.h"
#include "space/world/image_lookup.h"
#include "space/world/obj_tree.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"
#include "space/world/type_flags.h"
#include "space/world/world_clock.h"

// Flies the drone one fixed tick at a time. Tick checks the link distance, picks and links stick
// points, advances spin, star speed-up and speed envelopes, then runs the movement mode. Free
// flight copies the component into an SFlightState, passes it to Steer, and writes the velocity
// and time scale back to the body. Steer changes only that state apart from broadcasting the speed
// factor, so ComputePreview can run it forward on a copy to plot the orbit preview, which Draw
// interpolates between the last two previews. Contacts arrive through PM_BodyContact and choose a
// bounce, slide, trigger or damage by material, and collisions are broadcast to the drone's other
// components.
SFlightTweaks gFlightTweaks;

void RegisterFlightTweaks()
{
    // The last six tweaks are registered with an empty group; the rest go under Player.
    RegisterObjectTweakWithin("MaxStarSpeedup", &gFlightTweaks.MaxStarSpeedup, "Player", 0.0f, 10.0f);
    RegisterObjectTweak("AttachSpeedupTime", &gFlightTweaks.AttachSpeedupTime, "Player");
    RegisterObjectTweakWithin("AttachSpeedupMult0", &gFlightTweaks.AttachSpeedupMult0, "Player", 0.0f, 10.0f);
    RegisterObjectTweakWithin("AttachSpeedupMult1000", &gFlightTweaks.AttachSpeedupMult1000, "Player", 0.0f, 10.0f);
    RegisterObjectTweakWithin("StickPointAccel", &gFlightTweaks.StickPointAccel, "Player", 0.0f, 20.0f);
    RegisterObjectTweak("OrbitRadiusAt0", &gFlightTweaks.OrbitRadiusAt0, "Player");
    RegisterObjectTweak("OrbitRadiusAt2000", &gFlightTweaks.OrbitRadiusAt2000, "Player");
    RegisterObjectTweak("BasicMaximumSpeed", &gFlightTweaks.BasicMaximumSpeed, "Player");
    RegisterObjectTweak("SlideSpeedupTime", &gFlightTweaks.SlideSpeedupTime, "Player");
    RegisterObjectTweak("SlideSpeedup", &gFlightTweaks.SlideSpeedup, "Player");
    RegisterObjectTweak("SlideAngle", &gFlightTweaks.SlideAngle, "Player");
    RegisterObjectTweak("OrbitCorrectionPower", &gFlightTweaks.OrbitCorrectionPower, "Player");
    RegisterObjectTweak("Restitution0", &gFlightTweaks.Restitution0, "Player");
    RegisterObjectTweak("Frequency0", &gFlightTweaks.Frequency0, "Player");
    RegisterObjectTweak("Roughness0", &gFlightTweaks.Roughness0, "Player");
    RegisterObjectTweak("Restitution1", &gFlightTweaks.Restitution1, "Player");
    RegisterObjectTweak("StarSlowdown", &gFlightTweaks.StarSlowdown, "Player");
    RegisterObjectTweak("StarSpeedupPower", &gFlightTweaks.StarSpeedupPower, "Player");
    RegisterObjectTweak("DeadlyWallDamage", &gFlightTweaks.DeadlyWallDamage, "Player");
    RegisterObjectTweak("RotationDamping", &gFlightTweaks.RotationDamping, "");
    RegisterObjectTweak("MinRotationSpeed", &gFlightTweaks.MinRotationSpeed, "");
    RegisterObjectTweak("MinRotationSpeedRage", &gFlightTweaks.MinRotationSpeedRage, "");
    RegisterObjectTweak("LinkBreakDistance", &gFlightTweaks.LinkBreakDistance, "");
    RegisterObjectTweak("StarSpeedupRemap", &gFlightTweaks.StarSpeedupRemap, "");
    RegisterObjectTweak("MouseGravity", &gFlightTweaks.MouseGravity, "");
}

namespace {

// The orbit preview's marks while the drone holds its link and where it would fly if it let go.
constexpr const char* kHoldHint = "orbit_hint_hold";
constexpr const char* kReleaseHint = "orbit_hint_release";

constexpr float kMaxSpin = 1e4f;   // radians per second; beyond it the spin only grows toward inf
constexpr int kLinkFadeTicks = 10; // a new link's pull fades in over these ticks
constexpr int kUnlinkTicks = 5;    // the trail stays white this long after letting go
// The release marks linger this many ticks after the link ends; a collision cuts them off at once.
constexpr int kReleaseHintTicks = 100;
// While sliding, the slide sound plays at most once per this many ticks.
constexpr int kSlideSoundTicks = 50;
constexpr uint32_t kLinkTrailColor = 0xFFFFDC44u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kSelectMargin = 40.0f;      // world units added to the query box
constexpr float kReleaseRayLength = 345.5f; // world units
constexpr int kPreviewLayer = 5;

// The z part of the 2D cross product: positive when b lies counterclockwise of a.
float Cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Reflects v across a surface with unit normal n. Example: v (3, -4) and n (0, 1) give v.n = -4
// and a result of (3, 4).
Vector2 Mirror(const Vector2& v, const Vector2& n)
{
    return v - n * (2.0f * v.Dot(n));
}

// The point's place in the level's creation order: what the level script gets instead of an address.
int CreationIndex(const Scene::CEntity* entity)
{
    // A linear search over Scene::Ents; an entity that is not in the list gives -1.
    const auto found = std::find(Scene::Ents.begin(), Scene::Ents.end(), entity);
    return found == Scene::Ents.end() ? -1 : static_cast<int>(found - Scene::Ents.begin());
}

// Envelope sets key their sources by int; both halves of the address count.
int SourceKey(const void* source)
{
    // Example: the address 0x100000002 gives its low word 2 XOR its high word 1, which is 3.
    const auto bits = reinterpret_cast<uintptr_t>(source);
    return static_cast<int>(static_cast<uint32_t>(bits ^ (static_cast<uint64_t>(bits) >> 32)));
}

} // namespace

// Two preview buffers are kept so that drawing can blend the previous preview into the current
// one.
CPlayerPhysics::CPlayerPhysics(CCompoundEntity* owner)
    : CComponent<CCompoundEntity>(owner), mPreview(new Vector2[kPreviewPoints]),
      mPrevPreview(new Vector2[kPreviewPoints])
{
    mPreviewInstance.reset(Animation::CreateInstance(owner));
    mPreviewInstance->SetLayer(kPreviewLayer);
    // The animation instance calls Draw with this component whenever the layer is drawn.
    mPreviewInstance->SetUpdateCallback(this, Draw);
    PreloadImages({kHoldHint, kReleaseHint});
    Reset();
}

CPlayerPhysics::~CPlayerPhysics() = default;

// Reset installs this component as the body's material filter, so contacts with materials 6, 7 and
// 2001 are rejected here.
bool CPlayerPhysics::Accept(int material)
{
    return material != 6 && material != 7 && material != 2001;
}

void CPlayerPhysics::AddStateHash(SStateHash& hash) const
{
    hash.Add(mSlideCountdown);
    hash.Add(mMovementMode);
    hash.Add(mModePoint);
    // The stick points by place, never by address.
    hash.Add(CreationIndex(mTargetStickPoint));
    hash.Add(CreationIndex(mLinkedStickPoint));
    hash.Add(mStarSpeedup);
    hash.Add(mRotation);
    hash.Add(mAngularVelocity);
    hash.Add(mMinSpinSpeed);
    hash.Add(mAimPoint);
    hash.Add(mPrevButton);
    hash.Add(mButton);
    hash.Add(mButtonLatch);
    hash.Add(mOrbitAngle);
    hash.Add(mSlideSoundTimer);
    hash.Add(mLastVelocity);
    hash.Add(mSpiralBlend);
    hash.Add(mSpiralStartVelocity);
    hash.Add(mPreviewCount);
    for (int i = 0; i < mPreviewCount; ++i)
        hash.Add(mPreview[i]);
    hash.Add(mLinkAge);
    hash.Add(mUnlinkCountdown);
    hash.Add(mReleaseHintTimer);
    hash.Add(mEnvelopes.Value);
}

void CPlayerPhysics::SendNoPayload(int id)
{
    char scratch = 0; // read by no handler
    mOwner->Broadcast(id, &scratch);
}

void CPlayerPhysics::Reset()
{
    mStarSpeedup = mRotation = mAngularVelocity = 0.0f;
    mMovementMode = 0;
    mSlideCountdown = 0;
    mTargetStickPoint = mLinkedStickPoint = nullptr;
    mEnvelopes = SEnvelopeSet();
    mMinSpinSpeed = gFlightTweaks.MinRotationSpeed;
    mButton = mPrevButton = false;
    // The latch makes a button still held from before the reset count only after it has been
    // released.
    mButtonLatch = true;
    mOrbitAngle = 0.0f;
    mAimPoint = mLastVelocity = mReleaseHintPos = Vector2(0, 0);
    mSlideSoundTimer = mPreviewCount = mTickCounter = mReleaseHintTimer = mLinkAge = mUnlinkCountdown = 0;
    // The next preview is also copied into the previous buffer, so interpolation does not start
    // from stale points.
    mPreviewRestart = true;
    if (Physics::IBody* body = mOwner->GetBody()) {
        body->SetMaterialFilter(this);
        body->SetEnabled(true);
    }
}

void CPlayerPhysics::OnMessage(int id, void* payload)
{
    Physics::IBody* body = mOwner->GetBody();
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_CollectAnimations:
        CCompoundEntity::AddAnimation(*static_cast<SAniCollection*>(payload), mPreviewInstance.get());
        break;
    case PM_BodyContact: {
        // The payload points to a pointer to the contact list; only the first eight contacts are
        // handled.
        const Physics::SContacts& contacts = **static_cast<const Physics::SContacts**>(payload);
        for (int i = 0; i < contacts.Count && i < 8; ++i)
            OnContact(contacts.Contacts[i]);
        break;
    }
    case PM_Update:
        Tick(static_cast<bool*>(payload));
        break;
    case PM_SetMovementMode: {
        // Mode 3 is reached only when Brake or Spiral has stopped the drone, and after that every
        // mode request is ignored.
        if (mMovementMode == 3)
            break;
        const auto& mode = *static_cast<const SMovementModeMsg*>(payload);
        mMovementMode = mode.Mode;
        mModePoint = mode.Point;
        // A new mode restarts the spiral blend from the current velocity and drops both the target
        // and the link.
        mSpiralBlend = 0;
        mSpiralStartVelocity = body ? body->GetVelocity() : Vector2();
        mTargetStickPoint = mLinkedStickPoint = nullptr;
        break;
    }
    case PM_Collision: {
        const auto& collision = *static_cast<const SPlayerCollision*>(payload);
        mReleaseHintTimer = 0;
        // A hit spins the drone by the velocity along the wall (radians per second).
        if (body)
            mAngularVelocity = -Cross(collision.Normal, body->GetVelocity()) / 30.0f;
        break;
    }
    case PM_StarCollected:
        // The gain shrinks as stars add up: from 0 a star adds the whole power P, and the next one
        // adds P / (P + 1).
        mStarSpeedup += gFlightTweaks.StarSpeedupPower / (mStarSpeedup + 1.0f);
        break;
    case PM_RageChanged:
        // The payload is a bool that is true while the drone is raging.
        mMinSpinSpeed =
            *static_cast<const bool*>(payload) ? gFlightTweaks.MinRotationSpeedRage : gFlightTweaks.MinRotationSpeed;
        break;
    case PM_Death:
        if (body) {
            body->SetVelocity(Vector2(0, 0));
            body->SetEnabled(false);
        }
        mOwner->ResetPos(mOwner->GetPos());
        break;
    case PM_TrailLook: {
        auto& look = *static_cast<STrailLook*>(payload);
        uint32_t color = 0;
        bool set = false;
        if (mLinkedStickPoint) {
            // For link ages 1 to 5 the trail shows opaque white, then the link colour; after
            // letting go it stays white for kUnlinkTicks.
            color = mLinkAge >= 1 && mLinkAge <= 5 ? kOpaqueWhite : kLinkTrailColor;
            set = true;
        } else if (mUnlinkCountdown > 0) {
            color = kOpaqueWhite;
            set = true;
        }
        // The colour is taken only when no priority above 1 has claimed the look, and taking it
        // claims priority 1.
        if (set && look.Priority <= 1) {
            look.Color = color;
            look.Priority = 1;
        }
        break;
    }
    case PM_AddSpeedEnvelope: {
        const auto& add = *static_cast<const SSpeedEnvelopeMsg*>(payload);
        // Envelopes are keyed by channel and by the folded source address, so a remove must name
        // the same channel and source.
        mEnvelopes.Add(add.Envelope, static_cast<unsigned>(add.Channel), SourceKey(add.Source));
        break;
    }
    case PM_RemoveSpeedEnvelope: {
        const auto& remove = *static_cast<const SRemoveSpeedEnvelopeMsg*>(payload);
        mEnvelopes.Remove(static_cast<unsigned>(remove.Channel), SourceKey(remove.Source));
        break;
    }
    case PM_DroneLook: {
        auto& look = *static_cast<SAnimationLook*>(payload);
        const int frames = Animation::GetAniDef("dron")->GetNumFrames();
        // The drone's picture repeats six times per turn.
        if (frames > 0)
            look.Frame = static_cast<int>(static_cast<float>(frames) * mRotation * 6.0f / kTwoPi + 0.5f) % frames;
        break;
    }
    case PM_Control:
        OnControl(*static_cast<const SControlMsg*>(payload));
        break;
    default:
        break;
    }
}

void CPlayerPhysics::OnControl(const SControlMsg& control)
{
    mAimPoint = control.Aim;
    // While waiting for input, mButton still holds the last tick's state, so comparing it with
    // ButtonHeld finds the press edge (no player start) or the release edge (a player start aims
    // and launches).
    if (GameState == EGS_WaitingForInput) {
        const auto& starts = Game::gContext.PlayerStarts;
        if (starts.empty()) {
            if (control.ButtonHeld && !mButton) {
                Game::BeginPlay();
                Game::Shell().UpdateProgressHint();
            }
        } else if (auto* ps = dynamic_cast<IPlayerStart*>(starts.front()); !ps) {
            LevelObjects::ReportCheck("co_player_physics", 932, "ps");
        } else {
            ps->SetDirection(control.Aim - mOwner->GetPos());
            if (!control.ButtonHeld && mButton) {
                ps->Launch();
                Game::BeginPlay();
                Game::Shell().UpdateProgressHint();
            }
        }
    }
    // A button held across a reset or a broken link counts only after it has been released once.
    if (!mButtonLatch)
        mButton = control.ButtonHeld;
    else if (!control.ButtonHeld)
        mButtonLatch = false;
}

// ---- per tick ------------------------------------------------------------------------------------------

void CPlayerPhysics::Tick(bool* keepTicking)
{
    Physics::IBody* body = mOwner->GetBody();
    // The velocity is stored before steering; DrawReleaseMarks turns from it toward the new
    // velocity.
    mLastVelocity = body ? body->GetVelocity() : Vector2();

    // Beyond the break distance the button is dropped and latched, so SelectAndLink lets go of the
    // point in this same tick.
    if (mLinkedStickPoint) {
        const float breakSq = gFlightTweaks.LinkBreakDistance * gFlightTweaks.LinkBreakDistance;
        if ((mLinkedStickPoint->GetPos() - mOwner->GetPos()).LengthSq() > breakSq) {
            Sound::Play("link_break", 0, false);
            mButton = false;
            mButtonLatch = true;
        }
    }
    if (mSlideSoundTimer > 0)
        --mSlideSoundTimer;
    // While the slide countdown runs, the ramp is reported on every tick, not only on contact.
    if (mSlideCountdown != 0)
        SendNoPayload(PM_OnRamp);
    // The preview is emptied each tick; only free flight while linked fills it again.
    mPreviewCount = 0;

    SelectAndLink();

    mEnvelopes.Update(kObjectTick);

    mRotation += mAngularVelocity * kObjectTick;
    // Kept within one turn so the frame conversion never sees a huge or negative angle.
    mRotation = std::fmod(mRotation, kTwoPi);
    if (mRotation < 0.0f)
        mRotation += kTwoPi;
    // Rounding can turn a tiny negative remainder plus 2 pi into exactly 2 pi, and a NaN fails the
    // test as well; both become 0.
    if (!(mRotation < kTwoPi))
        mRotation = 0.0f;
    // A damping below 1 makes the spin grow; it is capped so it never reaches inf.
    mAngularVelocity /= std::pow(gFlightTweaks.RotationDamping, kObjectTick);
    mAngularVelocity = std::clamp(mAngularVelocity, -kMaxSpin, kMaxSpin);
    // The minimum is given in degrees per second: 90 becomes pi/2 radians per second. The sign is
    // kept, and a spin of exactly 0 goes positive.
    const float minSpin = mMinSpinSpeed * kPi / 180.0f;
    if (std::fabs(mAngularVelocity) < minSpin)
        mAngularVelocity = mAngularVelocity < 0.0f ? -minSpin : minSpin;

    // The star speed-up drains linearly and stops at 0.
    mStarSpeedup = std::max(mStarSpeedup - gFlightTweaks.StarSlowdown * kObjectTick, 0.0f);

    switch (mMovementMode) {
    case 0:
        FreeFlight();
        break;
    case 1:
        Brake();
        break;
    case 2:
        Spiral();
        break;
    default:
        break;
    }

    *keepTicking = true;
    mPrevButton = mButton;
    ++mTickCounter;
    // While linked the release hint timer is held full; after letting go it counts down.
    if (mLinkedStickPoint)
        mReleaseHintTimer = kReleaseHintTicks;
    else if (mReleaseHintTimer > 0)
        --mReleaseHintTimer;
}

SFlightState CPlayerPhysics::MakeFlightState() const
{
    // The state holds everything Steer reads, so a copy can be steered without touching the
    // component.
    SFlightState state;
    state.Pos = mOwner->GetPos();
    state.StarSpeedup = mStarSpeedup;
    state.Linked = mLinkedStickPoint != nullptr;
    state.StickPoint = mLinkedStickPoint ? mLinkedStickPoint->GetPos() : Vector2();
    const Physics::IBody* body = mOwner->Body.get();
    state.Velocity = body ? body->GetVelocity() : Vector2();
    state.EnvelopeValue = mEnvelopes.Value;
    state.SlideCountdown = mSlideCountdown;
    state.LinkAge = mLinkAge;
    state.Owner = mOwner;
    return state;
}

void CPlayerPhysics::Steer(SFlightState& s)
{
    const float starSpeedup = std::min(s.StarSpeedup, gFlightTweaks.MaxStarSpeedup);
    // With remap r and cap M this is 1 + (1 - r) x stars + r x M: with r = 0 it follows the stars,
    // and with r = 1 it is fixed at 1 + M.
    float factor = 1.0f + (1.0f - gFlightTweaks.StarSpeedupRemap) * starSpeedup +
                   gFlightTweaks.StarSpeedupRemap * gFlightTweaks.MaxStarSpeedup;
    // The factor goes out by pointer, so components answering PM_SpeedFactor may change it before
    // it is used below.
    if (s.Owner)
        s.Owner->Broadcast(PM_SpeedFactor, &factor);

    Vector2 v = s.Velocity;
    CheckVector2(v);

    float maxSpeed = std::max(gFlightTweaks.BasicMaximumSpeed, s.EnvelopeValue / factor);
    // The slide bonus falls off with the countdown. Example: a SlideSpeedupTime of 0.5 starts the
    // countdown at 50, giving the full SlideSpeedup; at 25 it gives half.
    if (s.SlideCountdown != 0) {
        maxSpeed += gFlightTweaks.SlideSpeedup *
                    std::min(static_cast<float>(s.SlideCountdown) / (gFlightTweaks.SlideSpeedupTime * 100.0f), 1.0f);
        --s.SlideCountdown;
    }
    // The body never exceeds the basic speed in its own time: a faster allowance stretches its time instead.
    factor = factor + maxSpeed / gFlightTweaks.BasicMaximumSpeed - 1.0f;

    if (s.Linked) {
        const Vector2 d = s.StickPoint - s.Pos;
        const float dist = d.Length();
        // A drone almost on the point is not pulled, which also keeps the division below away from
        // zero.
        if (dist > 0.0625f) {
            const Vector2 u = d / dist;
            const float accel = factor * gFlightTweaks.StickPointAccel;
            // LinkAge starts at 1 on a new link, so the pull fades in from 0.1 to 1 over ten
            // steps.
            const float t = static_cast<float>(s.LinkAge) / static_cast<float>(kLinkFadeTicks);
            if (v.Dot(u) >= 0.0f) {
                v += u * (accel * t);
            } else {
                // Moving away from the point: turn around it on an orbit whose radius depends on speed.
                const float speed = v.Length();
                // The radius is interpolated linearly on the effective speed factor x speed, so an
                // effective speed of 1000 lies halfway between the two radii.
                const float radius =
                    gFlightTweaks.OrbitRadiusAt0 +
                    (gFlightTweaks.OrbitRadiusAt2000 - gFlightTweaks.OrbitRadiusAt0) * factor * speed / 2000.0f;
                float w = factor * speed / radius / 100.0f * t;
                if (Cross(u, v) <= 0.0f)
                    w = -w;
                const float e = dist - radius;
                // The correction weight grows with the distance from the orbit radius: outside it
                // is capped at 1, inside it is not. With radius 100, a distance of 150 or of 50
                // both give 0.5. With a positive OrbitCorrectionPower a drone exactly on the
                // radius is not turned.
                const float k = e >= 0.0f ? std::min(e / radius, 1.0f) : -e / radius;
                w *= std::pow(k, gFlightTweaks.OrbitCorrectionPower);
                const float c = std::cos(w);
                const float sn = std::sin(w);
                // This rotates by -w, so a positive w turns the velocity clockwise.
                v = Vector2(c * v.x + sn * v.y, c * v.y - sn * v.x);
            }
            CheckVector2(v);
            s.LinkAge = std::min(s.LinkAge + 1, kLinkFadeTicks);
        }
    }

    // Above the basic speed the velocity is cut back to it; below, it gains 3 units per step up to
    // it. Example: with a basic speed of 500, 200 becomes 203. Speeds under 1/1024 are left alone.
    const float speed = v.Length();
    if (speed > gFlightTweaks.BasicMaximumSpeed)
        v *= gFlightTweaks.BasicMaximumSpeed / speed;
    else if (speed > 1.0f / 1024.0f)
        v *= std::min(speed + 3.0f, gFlightTweaks.BasicMaximumSpeed) / speed;
    s.Velocity = v;
    s.Factor = factor;
}

void CPlayerPhysics::FreeFlight()
{
    SFlightState state = MakeFlightState();
    Steer(state);
    // Steer counts down the slide and ages the link on its copy, so both are written back.
    mSlideCountdown = state.SlideCountdown;
    mLinkAge = state.LinkAge;
    if (Physics::IBody* body = mOwner->GetBody()) {
        body->SetVelocity(state.Velocity);
        // The factor from Steer becomes the body's time scale, which lets the drone cover more
        // ground without a faster velocity.
        body->SetTimeScale(state.Factor);
    }
    CountOrbits();
    if (!mLinkedStickPoint) {
        // Without a link the next preview starts over, with nothing from the last one to blend
        // from.
        mPreviewRestart = true;
        return;
    }
    ComputePreview(state);
}

void CPlayerPhysics::Brake()
{
    Physics::IBody* body = mOwner->GetBody();
    if (!body)
        return;
    Vector2 v = body->GetVelocity();
    const float speed = v.Length();
    if (speed > 1.0f) {
        if (speed > 4000.0f)
            v *= 4000.0f / speed;
        // Example: at speed 3000 the velocity is scaled by 0.97 - 0.5 = 0.47; at 1000 by about
        // 0.80; speeds above 4000 are first cut to 4000, which gives 0.30.
        v *= 0.97f - std::min(speed, 4000.0f) / 6000.0f;
        body->SetVelocity(v);
        return;
    }
    body->SetVelocity(Vector2(0, 0));
    // Once nearly still the drone stops, enters the final mode 3 and leaves a goal star at the
    // camera's view position.
    mMovementMode = 3;
    CGoalStar::Create(gCamera.ViewPos);
}

void CPlayerPhysics::Spiral()
{
    Physics::IBody* body = mOwner->GetBody();
    if (!body)
        return;
    // The spiral's velocity is blended in from the velocity at the mode switch over 100 ticks.
    mSpiralBlend = std::min(mSpiralBlend + 1, 100);
    const Vector2 pos = mOwner->GetPos();
    const Vector2 d = mModePoint - pos;
    const float manhattan = std::fabs(d.x) + std::fabs(d.y);
    // Arrival is judged by Manhattan distance: within 3 units the level ends and the drone stops.
    if (manhattan <= 3.0f) {
        Game::EndLevel(100, false); // checks that the level is finishing with a reason
        CGoalStar::Create(pos);
        body->SetVelocity(Vector2(0, 0));
        mMovementMode = 3;
        return;
    }
    const Vector2 bodyVelocity = body->GetVelocity();
    if (manhattan <= 55.0f) {
        // Within 55 units the drone heads straight for the point at 90% of its speed, at least 9
        // units per second. The distance here exceeds 3, so the division is safe from zero.
        body->SetVelocity(d / d.Length() * (0.9f * std::max(bodyVelocity.Length(), 10.0f)));
        return;
    }
    const Vector2 r = pos - mModePoint;
    const float dist = r.Length();
    Vector2 v = bodyVelocity;
    // The sign of this cross product tells which way the drone circles the point, and it decides
    // the side of the step below.
    const float c = v.y * r.x - v.x * r.y;
    v -= r * 0.01f;
    // Example: at a distance of 100 the target is 0.75 of the basic speed; from about 167 out it
    // is the full basic speed, and near the point it never drops below a quarter of it.
    const float targetSpeed = std::clamp((dist + 100.0f) * gFlightTweaks.BasicMaximumSpeed * 0.75f / 200.0f,
                                         gFlightTweaks.BasicMaximumSpeed / 4.0f, gFlightTweaks.BasicMaximumSpeed);
    const auto scaleTo = [](Vector2 a, float length) {
        const float l = a.Length();
        return l > 0.0f ? a * (length / l) : a;
    };
    v = scaleTo(v, targetSpeed);
    const float a = std::atan2(r.x, r.y) + kPi / 2.0f + (c < 0.0f ? 0.02f : -0.02f);
    const float radius = std::max(dist - 1.0f, 0.0f);
    // q lies one unit nearer the point and 0.02 radians round from the drone, so following it
    // spirals inward.
    const Vector2 q = mModePoint + Vector2(-std::cos(a), std::sin(a)) * radius;
    const Vector2 w = scaleTo((q - pos) / kObjectTick, targetSpeed);
    // Of the inward-pulled velocity and the step toward q, the one with less outward motion is
    // kept.
    const Vector2 taken = v.Dot(r) < w.Dot(r) ? v : w;
    body->SetVelocity(mSpiralStartVelocity +
                      (taken - mSpiralStartVelocity) * (static_cast<float>(mSpiralBlend) / 100.0f));
}

// ---- contacts -------------------------------------------------------------------------------------------

void CPlayerPhysics::SendCollision(const Physics::SContact& contact, bool hard)
{
    SPlayerCollision message{contact.Point, contact.Normal, contact.Material, hard};
    mOwner->Broadcast(PM_Collision, &message);
}

Vector2 CPlayerPhysics::Bounce(const Vector2& v, const Vector2& n, float restitution, float cosine) const
{
    // Without a link every bounce is a plain mirror scaled by the restitution.
    if (!mLinkedStickPoint)
        return Mirror(v, n) * restitution;
    const Vector2 p = mLinkedStickPoint->GetPos();
    const Vector2 x = mOwner->GetPos();
    const Physics::IBody* body = mOwner->Body.get();
    const float r = body ? body->GetRadius() : 0.0f;
    // A hit is shallow when it strikes the wall more than SlideAngle away from its normal.
    const bool shallow = -cosine <= std::cos(gFlightTweaks.SlideAngle * kPi / 180.0f);
    if (shallow && n.Dot(p - x) > -r)
        return Mirror(v, n) * restitution;
    // A drone sitting on the point has no orbit direction to push along, so it gets a plain mirror
    // with Restitution0.
    if (std::fabs(x.x - p.x) + std::fabs(x.y - p.y) < 1.0f / 512.0f)
        return Mirror(v, n) * gFlightTweaks.Restitution0;
    // Pushed off along the orbit, away from the wall.
    const Vector2 d = x - p;
    Vector2 t(-d.y, d.x);
    if (t.Dot(n) < 0.0f)
        t = -t;
    // The push is the orbit tangent plus 100 along the normal. For a point 100 away, that vector
    // has length 100 x sqrt(2), so the speed stays |v|.
    return (t + n * 100.0f) * (v.Length() / (std::sqrt(2.0f) * d.Length()));
}

void CPlayerPhysics::OnContact(const Physics::SContact& contact)
{
    Physics::IBody* body = mOwner->GetBody();
    if (!body)
        return;
    Vector2 v = body->GetVelocity();
    // Almost still drones are skipped, which also keeps the cosine below away from a division by
    // zero.
    if (v.LengthSq() < 1.0f / 2048.0f)
        return;
    const Vector2 n = contact.Normal;
    const float c = v.Dot(n) / v.Length(); // negative for a hit
    const int material = contact.Material;

    // Materials 1000 to 2000 are triggers: they are passed to the level script and the velocity is
    // left as it is.
    if (material >= 1000 && material <= 2000) {
        Game::RaiseScriptEventInt("OnTrigger", material);
        return;
    }
    switch (material) {
    case 1:
        // A hit within SlideAngle of the normal bounces; a glancing one slides. Example: a
        // SlideAngle of 45 gives 0.707, so a head-on hit with c = -1 bounces.
        if (-c > std::cos(gFlightTweaks.SlideAngle * kPi / 180.0f)) {
            v = Mirror(v, n) * gFlightTweaks.Restitution1;
            Sound::Play(Sound::RandomVariant("bounce", 0, 1), 0, false);
            body->SetVelocity(v);
            SendCollision(contact, true);
        } else {
            if (mSlideSoundTimer == 0)
                Sound::Play("slide", 5, false);
            // Along the wall with a push of 1/128 unit per second away from it.
            v = v - n * (v.Dot(n) - 1.0f / 128.0f);
            // Each sliding contact restarts the slide boost at its full count, which Steer counts
            // down once per step.
            mSlideCountdown = static_cast<int>(gFlightTweaks.SlideSpeedupTime * 100.0f);
            mSlideSoundTimer = kSlideSoundTicks;
            body->SetVelocity(v);
            SendCollision(contact, false);
            SendNoPayload(PM_OnRamp);
        }
        return;
    case 0:
        // Materials 0, 8 and 4 use Bounce, which while linked pushes the drone along its orbit
        // instead of mirroring it.
        v = Bounce(v, n, gFlightTweaks.Restitution0, c);
        Sound::Play("collision_bounce", 8, false);
        body->SetVelocity(v);
        SendCollision(contact, true);
        return;
    case 8:
        v = Bounce(v, n, 1.0f, c);
        Sound::Play("bounce_simple_ramp", 8, false);
        body->SetVelocity(v);
        SendCollision(contact, true);
        return;
    case 4:
        v = Bounce(v, n, 1.0f, c);
        body->SetVelocity(v);
        SendCollision(contact, true);
        return;
    case 2:
        // Material 2 mirrors at full speed and deals damage only when the contact's side is 2.
        v = Mirror(v, n);
        body->SetVelocity(v);
        SendCollision(contact, true);
        if (contact.Side == 2) {
            SDamageMsg damage{gFlightTweaks.DeadlyWallDamage, 0, 1};
            mOwner->Broadcast(PM_Damage, &damage);
        }
        return;
    // These materials leave the velocity untouched.
    case 6:
    case 2001:
    case 2002:
        return;
    default:
        body->SetVelocity(v);
        return;
    }
}

// ---- stick points -------------------------------------------------------------------------------------

void CPlayerPhysics::SelectAndLink()
{
    const bool noStarts = Game::gContext.PlayerStarts.empty();
    // While waiting for input, a point is picked only when the game waits for input and the level
    // has no player start.
    if (GameState == EGS_WaitingForInput && !(Game::gWaitingForInput && noStarts))
        return;

    const Vector2 pos = mOwner->GetPos();
    const float reach = gFlightTweaks.LinkBreakDistance + kSelectMargin;
    const float breakSq = gFlightTweaks.LinkBreakDistance * gFlightTweaks.LinkBreakDistance;
    Scene::CEntity* candidate = nullptr;
    {
        const Scene::SQueryResult found = Scene::FindEntities(
            BBox(pos.x - reach, pos.y - reach, pos.x + reach, pos.y + reach), ETF_StickPoint, ETF_Inactive);
        // The limit is the break distance squared less 40 (units squared), as the aim has always been judged.
        float best = breakSq - kSelectMargin;
        for (unsigned i = 0; i < found.GetSize(); ++i) {
            Scene::CEntity* point = found.Get(i);
            // Only points within break distance of the drone count; of those, the one nearest the
            // aim wins.
            if ((point->GetPos() - pos).LengthSq() > breakSq)
                continue;
            const float aimSq = (point->GetPos() - mAimPoint).LengthSq();
            if (aimSq < best) {
                best = aimSq;
                candidate = point;
            }
        }
        // The result is let go here, before any script event could query the scene.
    }

    // A new target raises the script event and is broadcast. The retarget sound plays only when an
    // old target is replaced.
    if (candidate != mTargetStickPoint) {
        Game::RaiseScriptEvent("OnStickPointSelect");
        if (mTargetStickPoint)
            Sound::Play(Sound::RandomVariant("retarget", 0, 1), 0, false);
        mTargetStickPoint = candidate;
        mOwner->Broadcast(PM_TargetChanged, mTargetStickPoint);
    }

    // Linking and letting go happen only while playing.
    if (GameState != EGS_Playing)
        return;
    // Letting go resets the orbit count and starts the white trail countdown.
    if (!mButton && mLinkedStickPoint) {
        mLinkAge = 1;
        mLinkedStickPoint = nullptr;
        mOwner->Broadcast(PM_LinkChanged, nullptr);
        mOrbitAngle = 0.0f;
        mUnlinkCountdown = kUnlinkTicks;
        Game::RaiseScriptEvent("OnEndAccelToStickPoint");
    } else if (mButton && !mLinkedStickPoint) {
        if (!mTargetStickPoint) {
            // The no-target sound plays only on the tick the button goes down, not while it is
            // held.
            if (!mPrevButton)
                Sound::Play("link_no_target", 0, false);
        } else {
            if (mTargetStickPoint != mLinkedStickPoint)
                mLinkAge = 1;
            mLinkedStickPoint = mTargetStickPoint;
            mOwner->Broadcast(PM_LinkChanged, mLinkedStickPoint);
            Game::RaiseScriptEvent("OnAccelToStickPoint");
        }
    }
    if (mUnlinkCountdown > 0)
        --mUnlinkCountdown;
}

void CPlayerPhysics::CountOrbits()
{
    Scene::CEntity* point = mLinkedStickPoint;
    if (!point)
        return;
    const Vector2 p = point->GetPos();
    Vector2 a = mOwner->GetPrevPos() - p;
    Vector2 b = mOwner->GetPos() - p;
    // A step that starts or ends almost on the point is not counted, since it has no direction to
    // normalise.
    if (a.ManhattanLength() > 1.0f / 256.0f && b.ManhattanLength() > 1.0f / 256.0f) {
        a = a / a.Length();
        b = b / b.Length();
        // Rounding can carry the sine of the step just past 1.
        mOrbitAngle += std::asin(std::clamp(a.y * b.x - b.y * a.x, -1.0f, 1.0f));
    }
    // Each full turn raises the event once, and a reply of 1 highlights the point. Example: an
    // angle of 6.5 gives one turn and leaves a remainder of about 0.217.
    const int turns = static_cast<int>(std::fabs(mOrbitAngle) / kTwoPi);
    for (int i = 0; i < turns; ++i)
        if (Game::RaiseScriptEventInt("OnLinkCircle", CreationIndex(point)) == 1)
            if (auto* stickPoint = dynamic_cast<IStickPoint*>(point))
                stickPoint->Highlight();
    mOrbitAngle = std::fmod(mOrbitAngle, kTwoPi);
}

void CPlayerPhysics::ComputePreview(const SFlightState& state)
{
    // The last preview is kept in the other buffer so drawing can blend from it.
    std::swap(mPreview, mPrevPreview);
    SFlightState copy = state;
    int count = kPreviewPoints;
    for (int i = 0; i < kPreviewPoints; ++i) {
        // Each preview point is two movement steps apart. Steering is skipped after the very last
        // step, since nothing reads it.
        for (int half = 0; half < 2; ++half) {
            copy.Pos += copy.Velocity * (copy.Factor * kObjectTick);
            if (!(i == kPreviewPoints - 1 && half == 1))
                Steer(copy);
        }
        mPreview[i] = copy.Pos;
        if (i >= 1 && Physics::gSegmentRoot) {
            Physics::SRayQuery ray;
            ray.Origin = mPreview[i - 1];
            ray.Direction = mPreview[i] - mPreview[i - 1];
            // Where the segment to a point crosses a wall, the preview stops before that point.
            if (Physics::RayCast(ray, Physics::gSegmentRoot.get())) {
                count = i;
                break;
            }
        }
    }
    mPreviewCount = count;
    if (mPreviewRestart) {
        // After a restart both buffers are the same, so the first frames draw no blend from old
        // points.
        std::copy(mPreview.get(), mPreview.get() + kPreviewPoints, mPrevPreview.get());
        mPreviewRestart = false;
    }
}

// ---- drawing --------------------------------------------------------------------------------------------

void CPlayerPhysics::Draw(void* self, const Animation::SDrawContext& context)
{
    auto* physics = static_cast<CPlayerPhysics*>(self);
    // Nothing is drawn outside play or without a graphics target.
    if (GameState != EGS_Playing || !context.Graphics)
        return;
    physics->DrawPreview(context);
    physics->DrawReleaseMarks(context);
}

namespace {

void DrawCentred(const Animation::SDrawContext& context, Kit::Image* image, const Vector2& p, int alpha)
{
    Kit::Graphics& g = *context.Graphics;
    const float sx = p.x - context.Camera.x + context.HalfWidth;
    // World y points up while screen y points down, so the vertical offset is flipped around the
    // screen centre.
    const float sy = context.HalfHeight - (p.y - context.Camera.y);
    // Colourising lets the alpha apply to the image; it is switched off again for other drawing.
    g.mColorizeImages = true;
    g.mColor = Kit::Color(255, 255, 255, alpha);
    g.DrawImage(image, static_cast<int>(std::lround(sx - static_cast<float>(image->GetWidth()) * 0.5f)),
                static_cast<int>(std::lround(sy - static_cast<float>(image->GetHeight()) * 0.5f)));
    g.mColorizeImages = false;
}

} // namespace

void CPlayerPhysics::DrawPreview(const Animation::SDrawContext& context)
{
    // The counter wraps at 15, giving a phase from 0 to 4 that changes every 3 ticks.
    mTickCounter %= 15;
    int phase = mTickCounter / 3;
    if (mPreviewCount <= 0)
        return;
    Kit::Image* image = GetCachedImage(mLinkedStickPoint ? kHoldHint : kReleaseHint);
    if (!image)
        return;
    for (int i = 0; i < mPreviewCount; ++i) {
        const float k = static_cast<float>(i + 1) / static_cast<float>(mPreviewCount);
        // The base alpha falls toward the end of the preview and is scaled by the phase, which
        // steps back one per point so the marks seem to move. Phase 4 gives 0, and the last
        // point's base alpha of 1 always rounds to 0.
        const int alpha = (255 - static_cast<int>(std::pow(k, 2.5f) * 254.0f)) * (4 - phase) / 5;
        phase = phase - 1 < 0 ? 4 : phase - 1;
        if (alpha == 0)
            continue;
        // Points are blended from the previous preview to the current one by the frame's
        // interpolation fraction.
        const Vector2 p = mPrevPreview[i] + (mPreview[i] - mPrevPreview[i]) * gInterpolation;
        DrawCentred(context, image, p, alpha);
    }
}

void CPlayerPhysics::DrawReleaseMarks(const Animation::SDrawContext& context)
{
    if (!mLinkedStickPoint && mReleaseHintTimer <= 0)
        return;
    const Physics::IBody* body = mOwner->Body.get();
    if (!body)
        return;
    const Vector2 velocity = body->GetVelocity();
    // Near-zero velocities have no heading, so nothing is drawn.
    if (velocity.ManhattanLength() <= 1.0f / 512.0f || mLastVelocity.ManhattanLength() <= 1.0f / 512.0f)
        return;
    const float from = std::atan2(mLastVelocity.y, mLastVelocity.x);
    float turn = std::atan2(velocity.y, velocity.x) - from;
    // The shorter way round.
    if (turn > kPi)
        turn -= kTwoPi;
    else if (turn < -kPi)
        turn += kTwoPi;
    // The heading turns from the last tick's velocity toward the current one by the frame's
    // interpolation fraction.
    const float angle = from + turn * gInterpolation;
    const Vector2 direction(std::cos(angle), std::sin(angle));
    // While linked the marks start at the drone's drawn position; after letting go they stay where
    // the link ended.
    if (mLinkedStickPoint)
        mReleaseHintPos = mOwner->GetDrawPos();
    const Vector2 start = mReleaseHintPos;

    float distance = kReleaseRayLength;
    if (Physics::gSegmentRoot) {
        Physics::SRayQuery ray;
        ray.Origin = start;
        ray.Direction = direction * kReleaseRayLength;
        if (Physics::RayCast(ray, Physics::gSegmentRoot.get()))
            distance = ray.BestFraction * kReleaseRayLength;
    }
    Kit::Image* image = GetCachedImage(kReleaseHint);
    if (!image)
        return;
    // Example: the full length of 345.5 gives (345.5 - 45) / 15 = 20 marks, and 45 or less gives
    // none. Mark i lies 40 + 15 i from the start.
    const int marks = static_cast<int>((distance - 45.0f) / 15.0f);
    const Vector2 drone = mOwner->GetPos();
    for (int i = 0; i < marks; ++i) {
        const Vector2 mark = start + direction * (40.0f + 15.0f * static_cast<float>(i));
        // Example: the first mark gets 255 - 12 = 243 and the twentieth gets 1.
        int alpha = 255 - 254 * (i + 1) / 20;
        if (!mLinkedStickPoint) {
            // A mark fades from 30 units before the drone reaches it until 70 units past it.
            const float q = ((drone - mark).Dot(direction) + 30.0f) / 100.0f;
            // Example: a drone 20 units past the mark gives q = 0.5 and half the alpha; at 70
            // past, q = 1 and the mark is gone.
            if (q > 0.0f)
                alpha = std::max(0, static_cast<int>((1.0f - q) * static_cast<float>(alpha)));
        }
        if (alpha > 0)
            DrawCentred(context, image, mark, alpha);
    }
}
