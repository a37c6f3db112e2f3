// The drone's link drawing and sounds: highlight states of the stick points, attach/detach and the two link
// loops, the chain of "drone_link" marks bent by the drone's motion, and the target ring.
#include "space/objects/player_links.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/flow/game_context.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/world/animation.h"
#include "space/world/image_lookup.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"
#include "space/world/world_clock.h"

// Sets up the tweakable link settings, then drives the drone's link from messages: a link change
// plays the attach or detach sound and starts or stops the two loops, and each update grows or
// shrinks the link strength, sends new highlight states to stick points, moves the target ring and
// re-tunes the pitched loop from the stretch. Drawing happens in two animation carriers whose
// callbacks lay a chain of "drone_link" frames along a cubic curve from the drone to the fixed
// anchor, and a turning ring of hint images around the target. UpdateHighlights must run before
// UpdateRing in each tick, because UpdateRing overwrites mPrevTarget, which UpdateHighlights still
// reads as the old target.
float gLinkDistanceNear = 100.0f;
float gLinkDistanceFar = 450.0f;
unsigned gLinkColorPlayer = 0x000000FFu;
unsigned gLinkColorStickPoint = 0x00FF0000u;
float gLinkLoopNoPitchDist = 100.0f;
float gLinkLoopHighPitchDist = 30.0f;
float gLinkLoopLowPitchDist = 300.0f;
float gLinkLoopLowPitch = -12.0f;
float gLinkLoopHighPitch = 12.0f;
float gLinkLoopLowPitchVolume = 0.0f;
float gLinkLoopHighPitchVolume = 1.0f;

namespace {

// The ring around the stick point the drone is linked to, and around one it could link to.
constexpr const char* kLinkedHint = "orbit_hint_sp";
constexpr const char* kPossibleHint = "orbit_hint_sp_pos";

constexpr int16_t kLinkLayer = -1;
constexpr int16_t kRingLayer = -300;
constexpr int kSettleTicks = 40;     // a fresh link's bend grows in over these ticks
constexpr float kChainSag[4] = {0.0f, 10.0f, 30.0f, 0.0f}; // screen pixels the chain hangs down
constexpr int kSamples = 50;
constexpr float kFirstMark = 5.0f;   // world units from the drone
constexpr int kFadedMarks = 10;      // marks next to the drone fade in
constexpr int kRingMarks = 30;
constexpr float kRingRadiusX = 50.0f; // world units
constexpr float kRingRadiusY = 45.0f;
constexpr int kRingDrop = 4;          // pixels the ring's marks sit lower
constexpr float kRingSideAngle = kPi / 8.0f;
constexpr float kLoopFade = 0.2f;     // seconds
constexpr float kResetFade = 0.1f;
constexpr float kFinishFade = 1.0f;

// Every link tweak is registered under the empty group.
void RegisterFloat(const char* key, float* variable)
{
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = "";
}

// Fades the voice out over `seconds` and forgets its key.
void Release(int& voice, float seconds)
{
    // Leaves the key at -1 even when no voice was held, so calling it twice is harmless.
    if (voice != -1)
        Sound::FadeOut(voice, seconds);
    voice = -1;
}

// Fades a still-playing one-shot out over `seconds`.
void FadeIfPlaying(int& voice, float seconds)
{
    if (voice != -1 && Sound::IsPlaying(voice))
        Sound::FadeOut(voice, seconds);
}

// A zero vector comes back as zero instead of being divided by its zero length.
Vector2 Unit(const Vector2& v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2();
}

} // namespace

