// The boss's body: look switching, the turning sphere, the levitating hemispheres, the depth projection and
// the box that holds everything drawn.
#include "space/objects/vibe_master_detail.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/player_interface.h"
#include "space/objects/stoonger.h"
#include "space/world/camera.h"
#include "space/world/state_hash.h"

// Defined once so that CanSwitch's exact comparison and the frame choice in UpdateVisuals read the
// same float; UpdateVisuals lands on it exactly when a turn arrives.
const float gVibeMasterRestAngle = kPi * 1.5f;

namespace VibeMaster {

namespace {

constexpr const char* kClosed = VibeMasterNames::kClosed;
constexpr const char* kBrain = VibeMasterNames::kBrain;
constexpr const char* kUpper = VibeMasterNames::kUpper;
constexpr const char* kLower = VibeMasterNames::kLower;
constexpr const char* kDepth = VibeMasterNames::kDepth;
// The death look reuses the rocket's blast animation.
constexpr const char* kDeath = RocketNames::kBlast;

// Game tick, seconds.

float Area(const BBox& box)
{
    // Used only to tell whether the union box in Place grew beyond the base box.
    return (box.maxX - box.minX) * (box.maxY - box.minY);
}

BBox Moved(const BBox& box, const Vector2& by)
{
    return BBox(box.minX + by.x, box.minY + by.y, box.maxX + by.x, box.maxY + by.y);
}

// Turning rate of the closed sphere, radians per second.
float TurnRate()
{
    // Degrees to radians: the default 500 gives about 8.73 rad/s, so a half turn (π) takes about
    // 0.36 s.
    return gVibeMasterTweaks.AngleAcceleration * kPi / 180.0f;
}

} // namespace

CVibeMasterDetail::CVibeMasterDetail() : Scene::CEntity(false)
{
    // Every definition is fetched before any instance exists, so all six are loaded up front; the
    // base box comes from the closed sphere's size, e.g. 128×96 gives (-64,-48)–(64,48).
    for (const char* name : {kClosed, kBrain, kUpper, kLower, kDeath, kDepth})
        Animation::GetAniDef(name);
    for (auto& anim : mAnims)
        anim.reset(Animation::CreateInstance(this));
    mAnims[0]->SetAnimation(kClosed);
    const Animation::SSize size = Animation::GetAniDef(kClosed)->GetSize();
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    mBaseBox = BBox(-hw, -hh, hw, hh);
}

CVibeMasterDetail::~CVibeMasterDetail() = default;

Animation::SInstance* CVibeMasterDetail::GetAnimation(int index)
{
    // Only the three slots of mAnims exist; a bad index is reported and yields null instead of
    // reading past the array.
    if (index < 0 || index >= 3) {
        LevelObjects::ReportCheck("vibe_master", 80, "index >= 0 && index < 3");
        return nullptr;
    }
    return mAnims[index].get();
}

void CVibeMasterDetail::Reset()
{
    mAnimCount = 1;
    mStyle = ES_Turning;
    mAnims[0]->SetAnimation(kClosed);
    mRequestedMode = EM_Closed;
    mModeTime = 0.0f;
    mOpenPhase = EOP_None;
    mAngle = 0.0f;
    mMoveAngle = 0.0f;
    mDepth = 0.0f;
    for (Vector2& offset : mOffsets)
        offset = Vector2();
    // Snaps the instances to zero offsets without interpolating from where they were.
    Place(false);
}

void CVibeMasterDetail::SetupMode(int mode)
{
    switch (mode) {
    case EM_Closed:
        mAnimCount = 1;
        mStyle = ES_Turning;
        mAnims[0]->SetAnimation(kClosed);
        break;
    case EM_Opened:
        mAnimCount = 3;
        mStyle = ES_Still;
        mAnims[0]->SetAnimation(kBrain);
        // Upper hemisphere behind the brain, lower one in front of it.
        mAnims[0]->SetLayer(-100);
        mAnims[1]->SetAnimation(kUpper);
        mAnims[1]->SetLayer(-200);
        mAnims[2]->SetAnimation(kLower);
        mAnims[2]->SetLayer(0);
        mOpenPhase = EOP_Levitating;
        break;
    case EM_Depth:
        mAnimCount = 1;
        mStyle = ES_Depth;
        mAnims[0]->SetAnimation(kDepth);
        mDepth = 0.0f;
        // Projects at once so the box, offset and layer fit depth 0 before the first depth tick.
        ProjectDepth();
        break;
    case EM_Death:
        mAnimCount = 1;
        mStyle = ES_Still;
        mAnims[0]->SetAnimation(kDeath);
        // The blast ends the boss's part in the goal, so it plays on even when the boss is off screen.
        mAnims[0]->SetPlayWhenCulled(true);
        mAnims[0]->SetFinishCallback(this, OnDeathPlayed);
        break;
    default:
        break;
    }
}

void CVibeMasterDetail::StartDeathLook()
{
    // Setting the mode and the requested mode together means UpdateVisuals sees no pending switch,
    // so CanSwitch cannot hold the blast back.
    mMode = EM_Death;
    mRequestedMode = EM_Death;
    SetupMode(EM_Death);
}

void CVibeMasterDetail::OnDeathPlayed(void* self, Animation::IInstance*)
{
    auto* body = static_cast<CVibeMasterDetail*>(self);
    // A count of 0 stops the body being drawn; every copy of this entity in the goal targets is
    // then erased.
    body->mAnimCount = 0;
    std::vector<Scene::CEntity*>& targets = Game::gContext.GoalTargets;
    targets.erase(std::remove(targets.begin(), targets.end(), static_cast<Scene::CEntity*>(body)), targets.end());
    if (gPlayer)
        gPlayer->OnCreeperKilled(false);
}

bool CVibeMasterDetail::CanSwitch()
{
    switch (mMode) {
    case EM_Closed:
        if (mAngle == gVibeMasterRestAngle)
            return true;
        // UpdateVisuals rewrites mMoveAngle before calling this, but turns after it, so this
        // override steers the sphere to the rest angle in the same tick.
        mMoveAngle = gVibeMasterRestAngle;
        return false;
    case EM_Opened:
        // 0.001 is a squared length: each hemisphere must be within about 0.032 units of the
        // brain.
        if (mOffsets[1].LengthSq() < 0.001f && mOffsets[2].LengthSq() < 0.001f)
            return true;
        mOpenPhase = EOP_Collapsing;
        // Starting the timer at the hold length skips the hold, so the hemispheres head straight
        // home.
        mModeTime = gVibeMasterTweaks.LevetationStandbyTime;
        return false;
    default:
        return true;
    }
}

void CVibeMasterDetail::Hurt()
{
    mModeTime = 0.0f;
    // The world position and offsets at the hit are kept so UpdateVisuals can hold the hemispheres
    // still in the world.
    mHeldPos = GetPos();
    mOpenPhase = EOP_Collapsing;
    for (int i = 0; i < 3; ++i)
        mHeldOffsets[i] = mOffsets[i];
}

float CVibeMasterDetail::TurnTime() const
{
    if (mMode != EM_Closed)
        return 0.0f;
    // The short way round: from angle 0 the raw distance 3π/2 exceeds π, so π/2 is used, about
    // 0.18 s at 8.73 rad/s.
    float distance = std::fabs(gVibeMasterRestAngle - mAngle);
    if (distance > kPi)
        distance = kTwoPi - distance;
    const float rate = TurnRate();
    return rate > 0.0f ? distance / rate : 0.0f;
}

void CVibeMasterDetail::UpdateVisuals(const Vector2& velocity)
{
    mModeTime += kObjectTick;
    Vector2 direction = velocity;
    if (direction.Length() > 0.0001f)
        direction.Normalize();
    mMoveAngle = UnitVectorAngle(direction);

    // Switching before the per-look work lets a new look's setup act in this same tick.
    if (mMode != mRequestedMode && CanSwitch()) {
        mMode = mRequestedMode;
        SetupMode(mMode);
        mModeTime = 0.0f;
    }

    if (mMode == EM_Opened) {
        const float step = gVibeMasterTweaks.LevetationAccel * kObjectTick;
        if (mOpenPhase == EOP_Levitating) {
            // With the defaults (50, 10, 3 Hz), at 1/12 s sin is 1 and h is 60; each hemisphere
            // moves at most LevetationAccel × kObjectTick per tick towards ±h.
            const float h =
                gVibeMasterTweaks.LevetationR +
                gVibeMasterTweaks.LevetationAmp * std::sin(kTwoPi * mModeTime * gVibeMasterTweaks.LevetationFreq);
            ApproachVector2(mOffsets[1], Vector2(0.0f, h), mOffsets[1], step);
            ApproachVector2(mOffsets[2], Vector2(0.0f, -h), mOffsets[2], step);
        } else if (mOpenPhase == EOP_Collapsing) {
            // For LevetationStandbyTime the hemispheres follow the held world spot; afterwards
            // they return and closing is requested, which CanSwitch allows once both are home.
            if (mModeTime < gVibeMasterTweaks.LevetationStandbyTime) {
                // The hemispheres stay where they were in the world while the brain is knocked away.
                for (int i = 1; i <= 2; ++i)
                    mOffsets[i] = mHeldOffsets[i] + (mHeldPos - GetPos());
            } else {
                for (int i = 1; i <= 2; ++i)
                    ApproachVector2(mOffsets[i], Vector2(), mOffsets[i], step);
                mRequestedMode = EM_Closed;
            }
        }
    }

    if (mStyle == ES_Turning) {
        // The short way round: the target is brought within half a turn of the facing.
        float target = mMoveAngle;
        const float difference = mMoveAngle - mAngle;
        // E.g. facing 0.2 and asked 6.0: the difference 5.8 exceeds π, so the target becomes about
        // -0.28 and the sphere turns the short, negative way.
        if (difference > kPi)
            target -= kTwoPi;
        else if (difference < -kPi)
            target += kTwoPi;
        const float turned = Approach(mAngle, target, TurnRate() * kObjectTick);
        // Arriving lands on the facing asked for itself, so the rest angle is met exactly.
        mAngle = turned == target ? mMoveAngle : WrapAngle(turned);
        // The frame is the sector of the angle measured from the rest facing, so facing down shows
        // the same frame in every instance.
        for (int i = 0; i < mAnimCount; ++i)
            mAnims[i]->SetFrame(NearestSector(gVibeMasterRestAngle - mAngle, mAnims[i]->GetNumFrames()));
    } else if (mStyle == ES_Depth) {
        ProjectDepth();
    }

    // The depth look sets its box in ProjectDepth; other looks interpolate positions except while
    // the game is finishing.
    if (mStyle != ES_Depth)
        Place(GameState != EGS_Finishing);
}

void CVibeMasterDetail::SetBox(const BBox& box)
{
    mBox = box;
    // -1 means the entity is in no tree; Move returns the node's new id.
    if (NodeId != -1)
        NodeId = (IsStatic() ? Scene::gStaticTree : Scene::gDynamicTree).Move(this, NodeId);
}

void CVibeMasterDetail::Place(bool interpolate)
{
    BBox box = mBaseBox;
    for (int i = 0; i < 3; ++i) {
        if (interpolate)
            mAnims[i]->SetPosition(mOffsets[i].x, mOffsets[i].y);
        else
            mAnims[i]->ResetPosition(mOffsets[i].x, mOffsets[i].y);
        // The box is the union of the base box moved by each instance's offset.
        BBox::Extend(box, Moved(mBaseBox, mOffsets[i]));
    }
    // With all offsets zero the union equals the base box and SetBox is skipped.
    if (Area(box) != Area(mBaseBox))
        SetBox(box);
}

void CVibeMasterDetail::ProjectDepth()
{
    const float half = gVibeMasterTweaks.Depth3DRange * 0.5f;
    // Depth is kept to ±half the range, ±50 with the default 100.
    mDepth = std::clamp(mDepth, -half, half);
    const float w = gCamera.ScreenWidth;
    const float h = gCamera.ScreenHeight;
    // Scale for the depth: with an 800-wide screen, depth 50 gives k = 1 + 50/400 = 1.125.
    const float k = 1.0f + mDepth / (w * 0.5f);

    BBox box(mBaseBox.minX * k, mBaseBox.minY * k, mBaseBox.maxX * k, mBaseBox.maxY * k);
    box.minX -= mDepth;
    box.maxX += mDepth;
    // The box grows vertically in proportion to each edge's distance from the projection centre,
    // which lies ProjectionDownFromCenter below the view.
    box.minY -= (gVibeMasterTweaks.ProjectionDownFromCenter + h * 0.5f) * mDepth / (w * 0.5f);
    box.maxY += (h * 0.5f - gVibeMasterTweaks.ProjectionDownFromCenter) * mDepth / (w * 0.5f);
    // A negative depth can turn the box inside out; it then becomes a 2×2 box about its centre
    // before being joined with the base box.
    if (box.maxX < box.minX || box.maxY < box.minY) {
        const Vector2 c((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f);
        box = BBox(c.x - 1.0f, c.y - 1.0f, c.x + 1.0f, c.y + 1.0f);
    }
    BBox::Extend(box, mBaseBox);
    SetBox(box);

    const Vector2 centre(gCamera.ViewPos.x, gCamera.ViewPos.y - gVibeMasterTweaks.ProjectionDownFromCenter);
    // The main image moves towards the projection centre by 1 - 1/k of the distance: k = 1.125
    // moves it one ninth of the way.
    mOffsets[0] = (centre - GetPos()) * (1.0f - 1.0f / k);

    // s runs 0 to 1 over the depth range: depth -50 gives layer -1000 and the first frame, depth
    // 50 gives layer 1000 and the last.
    const float s = (mDepth + half) / gVibeMasterTweaks.Depth3DRange;
    const float layer = s * static_cast<float>(gVibeMasterTweaks.LayerMax - gVibeMasterTweaks.LayerMin) +
                        static_cast<float>(gVibeMasterTweaks.LayerMin);
    mAnims[0]->SetLayer(static_cast<int16_t>(static_cast<int>(layer)));
    mAnims[0]->SetFrame(NearestStep(s, mAnims[0]->GetNumFrames()));
}

void CVibeMasterDetail::AddStateHash(SStateHash& hash) const
{
    hash.Add(mAnimCount);
    hash.Add(mStyle);
    hash.Add(mModeTime);
    hash.Add(mAngle);
    hash.Add(mMode);
    hash.Add(mRequestedMode);
    hash.Add(mDepth);
    hash.Add(mOpenPhase);
    for (const Vector2& offset : mOffsets)
        hash.Add(offset);
    for (const auto& anim : mAnims)
        LevelObjects::AddAnimationHash(hash, anim.get());
}

} // namespace VibeMaster
