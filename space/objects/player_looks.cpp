// The drone's ramp glow, camera follow point and rage dots.
#include "space/objects/player_looks.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/stereo_output.h"
#include "space/flow/game_context.h"
#include "space/flow/head_tracker.h"
#include "space/foundation/tweak_files.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/world/animation.h"
#include "space/world/camera.h"
#include "space/world/image_lookup.h"
#include "space/world/state_hash.h"

// Holds the drone's remaining visual effects, each driven by the messages sent to its component
// and tuned through the shared gPlayerLookTweaks. CRampGlow finds ramp pieces near a contact or
// near the drone, keeps a bounded table of pieces whose glow rises to a peak and then falls, and
// drops each one when it reaches zero. CCameraModifier smooths the drone's velocity into a
// look-ahead point, blends toward a stick point when linking and back when unlinking, and mixes in
// the aim or head-tracked point. CPowerDots moves rage dots on a tilted ellipse around the drone,
// feeds their trails and draws each dot in the pass matching its side of the drone.
SPlayerLookTweaks gPlayerLookTweaks;

void RegisterPlayerLookTweaks()
{
    RegisterObjectTweak("CameraLookAhead", &gPlayerLookTweaks.CameraLookAhead, "Camera");
    RegisterObjectTweak("TimePlayerToStickPoint", &gPlayerLookTweaks.TimePlayerToStickPoint, "Camera");
    RegisterObjectTweak("TimeStickPointToPlayer", &gPlayerLookTweaks.TimeStickPointToPlayer, "Camera");
    RegisterObjectTweak("StickPointToPlayerDistPart", &gPlayerLookTweaks.StickPointToPlayerDistPart, "Camera");
    RegisterObjectTweak("CamRehupTime", &gPlayerLookTweaks.CamRehupTime, "Camera");
    RegisterObjectTweak("MinSpeed", &gPlayerLookTweaks.CameraMinSpeed, "Camera");
    RegisterObjectTweak("MaxSpeed", &gPlayerLookTweaks.CameraMaxSpeed, "Camera");
    RegisterObjectTweak("DisableRageDot", &gPlayerLookTweaks.DisableRageDot, "LOD");
    // Only the rage-dot speed and radii are registered with bounds: speed 0 to 25, radii 0 to 100.
    RegisterObjectTweakWithin("RageDotSpeed", &gPlayerLookTweaks.RageDotSpeed, "RageDot", 0.0f, 25.0f);
    RegisterObjectTweakWithin("RageDotRBig", &gPlayerLookTweaks.RageDotRBig, "RageDot", 0.0f, 100.0f);
    RegisterObjectTweakWithin("RageDotRSmall", &gPlayerLookTweaks.RageDotRSmall, "RageDot", 0.0f, 100.0f);
    RegisterObjectTweak("RageDotMinSpawnRate", &gPlayerLookTweaks.RageDotMinSpawnRate, "RageDot");
    RegisterObjectTweak("RageDotSpawnRateAt1000", &gPlayerLookTweaks.RageDotSpawnRateAt1000, "RageDot");
    RegisterObjectTweak("RageDotMinSpawnSpeed", &gPlayerLookTweaks.RageDotMinSpawnSpeed, "RageDot");
    RegisterObjectTweak("RageDotDisappearTime", &gPlayerLookTweaks.RageDotDisappearTime, "RageDot");
    RegisterObjectTweak("RageDotAppearTime", &gPlayerLookTweaks.RageDotAppearTime, "RageDot");
    RegisterObjectTweak("RageDotK", &gPlayerLookTweaks.RageDotK, "RageDot");
    RegisterObjectTweak("SpawnMulSpeed", &gPlayerLookTweaks.SpawnMulSpeed, "RageDot");
}

namespace {

// A rage dot's picture.
constexpr const char* kRageDotImage = "rage_dot";

// The dots' angle step per tick: one turn a second at speed 1.
const float kDotStep = kTwoPi * 0.01f;
// A glow falling from full strength reaches zero in 70 ticks.
constexpr float kFallPerTick = 1.0f / 70.0f;
constexpr unsigned kInactiveFlag = 0x20u;
constexpr unsigned kSimpleRampFlag = 0x2000u;
constexpr unsigned kSlideRampFlag = 0x40u;
constexpr int kSimpleRampMaterial = 8;

// cosSin is a (cos, sin) pair; a unit vector such as a dot's Tilt rotates v by its angle.
Vector2 Rotate(const Vector2& v, const Vector2& cosSin)
{
    return {v.x * cosSin.x - v.y * cosSin.y, v.x * cosSin.y + v.y * cosSin.x};
}

Vector2 ScaledVelocity(CCompoundEntity& owner)
{
    const Physics::IBody* body = owner.GetBody();
    // The velocity is multiplied by the body's time scale; without a body it is zero.
    return body ? body->GetVelocity() * body->GetTimeScale() : Vector2();
}

} // namespace