void RegisterLinkTweaks()
{
    RegisterFloat("LinkDistanceNear", &gLinkDistanceNear);
    RegisterFloat("LinkDistanceFar", &gLinkDistanceFar);
    RegisterTweak("LinkColorPlayer", Tweak::CreateTweakValue(&gLinkColorPlayer), TweakRegistry())->Group = "";
    RegisterTweak("LinkColorStickPoint", Tweak::CreateTweakValue(&gLinkColorStickPoint), TweakRegistry())->Group = "";
    RegisterFloat("LinkLoopNoPitchDist", &gLinkLoopNoPitchDist);
    RegisterFloat("LinkLoopHighPitchDist", &gLinkLoopHighPitchDist);
    RegisterFloat("LinkLoopLowPitchDist", &gLinkLoopLowPitchDist);
    RegisterFloat("LinkLoopLowPitch", &gLinkLoopLowPitch);
    RegisterFloat("LinkLoopHighPitch", &gLinkLoopHighPitch);
    RegisterFloat("LinkLoopLowPitchVolume", &gLinkLoopLowPitchVolume);
    RegisterFloat("LinkLoopHighPitchVolume", &gLinkLoopHighPitchVolume);
}

// ---- curves ------------------------------------------------------------------------------------------------

SBezier2::SBezier2(const Vector2* points)
{
    // With no points the curve keeps Valid false, and DrawChain then draws nothing.
    if (!points) {
        LevelObjects::ReportCheck("bezier", 24, "points");
        return;
    }
    // Power-basis coefficients of the cubic through control points P0..P3, so At(0) is P0 and
    // At(1) = A+B+C+D is P3.
    C = (points[1] - points[0]) * 3.0f;
    B = (points[2] - points[1]) * 3.0f - C;
    A = points[3] - points[0] - C - B;
    D = points[0];
    Valid = true;
}

Vector2 SBezier2::At(float t) const
{
    // Horner form of A t^3 + B t^2 + C t + D.
    return ((A * t + B) * t + C) * t + D;
}

SBezier1::SBezier1(const float* points)
{
    if (!points) {
        LevelObjects::ReportCheck("bezier", 24, "points");
        return;
    }
    C = 3.0f * (points[1] - points[0]);
    B = 3.0f * (points[2] - points[1]) - C;
    A = points[3] - points[0] - C - B;
    D = points[0];
    Valid = true;
}

float SBezier1::At(float t) const
{
    return ((A * t + B) * t + C) * t + D;
}

// ---- loop tone -----------------------------------------------------------------------------------------------

std::optional<SLinkLoopTone> LinkLoopTone(float stretch)
{
    const float high = gLinkLoopHighPitchDist;
    const float none = gLinkLoopNoPitchDist;
    const float low = gLinkLoopLowPitchDist;
    // Out of order or equal the formulas below would divide by zero.
    if (!(high < none && none < low)) {
        ReportError("Invalid settings for link loop pitch");
        return std::nullopt;
    }
    // Stretches outside the two end distances get the end tones. With the defaults (30, 100, 300,
    // pitches +12/-12, volumes 1/0) a stretch of 200 gives pitch (100/200)·-12 = -6 and volume 1 -
    // 170/270 ≈ 0.37; a stretch of 65 gives pitch (1 - 35/70)·12 = +6 and volume ≈ 0.87; a stretch
    // of 10 gives +12 at full volume.
    const float s = std::clamp(stretch, high, low);
    SLinkLoopTone tone;
    // Pitch falls linearly from the high pitch at the high-pitch distance to zero at the no-pitch
    // distance, then on to the low pitch at the low-pitch distance; volume is one straight line
    // across the whole range.
    tone.Pitch = s >= none ? (s - none) / (low - none) * gLinkLoopLowPitch
                           : (1.0f - (s - high) / (none - high)) * gLinkLoopHighPitch;
    tone.Volume = gLinkLoopHighPitchVolume + (gLinkLoopLowPitchVolume - gLinkLoopHighPitchVolume) * (s - high) / (low - high);
    return tone;
}

// ---- component ---------------------------------------------------------------------------------------------

CSticky::CSticky(CCompoundEntity* owner)
    : CComponent<CCompoundEntity>(owner), mLinkCarrier(Animation::CreateInstance(owner)),
      mRingCarrier(Animation::CreateInstance(owner))
{
    // Each carrier calls back into this component with `this` as the self pointer that the static
    // draw functions cast back.
    mLinkCarrier->SetLayer(kLinkLayer);
    mLinkCarrier->SetUpdateCallback(this, DrawLink);
    mRingCarrier->SetLayer(kRingLayer);
    mRingCarrier->SetUpdateCallback(this, DrawRing);
    // Both ring pictures are loaded up front, so DrawTargetRing only looks them up in the cache.
    PreloadImages({kLinkedHint, kPossibleHint});
}

