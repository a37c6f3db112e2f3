// The mine: arming by what comes near, the explosion that plays out even off screen, the blast on a powered
// drone and the speed envelope of a normal touch.
#include "space/objects/mine.h"

#include <cmath>

#include "space/flow/game_context.h"
#include "space/flow/game_shell.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/stoonger.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"

SMineTweaks gMineTweaks;

void RegisterMineTweaks()
{
    RegisterObjectTweak("MineR", &gMineTweaks.R, "Mine");
    RegisterObjectTweak("MineDamage", &gMineTweaks.Damage, "Mine");
    RegisterObjectTweak("MinePushSpeed", &gMineTweaks.PushSpeed, "Mine");
    RegisterObjectTweak("MineExplosionForce", &gMineTweaks.ExplosionForce, "");
}

namespace {
// Ticks the arming ramp shows each of its frames.
constexpr int kMineTicksPerFrame = 4;
// Speed-envelope channel of the mine's push.
constexpr int kEnvelopeChannel = 20;
// A drone coming in within this angle of the centre (radians, 12 degrees) is blasted along its own way.
constexpr float kHeadOnAngle = 0.20943952f;
} // namespace

CMine* CMine::Create()
{
    return new CMine();
}

CMine::CMine() : CHostile(gMineTweaks.R, 1.0f)
{
    Animation::GetAniDef(MineNames::kStandby);
    Animation::GetAniDef(MineNames::kDebris);
    Animation::GetAniDef(RocketNames::kBlast);
    mAnim->SetLayer(kLayer);
    mAnim->SetAnimation(MineNames::kStandby);
    mAnim->SetUpdateCallback(this, WakeWhileAlive);
}

void CMine::WakeWhileAlive(void* self, const Animation::SDrawContext&)
{
    auto* mine = static_cast<CMine*>(self);
    if (!mine->IsDead())
        Scene::AddDynamic(mine);
}

void CMine::Reset()
{
    CHostile::Reset();
    ResetPos(mHome);
    mAnim->SetLayer(kLayer);
    mAnim->SetAnimation(MineNames::kStandby);
    // An explosion cut short by the restart must not hide the mine later.
    mAnim->SetFinishCallback(nullptr, nullptr);
    mAnim->SetVisible(true);
    mReady = false;
    mFrameAcc = 0;
}

bool CMine::Update()
{
    if (!CHostile::Update())
        return false;
    const bool was = mReady;
    mReady = false;
    // An invisible drone does not arm mines; other mines never do.
    const unsigned include = gPlayer && gPlayer->IsInvisible() ? ETF_Hostile : ETF_Hostile | ETF_Player;
    const Vector2 pos = GetPos();
    const float r = kArmDistance;
    {
        const Scene::SQueryResult found =
            Scene::FindEntities(BBox(pos.x - r, pos.y - r, pos.x + r, pos.y + r), include, ETF_Inactive | ETF_Mine);
        for (unsigned i = 0; i < found.GetSize(); ++i) {
            Scene::CEntity* entity = found.Get(i);
            if (entity != this && (entity->GetPos() - pos).LengthSq() < r * r) {
                mReady = true;
                break;
            }
        }
    }
    if (mReady != was)
        Sound::Play(mReady ? MineNames::kReadySound : MineNames::kStandby, 3, false);
    const int frame = mFrameAcc / kMineTicksPerFrame;
    if (mReady && frame < FrameCount() - 1)
        ++mFrameAcc;
    if (!mReady && frame > 0)
        --mFrameAcc;
    mAnim->SetFrame(frame);
    return true;
}

void CMine::OnCollision(const Physics::SContact& contact)
{
    Die(contact, true);
}

void CMine::OnHitPlayer()
{
    if (gPlayer)
        gPlayer->Damage(gMineTweaks.Damage);
}

void CMine::Die(const Physics::SContact& contact, bool byPlayer)
{
    const int points = gPlayer ? gPlayer->OnMineKilled(byPlayer) : 0;
    if (points != 0)
        Game::Shell().AddStatusText(GetPos(), points, "");
    mBody->SetEnabled(false);
    mAnim->SetAnimation(RocketNames::kBlast);
    mAnim->SetPlayWhenCulled(true);
    mAnim->SetFinishCallback(this, Exploded);
    DeathEffect(contact, "mine");
    SpawnDebris(contact, MineNames::kDebris);
    mState = 1;
    Sound::Play(MineNames::kDeathSound, 4, false);
    LeaveGoalTargets();
}

void CMine::Exploded(void*, Animation::IInstance* instance)
{
    instance->SetVisible(false);
}

void CMine::Bounce(const Physics::SContact& contact)
{
    Physics::IBody* body = contact.Other ? contact.Other->GetBody() : nullptr;
    if (!body)
        return;
    const Vector2 pos = GetPos();
    const float r = body->GetRadius() + gMineTweaks.R;
    Vector2 u = body->GetVelocity();
    // Where the toucher's way entered the blast circle: the blast throws it straight out from there.
    Vector2 h;
    RayCircleIntersection(pos, h, u, contact.Other->GetPos(), r * r);
    Vector2 n = h - pos;
    n.Normalize();
    if (u.ManhattanLength() > 1.0f / 256.0f) {
        u.Normalize();
        if (-u.Dot(n) > std::cos(kHeadOnAngle))
            n = u;
    }
    body->SetVelocity(body->GetVelocity() + n * gMineTweaks.ExplosionForce);
}

void CMine::ScaleVelocity(Physics::IBody*)
{
    if (gPlayer)
        gPlayer->AddSpeedEnvelope(kEnvelopeChannel, this, SEnvelope{gMineTweaks.PushSpeed, 0.0f, 0.0f, 0.3f});
}

void CMine::AddStateHash(SStateHash& hash) const
{
    CHostile::AddStateHash(hash);
    hash.Add(mReady);
    hash.Add(mFrameAcc);
}