// ---- ramp glow ---------------------------------------------------------------------------------------------

void CRampGlow::AddStateHash(SStateHash& hash) const
{
    // Only live entries enter the hash.
    hash.Add(mCount);
    for (int i = 0; i < mCount; ++i) {
        hash.Add(mEntries[i].Value);
        hash.Add(mEntries[i].Falling);
    }
}

void CRampGlow::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_BodyContact: {
        const Physics::SContacts& contacts = **static_cast<const Physics::SContacts**>(payload);
        // Only the first contact is checked; touching the given material lights the nearest piece
        // within 50 units and five neighbours each way, fading with distance from it.
        if (contacts.Count > 0 && contacts.Contacts[0].Material == kSimpleRampMaterial)
            LightAround(kSimpleRampFlag, contacts.Contacts[0].Point, 2500.0f, 5, true, 0.2f);
        break;
    }
    case PM_Update:
        Tick();
        *static_cast<bool*>(payload) = true;
        break;
    case PM_OnRamp:
        // Riding a ramp lights the piece nearest the drone within about 38.7 units, plus three
        // neighbours each way at full strength, rising over 30 ticks.
        LightAround(kSlideRampFlag, mOwner->GetPos(), 1500.0f, 3, false, 1.0f / 30.0f);
        break;
    default:
        break;
    }
}

void CRampGlow::Reset()
{
    // Pieces still glowing are darkened before the table is forgotten.
    for (int i = 0; i < mCount; ++i)
        mEntries[i].Piece->SetGlow(0);
    mCount = 0;
}

void CRampGlow::Light(IRampPiece* piece, float max, float rate)
{
    for (int i = 0; i < mCount; ++i) {
        // Relighting a lit piece makes it rise again from its current value; its peak and rate
        // stay as they were.
        if (mEntries[i].Piece == piece) {
            mEntries[i].Falling = 0;
            return;
        }
    }
    // When the table is full, further pieces are not lit.
    if (mCount == kMaxEntries)
        return;
    // A new entry starts at zero and rising.
    mEntries[mCount++] = {0.0f, max, 0, rate, piece};
}

void CRampGlow::LightAround(unsigned type, const Vector2& point, float radiusSq, int neighbours, bool fade, float rate)
{
    Scene::CEntity* centre = nullptr;
    {
        Scene::SQueryResult found = Scene::FindEntities(mOwner->GetWorldBox(), type, kInactiveFlag);
        // Picks the candidate nearest the point within radiusSq. Exactly at the radius only the
        // first candidate qualifies; after that a candidate must be strictly nearer, so ties keep
        // the one found first.
        float best = radiusSq;
        for (unsigned i = 0; i < found.GetSize(); ++i) {
            Scene::CEntity* candidate = found.Get(i);
            const float distanceSq = (candidate->GetPos() - point).LengthSq();
            if (distanceSq <= best && (!centre || distanceSq < best)) {
                best = distanceSq;
                centre = candidate;
            }
        }
    }
    if (!centre)
        return;
    auto* piece = dynamic_cast<IRampPiece*>(centre);
    if (!piece) {
        // Not a ramp piece after all: reported, and nothing is lit.
        LevelObjects::ReportCheck("co_ramp_glow", 67, "rp");
        return;
    }
    Light(piece, 1.0f, rate);
    IRampPiece* next = piece;
    IRampPiece* prev = piece;
    for (int i = 1; i <= neighbours; ++i) {
        // With fading, peaks fall off evenly: with five neighbours these are 5/6, 4/6 … 1/6.
        const float max = fade ? 1.0f - static_cast<float>(i) / static_cast<float>(neighbours + 1) : 1.0f;
        // Each direction stops at the first missing neighbour; the other keeps going.
        if (next && (next = next->GetNext()))
            Light(next, max, rate);
        if (prev && (prev = prev->GetPrev()))
            Light(prev, max, rate);
    }
}