CSticky::~CSticky()
{
    Release(mAttachVoice, kResetFade);
    Release(mDetachVoice, kResetFade);
    Release(mLoopVoice, kResetFade);
    Release(mPitchedLoopVoice, kResetFade);
}

void CSticky::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_CollectAnimations: {
        auto& collection = *static_cast<SAniCollection*>(payload);
        CCompoundEntity::AddAnimation(collection, mLinkCarrier.get());
        CCompoundEntity::AddAnimation(collection, mRingCarrier.get());
        break;
    }
    case PM_Update:
        Tick();
        break;
    case PM_LinkChanged:
        OnLinkChanged(static_cast<Scene::CEntity*>(payload));
        break;
    case PM_TargetChanged:
        mTarget = static_cast<Scene::CEntity*>(payload);
        break;
    case PM_Death:
        mDead = true;
        // Both carriers stay hidden until the next reset shows them again.
        mLinkCarrier->SetVisible(false);
        mRingCarrier->SetVisible(false);
        break;
    case PM_Control:
        mAimPoint = static_cast<const SControlMsg*>(payload)->Aim;
        break;
    default:
        break;
    }
}

void CSticky::Reset()
{
    mDead = false;
    mLinkCarrier->SetVisible(true);
    mRingCarrier->SetVisible(true);
    // Clearing the previous pointers as well means the next UpdateHighlights sends no state to
    // stick points remembered from before the reset.
    mTarget = mPrevTarget = mLinked = mPrevLinked = nullptr;
    // The aim point starts at the drone, so the camera does not pull toward a stale aim.
    mAimPoint = mOwner->GetPos();
    mAnchorPos = Vector2(0, 0);
    mLinkStrength = mLinkPhase = mWobblePhase = mFullLinkTicks = mRingTicks = 0;
    Animation::GetAniDef("drone_link");
    mAttachVoice = mDetachVoice = -1;
    Release(mLoopVoice, kResetFade);
    Release(mPitchedLoopVoice, kResetFade);
}

void CSticky::OnLinkChanged(Scene::CEntity* linked)
{
    // A repeated message for the same stick point plays no sounds and keeps the anchor.
    if (linked == mLinked)
        return;
    mLinked = linked;
    // The anchor is taken once here; the chain and the loop's stretch are measured to this point
    // even if the stick point later moves.
    if (linked)
        mAnchorPos = linked->GetDrawPos();
    // Cuts short any attach or detach sound still sounding, so a quick relink does not stack them.
    FadeIfPlaying(mAttachVoice, kLoopFade);
    FadeIfPlaying(mDetachVoice, kLoopFade);
    if (!linked) {
        // The detach sound plays only during play, but the loops stop in every state.
        if (GameState == EGS_Playing)
            mDetachVoice = Sound::Play("detach", 0, false);
        Release(mLoopVoice, kLoopFade);
        Release(mPitchedLoopVoice, kLoopFade);
        return;
    }
    mAttachVoice = Sound::Play("attach", 5, false);
    // Loops of an earlier link would otherwise play on for ever.
    Release(mLoopVoice, kLoopFade);
    Release(mPitchedLoopVoice, kLoopFade);
    mLoopVoice = Sound::Play("link_loop", 5, true);
    mPitchedLoopVoice = Sound::Play("link_pitched_loop", 5, true);
    // Tunes the new pitched loop to the current stretch straight away instead of waiting for the
    // next tick.
    UpdateLoopSound();
}

