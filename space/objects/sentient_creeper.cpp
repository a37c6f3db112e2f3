// The sentient creeper's steering (wall avoidance by a ray ahead, pursuit or flight, separation from other
// enemies, easing back to its speed), its bounce off lines and its end together with a mine it touches.
#include "space/objects/sentient_creeper.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/foundation/game_random.h"
#include "space/objects/level_object_util.h"
#include "space/objects/mine.h"
#include "space/objects/player_interface.h"
#include "space/world/obj_tree.h"

namespace {
// The drone's pull on the heading, weakened to this share while a wall is near.
constexpr float kWallPursuit = 0.05f;
// Closer than this (world units) it stops pursuing: it is on the drone.
constexpr float kPursuitMin = 32.0f;
// Neighbours within this distance (world units) push the heading away.
constexpr float kSeparation = 100.0f;
// The push of a mine or of neighbours while a wall is near, as a share of the full push.
constexpr float kWeakSeparation = 0.2f;
// Share of the gap to the cruising speed closed each tick.
constexpr float kSpeedEase = 0.1f;
// Below this |x| + |y| of the heading (1/156) it stops.
constexpr float kMinHeading = 0.0064102565f;
// A bumper's impulse times this is the new velocity (world units per second).
constexpr float kPushSpeed = 1000.0f;
// An invisible drone's touch sends it off at this speed (world units per second).
constexpr float kFlyOffSpeed = 100.0f;
} // namespace

CSentientCreeper* CSentientCreeper::Create()
{
    return new CSentientCreeper();
}

CSentientCreeper::CSentientCreeper() : CHostile(gCreeperTweaks.R, gCreeperTweaks.Restitution)
{
    Animation::GetAniDef(CreeperNames::kDebris);
    mAnim->SetAnimation(CreeperNames::kLook);
    mAnim->SetLayer(kLayer);
    mAnim->SetUpdateCallback(static_cast<CHostile*>(this), WakeWhenDrawn);
}

void CSentientCreeper::Reset()
{
    CHostile::Reset();
    mBody->SetLineCollision(true);
    ResetPos(mHome);
    mAnim->SetVisible(true);
    mFrameAcc = RandomCreeperFrameAcc();
    mHitTimer = 0;
    mPushTimer = 0;
}

bool CSentientCreeper::AvoidWalls(Vector2& v) const
{
    if (!Physics::gSegmentRoot)
        return false;
    Physics::SRayQuery query;
    query.Origin = GetPos();
    query.Direction = v;
    query.BestFraction = kLookAhead;
    query.CategoryMask = 0xFFFFFFFFu;
    if (!Physics::RayCast(query, Physics::gSegmentRoot.get()))
        return false;
    Vector2 normal = query.HitNormal;
    if (normal.Dot(v) > 0.0f)
        normal = -normal;
    // A quarter turn away from the wall, all of it once the creeper's rim is within 32 units of it.
    float a = v.x * normal.y - v.y * normal.x > 0.0f ? -kHalfPi : kHalfPi;
    a *= std::min(1.0f, 1.0f - ((GetPos() - query.HitPoint).Length() - gCreeperTweaks.R - 32.0f) / kLookAhead);
    const float c = std::cos(a);
    const float s = std::sin(a);
    v = Vector2(v.x * c + v.y * s, v.y * c - v.x * s);
    return true;
}

void CSentientCreeper::Separate(Vector2& v, bool wallSeen) const
{
    const Vector2 pos = GetPos();
    const Vector2 w = mBody->GetVelocity();
    const Scene::SQueryResult found = Scene::FindEntities(
        BBox(pos.x - kSeparation, pos.y - kSeparation, pos.x + kSeparation, pos.y + kSeparation), ETF_Hostile,
        ETF_Inactive);
    for (unsigned i = 0; i < found.GetSize(); ++i) {
        Scene::CEntity* entity = found.Get(i);
        const Vector2 r = entity->GetPos() - pos;
        const float distance = r.Length();
        if (w.Dot(r) < 0.0f || distance < 1.0f / 1024.0f || distance > kSeparation)
            continue;
        const float k = (entity->GetTypeFlags() & ETF_Mine) || wallSeen ? kWeakSeparation : 1.0f;
        v -= r * (k * 2.0f / distance);
    }
}

bool CSentientCreeper::Update()
{
    if (!CHostile::Update())
        return false;
    StepCreeperFrames(mFrameAcc, mHitTimer);

    Vector2 v = mBody->GetVelocity();
    float speed = v.Length();
    if (speed > 1.0f / 1024.0f)
        v = v / speed;
    if (mPushTimer > 0) {
        --mPushTimer;
    } else {
        const bool wallSeen = AvoidWalls(v);
        if (gPlayer && gPlayerEntity && !gPlayer->IsInvisible()) {
            const Vector2 d = gPlayerEntity->GetPos() - GetPos();
            const float distance = d.Length();
            if (distance > kPursuitMin) {
                Vector2 a = d * ((wallSeen ? kWallPursuit : 1.0f) / distance);
                // Hit, or the level over: it runs away instead.
                if (GameState == EGS_Finishing || mHitTimer > 0)
                    a = -a;
                v += a;
            }
        }
        Separate(v, wallSeen);
    }
    speed += (kSpeed - speed) * kSpeedEase;
    if (v.ManhattanLength() > kMinHeading)
        mBody->SetVelocity(v * (speed / v.Length()));
    else
        mBody->SetVelocity(Vector2());
    return true;
}

void CSentientCreeper::OnContact(const Physics::SContacts& contacts)
{
    CHostile::OnContact(contacts);
    if (IsDead())
        return;
    const Physics::SContact& contact = contacts.Contacts[0];
    if (!contact.Other) {
        // A collision line: it bounces off like a ball.
        const Vector2 v = mBody->GetVelocity();
        mBody->SetVelocity(v - contact.Normal * (2.0f * v.Dot(contact.Normal)));
        return;
    }
    if (!(contact.Other->GetTypeFlags() & ETF_Mine))
        return;
    auto* mine = dynamic_cast<CMine*>(contact.Other);
    if (!mine) {
        // Something that calls itself a mine but is none cannot explode: the creeper lives on.
        LevelObjects::ReportCheck("creeper", __LINE__, "mine");
        return;
    }
    Physics::SContact reversed = contact;
    reversed.Normal = -contact.Normal;
    mine->Die(reversed, false);
    Die(contact, false);
}

void CSentientCreeper::Die(const Physics::SContact& contact, bool byPlayer)
{
    DieAsCreeper(contact, byPlayer);
}

void CSentientCreeper::OnCollision(const Physics::SContact&)
{
    KnockAsCreeper(mHitTimer);
    if (gPlayer && gPlayer->IsInvisible()) {
        const float angle = static_cast<float>(GameRandom::Next() % 360) * kPi / 180.0f;
        mBody->SetVelocity(Vector2(std::cos(angle), std::sin(angle)) * kFlyOffSpeed);
    }
}

void CSentientCreeper::OnHitPlayer()
{
    if (gPlayer)
        gPlayer->Damage(gCreeperTweaks.Damage);
}

void CSentientCreeper::Push(const Vector2& impulse)
{
    mBody->SetVelocity(impulse * kPushSpeed);
    mPushTimer = kPushTicks;
}

void CSentientCreeper::AddStateHash(SStateHash& hash) const
{
    CHostile::AddStateHash(hash);
    hash.Add(mFrameAcc);
    hash.Add(mHitTimer);
    hash.Add(mPushTimer);
}