void CRampGlow::Tick()
{
    int kept = 0;
    for (int i = 0; i < mCount; ++i) {
        SRampGlowEntry entry = mEntries[i];
        if (!entry.Falling) {
            // A rising glow climbs by Rate per tick until it passes its peak, then is held there
            // and starts falling next tick.
            entry.Value += entry.Rate;
            if (entry.Value > entry.Max) {
                entry.Value = entry.Max;
                entry.Falling = 1;
            }
        } else {
            entry.Value -= kFallPerTick;
            // A glow that drops below zero is darkened and its entry removed; later entries move
            // up in order.
            if (entry.Value < 0.0f) {
                entry.Piece->SetGlow(0);
                continue;
            }
        }
        // The piece receives glow 0..200 for values 0..1.
        entry.Piece->SetGlow(static_cast<int>(entry.Value * 200.0f));
        mEntries[kept++] = entry;
    }
    mCount = kept;
}

// ---- camera modifier ---------------------------------------------------------------------------------------

void CCameraModifier::AddStateHash(SStateHash& hash) const
{
    hash.Add(mBlendTime);
    hash.Add(mBlendMode);
    hash.Add(mStickPointPos);
    hash.Add(mRehupOffset);
    hash.Add(mRehup);
    hash.Add(mRehupTime);
    hash.Add(mLookAheadPos);
    hash.Add(mSmoothedVelocity);
    hash.Add(mAimPoint);
}

void CCameraModifier::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_Update:
        Tick();
        break;
    case PM_LinkChanged:
        OnLinkChanged(static_cast<Scene::CEntity*>(payload));
        break;
    case PM_Control:
        mAimPoint = static_cast<const SControlMsg*>(payload)->Aim;
        break;
    default:
        break;
    }
}

void CCameraModifier::Reset()
{
    mBlendTime = 0.0f;
    mBlendMode = 0;
    mRehup = false;
    mLinked = nullptr;
    mLookAheadPos = mAimPoint = mOwner->GetPos();
    mSmoothedVelocity = Vector2(0, 0);
}

void CCameraModifier::Tick()
{
    const Physics::IBody* body = mOwner->GetBody();
    const Vector2 velocity = body ? body->GetVelocity() : Vector2();
    // Exponential smoothing: each tick keeps 95% of the old velocity and adds 5% of the new.
    mSmoothedVelocity = mSmoothedVelocity * 0.95f + velocity * 0.05f;
    mLookAheadPos = mOwner->GetPos() + mSmoothedVelocity * gPlayerLookTweaks.CameraLookAhead;
    if (mRehup) {
        mRehupTime += kObjectTick;
        if (mRehupTime > gPlayerLookTweaks.CamRehupTime)
            mRehup = false;
    }
    if (mBlendMode == 1) {
        // Blend mode 1 moves toward the stick point and holds at full time; mode 2 returns to the
        // player and ends in mode 0.
        mBlendTime = std::min(mBlendTime + kObjectTick, gPlayerLookTweaks.TimePlayerToStickPoint);
    } else if (mBlendMode == 2) {
        mBlendTime += kObjectTick;
        if (mBlendTime > gPlayerLookTweaks.TimeStickPointToPlayer) {
            mBlendMode = 0;
            mBlendTime = 0.0f;
        }
    }
}

float CCameraModifier::BlendWeight() const
{
    if (mBlendMode == 0)
        return 0.0f;
    // The blend only takes effect at speed. f is 0 below CameraMinSpeed, 1 at CameraMaxSpeed, and
    // linear between.
    const float s = ScaledVelocity(*mOwner).Length();
    float f = 0.0f;
    if (s >= gPlayerLookTweaks.CameraMaxSpeed)
        f = 1.0f;
    else if (s >= gPlayerLookTweaks.CameraMinSpeed &&
             gPlayerLookTweaks.CameraMaxSpeed > gPlayerLookTweaks.CameraMinSpeed)
        f = (s - gPlayerLookTweaks.CameraMinSpeed) /
            (gPlayerLookTweaks.CameraMaxSpeed - gPlayerLookTweaks.CameraMinSpeed);
    // Example: StickPointToPlayerDistPart 0.5, halfway through mode 1, at full speed gives a
    // weight of 0.25.
    if (mBlendMode == 1)
        return mBlendTime / gPlayerLookTweaks.TimePlayerToStickPoint * gPlayerLookTweaks.StickPointToPlayerDistPart * f;
    return (1.0f - mBlendTime / gPlayerLookTweaks.TimeStickPointToPlayer) *
           gPlayerLookTweaks.StickPointToPlayerDistPart * f;
}