void CSticky::Tick()
{
    ++mRingTicks;
    // The strength changes by one per tick, so a fresh link draws fully after kFullStrength (20)
    // ticks and an ended link shrinks away over as many. mFullLinkTicks counts only ticks spent at
    // full strength, which DrawChain uses to settle the bend.
    if (!mLinked) {
        if (mLinkStrength > 0)
            --mLinkStrength;
        mFullLinkTicks = 0;
    } else if (mLinkStrength < kFullStrength) {
        ++mLinkStrength;
    } else {
        ++mFullLinkTicks;
    }
    // mWobblePhase drives the chain's wobble in DrawChain; mLinkPhase only advances and is hashed.
    mWobblePhase = (mWobblePhase + 1) % 100;
    mLinkPhase = (mLinkPhase + 1) % 60;
    UpdateHighlights();
    UpdateRing();
    UpdateLoopSound();
}

void CSticky::UpdateHighlights()
{
    // One row per distinct stick point with its old and new highlight state: 0 none, 1 linked, 2
    // targeted.
    struct SEntry {
        Scene::CEntity* Point = nullptr;
        int Old = 0;
        int New = 0;
    };
    std::array<SEntry, 4> table;
    int count = 0;
    const auto entry = [&](Scene::CEntity* point) -> SEntry* {
        for (int i = 0; i < count; ++i)
            if (table[i].Point == point)
                return &table[i];
        if (count >= static_cast<int>(table.size())) {
            LevelObjects::ReportCheck("co_sticky", 0, "NumElems < NUM_KEYS");
            return nullptr;
        }
        table[count].Point = point;
        return &table[count++];
    };
    // Rows are merged by pointer, and the linked state is written after the targeted one, so a
    // point that was both keeps state 1. A target equal to the link gets no new state 2. Example:
    // targeted point A becomes linked, so A's row reads Old 2 and New 1 and A is sent 1.
    if (SEntry* e = entry(mPrevTarget))
        e->Old = 2;
    if (SEntry* e = entry(mPrevLinked))
        e->Old = 1;
    if (SEntry* e = entry(mLinked))
        e->New = 1;
    if (mTarget != mLinked)
        if (SEntry* e = entry(mTarget))
            e->New = 2;
    for (int i = 0; i < count; ++i) {
        // Null rows are skipped, and only points whose state actually changes are told.
        if (!table[i].Point || table[i].Old == table[i].New)
            continue;
        // Entities that are not stick points are left alone.
        if (auto* point = dynamic_cast<IStickPoint*>(table[i].Point))
            point->SetState(table[i].New);
    }
    mPrevLinked = mLinked;
}

void CSticky::UpdateRing()
{
    if (!mTarget) {
        mRingCarrier->SetVisible(false);
    } else {
        mRingCarrier->SetVisible(true);
        // The small bias keeps the offset off exact zero.
        const Vector2 offset = mTarget->GetPos() - mOwner->GetPos() + Vector2(0.0001f, 0.0001f);
        // A new target resets the carrier's position instead of moving it from where the old
        // target was.
        if (mTarget != mPrevTarget)
            mRingCarrier->ResetPosition(offset.x, offset.y);
        else
            mRingCarrier->SetPosition(offset.x, offset.y);
    }
    mPrevTarget = mTarget;
}

void CSticky::UpdateLoopSound()
{
    if (!mLinked)
        return;
    // While finishing, both loops are faded over a second on every tick; the pitch is no longer
    // changed.
    if (GameState == EGS_Finishing) {
        if (mLoopVoice != -1)
            Sound::FadeOut(mLoopVoice, kFinishFade);
        if (mPitchedLoopVoice != -1)
            Sound::FadeOut(mPitchedLoopVoice, kFinishFade);
        return;
    }
    // The stretch is the drone's distance from the anchor fixed at linking, not from where the
    // stick point is now.
    const std::optional<SLinkLoopTone> tone = LinkLoopTone((mOwner->GetPos() - mAnchorPos).Length());
    // Bad pitch tweaks leave the loop at its last pitch and volume.
    if (!tone || mPitchedLoopVoice == -1)
        return;
    Sound::SetPitch(mPitchedLoopVoice, tone->Pitch);
    Sound::SetVolume(mPitchedLoopVoice, tone->Volume);
}

void CSticky::AddStateHash(SStateHash& hash) const
{
    hash.Add(mDead);
    hash.Add(mLinkPhase);
    hash.Add(mWobblePhase);
    hash.Add(mFullLinkTicks);
    hash.Add(mRingTicks);
    // Only whether a link and a target exist enters the hash, not the pointer values.
    hash.Add(mLinked != nullptr);
    hash.Add(mAnchorPos);
    hash.Add(mTarget != nullptr);
    hash.Add(mAimPoint);
    hash.Add(mLinkStrength);
}

// ---- drawing -----------------------------------------------------------------------------------------------

void CSticky::DrawLink(void* self, const Animation::SDrawContext& context)
{
    auto* sticky = static_cast<CSticky*>(self);
    // Nothing is drawn once the chain has fully shrunk or while the game is finishing.
    if (context.Graphics && sticky->mLinkStrength > 0 && GameState != EGS_Finishing)
        sticky->DrawChain(context);
}

void CSticky::DrawRing(void* self, const Animation::SDrawContext& context)
{
    auto* sticky = static_cast<CSticky*>(self);
    // The ring shows only during play.
    if (context.Graphics && sticky->mTarget && GameState == EGS_Playing)
        sticky->DrawTargetRing(context);
}

void CSticky::DrawChain(const Animation::SDrawContext& context)
{
    const Vector2 p0 = mOwner->GetDrawPos();
    const Vector2 p3 = mAnchorPos;
    const Vector2 d = p0 - p3;
    const float dist = d.Length();
    const float strength = static_cast<float>(mLinkStrength) / kFullStrength;
    // settle climbs from 0 to 1 over kSettleTicks (40) ticks at full strength, so the bend grows
    // in after the link completes.
    const float settle = std::min(static_cast<float>(mFullLinkTicks) / kSettleTicks, 1.0f);

    // The bend follows the drone's motion across the link and wobbles a little once the link has settled.
    Vector2 bendPoint = p0;
    // Below a length of 1/64 the perpendicular cannot be normalised, so the chain stays straight.
    if (dist * dist > 1.0f / 4096.0f) {
        // m is the unit perpendicular to the link, and `across` is the drone's velocity along it,
        // whose sign picks the side the chain bows to.
        const Vector2 m = Vector2(-d.y, d.x) / dist;
        const Physics::IBody* body = mOwner->GetBody();
        const float across = (body ? body->GetVelocity() : Vector2()).Dot(m);
        float bend = dist / 3.0f;
        if (across < 0.0f)
            bend = -bend;
        const float wobble = 0.5f * std::sin(kTwoPi * static_cast<float>(mWobblePhase) / 100.0f) + 0.5f;
        // The wobble scales the bend between 0.6 and 1.0 of dist/3. Example: dist 150 gives a bend
        // of 50; a wobble of 0.5 and full settle make it 40.
        bend = (0.6f * bend + 0.4f * bend * wobble) * settle;
        bendPoint = p3 + d * (bend * across >= 0.0f ? 0.2f : 0.8f);
        // The sideways push fades in between lengths 50 and 100, so short links stay almost
        // straight; at dist 150 the point moves the full 40 units across.
        if (dist > 50.0f)
            bendPoint += m * (bend * std::min((dist - 50.0f) / 50.0f, 1.0f));
    }
    // The curve starts at the drone and ends at the anchor, with the last control repeated at the
    // anchor.
    const Vector2 controls[4] = {p0, bendPoint, p3, p3};
    const SBezier2 path(controls);
    // The sag is zero at both ends and largest nearer the anchor (30 at the third control).
    const SBezier1 sag(kChainSag);
    if (!path.Valid || !sag.Valid)
        return;

    // Samples along the chain with the 3-D length up to each.
    std::array<Vector2, kSamples> points;
    std::array<float, kSamples> heights;
    std::array<float, kSamples> lengths;
    for (int i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) / (kSamples - 1);
        points[i] = path.At(t);
        heights[i] = sag.At(t);
        lengths[i] = 0.0f;
        if (i > 0) {
            const Vector2 step = points[i] - points[i - 1];
            const float dh = heights[i] - heights[i - 1];
            // Heights count toward the length, so marks are spaced evenly along the sagging chain.
            lengths[i] = lengths[i - 1] + std::sqrt(step.LengthSq() + dh * dh);
        }
    }
    const float total = lengths[kSamples - 1];

    // The chain stays loose until the strength-weighted length passes LinkDistanceNear. Example
    // with 100/450: a length of 275 at full strength gives k = 0.5, and the same length at half
    // strength gives 137.5 and k ≈ 0.11.
    const float stretch = dist * strength;
    float k = 0.0f;
    if (stretch >= gLinkDistanceFar)
        k = 1.0f;
    else if (stretch >= gLinkDistanceNear && gLinkDistanceFar > gLinkDistanceNear)
        k = (stretch - gLinkDistanceNear) / (gLinkDistanceFar - gLinkDistanceNear);

    SLinkLookMsg look{gLinkColorPlayer, gLinkColorStickPoint};
    // Other components of the drone may change the two colours before they are used.
    mOwner->Broadcast(PM_LinkLook, &look);

    const Animation::IInfo* definition = Animation::GetAniDef("drone_link");
    const int frames = definition->GetNumFrames();
    if (frames < 1)
        return;
    // A linked chain always shows all 50 marks; a shrinking one loses them with the cube of the
    // strength, so at half strength 50·0.125 gives 6.
    const int marks = mLinked ? kChainMarks : static_cast<int>(kChainMarks * strength * strength * strength);

    struct SMark {
        Vector2 Pos;
        float Height = 0.0f;
        int Frame = 0;
        SColor Color;
    };
    std::array<SMark, kChainMarks> drawn;
    int count = 0;
    int sample = 1;
    for (int j = 1; j <= marks; ++j) {
        // Marks start kFirstMark units from the drone, are spaced by a fiftieth of the total
        // length, and are clamped to the end.
        const float along = std::min(kFirstMark + static_cast<float>(j - 1) * total / kChainMarks, total);
        // `along` only grows with j, so the sample search continues from where it stopped instead
        // of restarting.
        while (sample < kSamples - 1 && lengths[sample] < along)
            ++sample;
        const float span = lengths[sample] - lengths[sample - 1];
        const float f = span > 0.0f ? std::clamp((along - lengths[sample - 1]) / span, 0.0f, 1.0f) : 0.0f;
        SMark& mark = drawn[count++];
        mark.Pos = Vector2::Lerp(points[sample - 1], points[sample], f);
        mark.Height = heights[sample - 1] + (heights[sample] - heights[sample - 1]) * f;
        // e is 1 at the chain's ends and 0 in the middle. Loose chains run from half the frame
        // range in the middle to the last frame at the ends, and taut ones from frame 0 in the
        // middle. Example: j = 25 gives frame frames/2 when k is 0 and frame 0 when k is 1. The
        // min keeps e = 1 off one past the last frame.
        const float e = 2.0f * std::fabs(static_cast<float>(j) / kChainMarks - 0.5f);
        const float loose = 0.5f * e + 0.5f;
        const float taut = 0.1f * e + 0.9f * e * e;
        mark.Frame = std::min(static_cast<int>((loose + k * (taut - loose)) * static_cast<float>(frames)), frames - 1);
        SColor::Lerp(SColor(look.PlayerColor), SColor(look.StickPointColor), mark.Color,
                     total > 0.0f ? along / total : 0.0f);
        // The first ten marks fade in from 25 to 255 in steps of 25.5.
        const int alpha = j <= kFadedMarks ? static_cast<int>(25.5f * static_cast<float>(j)) : 255;
        mark.Color.a = static_cast<uint8_t>(alpha == 0 ? 255 : alpha);
    }
    // Marks hanging lower are drawn later and so on top; the stable sort keeps chain order among
    // equal heights.
    std::stable_sort(drawn.begin(), drawn.begin() + count,
                     [](const SMark& a, const SMark& b) { return a.Height < b.Height; });

    Kit::Graphics& g = *context.Graphics;
    // The colourise flag and tint are saved and put back after the marks, so later drawing is
    // unaffected.
    const bool colorize = g.mColorizeImages;
    const Kit::Color tint = g.mColor;
    g.mColorizeImages = true;
    const Animation::SSize size = definition->GetSize();
    for (int i = 0; i < count; ++i) {
        const SMark& mark = drawn[i];
        g.mColor = Kit::Color(mark.Color.r, mark.Color.g, mark.Color.b, mark.Color.a);
        const int x = static_cast<int>(mark.Pos.x - context.Camera.x + context.HalfWidth) - size.Width / 2;
        // World y points up while screen y points down; adding the height moves a mark down the
        // screen.
        const int y = static_cast<int>(context.HalfHeight - (mark.Pos.y - context.Camera.y) + mark.Height) -
                      size.Height / 2;
        Animation::DrawFrame(g, definition, x, y, mark.Frame);
    }
    g.mColorizeImages = colorize;
    g.mColor = tint;
}