Vector2 CCameraModifier::GetBasePoint() const
{
    const float w = BlendWeight();
    Vector2 base = mLookAheadPos * (1.0f - w) + mStickPointPos * w;
    // The rehup offset shrinks linearly to zero over CamRehupTime.
    if (mRehup)
        base += mRehupOffset * (1.0f - mRehupTime / gPlayerLookTweaks.CamRehupTime);
    return base;
}

void CCameraModifier::OnLinkChanged(Scene::CEntity* link)
{
    if (link == mLinked)
        return;
    mLinked = link;
    if (!link) {
        // Converts the time toward the stick point into an equal fraction of the way back, so the
        // weight does not jump. Example: times of 1 and 2 seconds with 0.5 elapsed give 1.0 into
        // mode 2, again a fraction of 0.5.
        mBlendTime =
            (1.0f - mBlendTime / gPlayerLookTweaks.TimePlayerToStickPoint) * gPlayerLookTweaks.TimeStickPointToPlayer;
        mBlendMode = 2;
        return;
    }
    if (mBlendMode != 0) {
        // The camera keeps its place and eases the jump away.
        mRehupOffset = GetBasePoint() - mLookAheadPos;
        mRehup = true;
        mRehupTime = 0.0f;
    } else {
        mRehup = false;
    }
    mBlendTime = 0.0f;
    mBlendMode = 1;
    // The stick point's position is recorded once at linking.
    mStickPointPos = link->GetPos();
}

Vector2 CCameraModifier::GetCameraPos() const
{
    const Vector2 base = GetBasePoint();
    const bool aiming =
        GameState == EGS_WaitingForInput || (GameState == EGS_Playing && Game::gContext.MouseLook);
    if (!aiming)
        return base;
    Vector2 third = mAimPoint;
    if (HeadTracker::gTrackerOpen && gStereoActive && Game::gContext.MouseLook) {
        int x = 0;
        int y = 0;
        int unused = 0;
        // A non-zero return from the head-tracking read falls back to the base point alone.
        if (GetHeadTracking(x, y, unused) != 0)
            return base;
        // Tracker values are scaled by 15/32768 of the screen half-size and clamped. Example: x =
        // 1092 gives about 200 units sideways.
        const float dx = std::clamp(static_cast<float>(x) * 400.0f * 15.0f / 32768.0f, -400.0f, 400.0f);
        const float dy = std::clamp(static_cast<float>(y) * 300.0f * 15.0f / 32768.0f, -300.0f, 300.0f);
        third = Vector2(gCamera.ViewPos.x - dx, gCamera.ViewPos.y + dy);
    }
    // The camera sits a third of the way from the base point toward the aim or tracked point.
    return base * (2.0f / 3.0f) + third * (1.0f / 3.0f);
}

// ---- rage dots ---------------------------------------------------------------------------------------------

float CPowerDots::SRageDot::Visibility() const
{
    if (VisibleTime <= 0.0f)
        return 0.0f;
    // A dot still appearing fades in over RageDotAppearTime; otherwise VisibleTime is read against
    // RageDotDisappearTime, so fading out takes that long.
    const bool appearing = AppearTime > 0.0f && AppearTime < gPlayerLookTweaks.RageDotAppearTime;
    const float span = appearing ? gPlayerLookTweaks.RageDotAppearTime : gPlayerLookTweaks.RageDotDisappearTime;
    if (!appearing && VisibleTime >= gPlayerLookTweaks.RageDotDisappearTime)
        return 1.0f;
    // A zero span counts as fully visible.
    return span > 0.0f ? std::min(VisibleTime / span, 1.0f) : 1.0f;
}

Vector2 CPowerDots::SRageDot::Offset() const
{
    const float a = Phase + Angle;
    // The dot's place on an ellipse with radii RageDotRBig and RageDotRSmall, turned by Tilt.
    return Rotate(Vector2(gPlayerLookTweaks.RageDotRBig * std::cos(a), gPlayerLookTweaks.RageDotRSmall * std::sin(a)),
                  Tilt);
}