void CSticky::DrawTargetRing(const Animation::SDrawContext& context)
{
    Kit::Image* image = GetCachedImage(mTarget == mLinked ? kLinkedHint : kPossibleHint);
    if (!image)
        return;
    // The tick counter is wrapped only here, keeping the ring's turn in 0..kRingPeriod.
    mRingTicks %= kRingPeriod;

    // Which side of the drone's course the target lies on: the marks then run bright to faint that way.
    const Vector2 toTarget = mTarget->GetPos() - mOwner->GetPos();
    const Physics::IBody* body = mOwner->GetBody();
    const Vector2 velocity = body ? body->GetVelocity() : Vector2();
    float side = 0.0f;
    // If the target or the velocity is almost zero, side stays 0 and the ring is drawn evenly
    // bright.
    if (toTarget.ManhattanLength() > 1.0f / 512.0f && velocity.ManhattanLength() > 1.0f / 512.0f) {
        const Vector2 u = Unit(toTarget);
        const Vector2 w = Unit(velocity);
        // Rounding can carry the cross product of two unit vectors just past 1.
        side = std::clamp(w.y * u.x - w.x * u.y, -1.0f, 1.0f);
    }
    // asin of the cross product gives the angle between the course and the target, 0 to π/2.
    // strength reaches 256 at π/8 (22.5°); π/16 gives 128.
    const float angle = std::fabs(std::asin(side));
    const int strength = angle > kRingSideAngle ? 256 : static_cast<int>(angle * 256.0f / kRingSideAngle);

    Kit::Graphics& g = *context.Graphics;
    const bool colorize = g.mColorizeImages;
    const Kit::Color tint = g.mColor;
    g.mColorizeImages = true;
    const Vector2 centre = mTarget->GetDrawPos();
    // gInterpolation keeps the ring turning smoothly between ticks.
    const float turn = kTwoPi * (static_cast<float>(mRingTicks) + gInterpolation) / kRingPeriod;
    for (int i = 0; i < kRingMarks; ++i) {
        const float a = turn + kTwoPi * static_cast<float>(i) / kRingMarks;
        const Vector2 p = centre + Vector2(kRingRadiusX * std::cos(a), kRingRadiusY * std::sin(a));
        // Three runs of ten marks each ramp from 26 up to 255; a target on the positive side
        // reverses the ramp.
        int ramp = ((i % 10) + 1) * 254 / 10 + 1;
        if (side > 0.0f)
            ramp = 256 - ramp;
        // At strength 0 every mark is opaque. At 256 a run goes from alpha 229 down to 0, or from
        // 25 up to 254 when reversed.
        const int alpha = 255 - ramp * strength / 256;
        g.mColor = Kit::Color(255, 255, 255, std::clamp(alpha, 0, 255));
        const float sx = p.x - context.Camera.x + context.HalfWidth;
        const float sy = context.HalfHeight - (p.y - context.Camera.y) + kRingDrop;
        // Each hint picture is centred on its point on the 50 by 45 ellipse, 4 pixels lower.
        g.DrawImage(image, static_cast<int>(std::lround(sx - static_cast<float>(image->GetWidth()) * 0.5f)),
                    static_cast<int>(std::lround(sy - static_cast<float>(image->GetHeight()) * 0.5f)));
    }
    g.mColorizeImages = colorize;
    g.mColor = tint;
}