SColor CPowerDots::SRageDot::Colour() const
{
    SColor out;
    SColor::Lerp(ColorFrom, ColorTo, out, ColorBlend);
    return out;
}

CPowerDots::CPowerDots(CCompoundEntity* owner) : CComponent(owner)
{
    PreloadImages({kRageDotImage});
    for (SRageDot& dot : mDots)
        dot.Trail.Init("rage_dot");
}

void CPowerDots::AddStateHash(SStateHash& hash) const
{
    for (const SRageDot& dot : mDots) {
        hash.Add(dot.Angle);
        hash.Add(dot.VisibleTime);
        hash.Add(dot.AppearTime);
        hash.Add(dot.SpawnScale);
        // Only the trail's count enters the hash, not its points.
        hash.Add(dot.Trail.GetCount());
    }
}

void CPowerDots::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_Update:
        Tick();
        break;
    case PM_DrawDots:
        Draw(*static_cast<const SDrawDotsMsg*>(payload));
        break;
    default:
        break;
    }
}

void CPowerDots::Reset()
{
    const Vector2 p = mOwner->GetPos();
    // The first two dots start half a turn apart on the ellipse.
    for (int i = 0; i < 2; ++i) {
        SRageDot& dot = mDots[i];
        dot.LastPos = p;
        dot.Phase = static_cast<float>(i) * kTwoPi * 0.5f;
        dot.Angle = dot.VisibleTime = dot.AppearTime = 0.0f;
        dot.SpawnScale = 1.0f;
        dot.ColorTaken = false;
        dot.Trail.Restart(p);
    }
    mVelocity = Vector2(0, 0);
}

void CPowerDots::Tick()
{
    const Vector2 p = mOwner->GetPos();
    mVelocity = ScaledVelocity(*mOwner);
    // The dots stay hidden and white unless another component answers the look message.
    SDotLookMsg look{0xFFFFFFFFu, false};
    mOwner->Broadcast(PM_DotLook, &look);
    for (SRageDot& dot : mDots)
        UpdateDot(dot, p, mVelocity, look.Set, SColor(look.Color));
}

void CPowerDots::UpdateDot(SRageDot& dot, const Vector2& p, const Vector2& v, bool set, SColor colour)
{
    if (gPlayerLookTweaks.DisableRageDot)
        return;
    if (!dot.ColorTaken) {
        dot.ColorFrom = dot.ColorTo = colour;
        dot.ColorBlend = 1.0f;
        dot.ColorTaken = true;
    } else if (!(colour == dot.ColorTo)) {
        dot.ColorFrom = dot.Colour();
        dot.ColorTo = colour;
        dot.ColorBlend = 0.0f;
    }
    dot.ColorBlend = std::min(dot.ColorBlend + 0.01f, 1.0f);

    Vector2 d = p - dot.LastPos;
    // The tilt follows the direction of motion and is kept when the drone moves less than about
    // 0.03 units.
    if (d.LengthSq() > 0.001f) {
        d = d / d.Length();
        dot.Tilt = Vector2(-d.y, d.x);
    }

    if (set) {
        // While shown, VisibleTime follows the appear time up, then is held at the disappear span
        // so that hiding always starts from full visibility.
        if (dot.AppearTime < gPlayerLookTweaks.RageDotAppearTime) {
            dot.AppearTime += kObjectTick;
            dot.VisibleTime = dot.AppearTime;
        }
        if (dot.AppearTime >= gPlayerLookTweaks.RageDotAppearTime)
            dot.VisibleTime = gPlayerLookTweaks.RageDotDisappearTime;
    } else if (dot.VisibleTime > 0.0f) {
        dot.VisibleTime = std::max(dot.VisibleTime - kObjectTick, 0.0f);
        // Once fully hidden the appear time restarts, so the next showing fades in again.
        if (dot.VisibleTime <= 0.0f)
            dot.AppearTime = 0.0f;
    }
    const float visibility = dot.Visibility();

    // While finishing, spawning dies away at SpawnMulSpeed per second.
    if (GameState == EGS_Finishing)
        dot.SpawnScale = std::max(dot.SpawnScale - gPlayerLookTweaks.SpawnMulSpeed * kObjectTick, 0.0f);

    const float a = dot.Phase + dot.Angle;
    float rate = 0.0f;
    float fade = 0.0f;
    // Trails spawn only when the drone moves at least 1 (the truncated sum of the absolute
    // components) and the dot is visible.
    if (static_cast<int>(std::fabs(v.x) + std::fabs(v.y)) != 0 && visibility > 0.0f) {
        const float turn = kDotStep * gPlayerLookTweaks.RageDotSpeed / kObjectTick;
        // `own` is the dot's orbital velocity, the derivative of its offset at this turn rate; it
        // is added to the drone's velocity to give the dot's speed.
        const Vector2 own = Rotate(Vector2(-gPlayerLookTweaks.RageDotRBig * turn * std::sin(a),
                                           gPlayerLookTweaks.RageDotRSmall * turn * std::cos(a)),
                                   dot.Tilt);
        const float u = (own + v).Length();
        // The rate is linear from MinSpawnSpeed to 1000. Example: min speed 200, min rate 10 and
        // 50 at 1000 give 30 at a speed of 600.
        if (u >= 1000.0f)
            rate = gPlayerLookTweaks.RageDotSpawnRateAt1000;
        else if (u >= gPlayerLookTweaks.RageDotMinSpawnSpeed)
            rate = gPlayerLookTweaks.RageDotMinSpawnRate +
                   (gPlayerLookTweaks.RageDotSpawnRateAt1000 - gPlayerLookTweaks.RageDotMinSpawnRate) *
                       (u - gPlayerLookTweaks.RageDotMinSpawnSpeed) /
                       (1000.0f - gPlayerLookTweaks.RageDotMinSpawnSpeed);
        if (!IsHighLOD())
            rate *= 0.5f;
        // The trail's fade grows over 200 units of speed above the minimum spawn speed.
        fade = visibility * std::clamp((u - gPlayerLookTweaks.RageDotMinSpawnSpeed) / 200.0f, 0.0f, 1.0f);
    }

    // The last argument tells which side of the drone the dot is on, matching the two drawing
    // passes.
    dot.Trail.Emit(dot.Offset(), p, gPlayerLookTweaks.RageDotK * 0.01f, fade, dot.Colour(), rate * dot.SpawnScale,
                   std::sin(a) <= 0.0f ? -1 : 1);

    dot.LastPos = p;
    dot.Angle += gPlayerLookTweaks.RageDotSpeed * kDotStep;
    // The angle is wrapped to below one turn so it stays small.
    dot.Angle = std::fmod(dot.Angle, kTwoPi);
}

void CPowerDots::Draw(const SDrawDotsMsg& message)
{
    if (!message.Context)
        return;
    const Animation::SDrawContext& context = *message.Context;
    // Uses the velocity cached by the last tick.
    const bool moving = std::fabs(mVelocity.x) + std::fabs(mVelocity.y) >= 1.0f;
    // Where the drone is drawn, between the last two ticks.
    const Vector2 p = mOwner->GetDrawPos();
    for (SRageDot& dot : mDots) {
        const float s = std::sin(dot.Phase + dot.Angle);
        // A negative pass draws dots with a positive sine and the other pass those with a negative
        // one, so each dot appears once, behind or in front of the drone.
        const bool dotOnThisSide = message.Pass < 0 ? s > 0.0f : s < 0.0f;
        const float visibility = dot.Visibility();
        Kit::Image* image = dotOnThisSide && !gPlayerLookTweaks.DisableRageDot && visibility > 0.0f &&
                                    GameState == EGS_Playing && moving && context.Graphics
                                ? GetCachedImage(kRageDotImage)
                                : nullptr;
        if (image) {
            Kit::Graphics& graphics = *context.Graphics;
            // Alpha runs from 1 to 255 with visibility; the tint applies only below full opacity.
            const int alpha = static_cast<int>(1.0f + 254.0f * visibility);
            const Vector2 at = p + dot.Offset();
            const int x = static_cast<int>(at.x - context.Camera.x + context.HalfWidth) - image->GetWidth() / 2;
            const int y = static_cast<int>(context.HalfHeight - (at.y - context.Camera.y)) - image->GetHeight() / 2;
            const bool tinted = alpha < 255;
            graphics.mColor = Kit::Color(255, 255, 255, std::min(alpha, 255));
            graphics.mColorizeImages = tinted;
            graphics.DrawImage(image, x, y);
            graphics.mColorizeImages = false;
        }
        // Trails are drawn in the matching pass even when the dot itself is hidden.
        if (message.Pass < 0)
            dot.Trail.DrawBack(context);
        else
            dot.Trail.DrawFront(context);
    }
}
