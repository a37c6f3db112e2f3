// The rock: hits, breaking, the throw-back of the hitter and the damped spring back to its place.
#include "space/objects/breakable.h"

#include <cmath>

#include "space/flow/game_shell.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"

SBreakableTweaks gBreakableTweaks;

void RegisterBreakableTweaks()
{
    RegisterObjectTweak("BreakablePlayerSpeedReduction", &gBreakableTweaks.PlayerSpeedReduction, "");
}

namespace {
constexpr float kRadius = 32.0f;
constexpr int kDebrisPieces = 3;
constexpr float kDebrisSpeed = 300.0f;
// How hard a hit knocks the rock off its place: units per second per unit of the two radii.
constexpr float kKnock = 100.0f;
} // namespace

CBreakable* CBreakable::Create()
{
    return new CBreakable();
}

CBreakable::CBreakable() : Scene::CBodyAnimEntity(false)
{
    Animation::GetAniDef(BreakableNames::kDebris);
    mAnim->SetAnimation(BreakableNames::kLook);
    mBody = Physics::CreateBody(this, kRadius);
}

CBreakable::~CBreakable() = default;

void CBreakable::Load(LevelLoader::SLoadContext& context)
{
    mHome = LevelObjects::ReadPlacement(context.Config);
    Scene::AddEntity(BBox(-kRadius, -kRadius, kRadius, kRadius), mHome, this);
}

void CBreakable::Reset()
{
    mAnim->SetAnimation(BreakableNames::kLook);
    mAnim->SetLayer(901);
    mAnim->SetFrame(0);
    mAnim->SetVisible(true);
    mHits = 0;
    mBody->SetEnabled(true);
    mBody->SetVelocity(Vector2());
    ResetPos(mHome);
}

bool CBreakable::Update()
{
    // A damped spring: the rock swings back to its place and settles within a few ticks.
    mBody->SetVelocity((mBody->GetVelocity() + (mHome - GetPos()) * 5.0f) * 0.4f);
    return mBody->IsAwake();
}

void CBreakable::OnContact(const Physics::SContacts& contacts)
{
    const Physics::SContact& contact = contacts.Contacts[0];
    Scene::CEntity* other = contact.Other;
    auto* dealer = dynamic_cast<IDamageDealer*>(other);
    if (!dealer || !other->GetBody())
        return;
    const Vector2 d = other->GetPos() - GetPos();
    const Vector2 n = -contact.Normal; // from the rock towards the hitter
    if (n.Dot(d) < 0.0f)
        return;
    Physics::IBody* body = other->GetBody();
    const Vector2 v = body->GetVelocity();

    if (v.LengthSq() > kHitSpeed * kHitSpeed) {
        ++mHits;
        Sound::Play(Sound::RandomVariant("icy_coll", 1, 4), 0, false);
        const bool strong = dealer->GetDamage(this) > kStrongDamage;
        if (strong)
            mHits = mAnim->GetNumFrames();
        if (IsBroken()) {
            Break(contact);
        } else {
            mAnim->SetFrame(mHits);
            LevelObjects::BurstParticles(contact.Point, BreakableNames::kBurstSystem1, BreakableNames::kBurstSystem2);
        }
        if (!strong) {
            body->SetVelocity(v - n * (2.0f * v.Dot(n)));
            const float lengthSq = d.LengthSq();
            if (!(lengthSq > 1.0f / 1024.0f)) {
                // Both centres on one spot give no direction to knock the rock in.
                LevelObjects::ReportCheck("breakable_obstacle", 153, "l > 1.0f/1024");
            } else if (!IsBroken()) {
                const float length = std::sqrt(lengthSq);
                const float reach = kRadius + body->GetRadius();
                mBody->SetVelocity((GetPos() - other->GetPos()) * (reach / length * kKnock));
                Scene::AddDynamic(this);
            }
        }
    }
    body->SetVelocity(body->GetVelocity() * gBreakableTweaks.PlayerSpeedReduction);
    // Only the drone feels the knock; a rocket that hits a rock has no one to tell.
    if (auto* player = dynamic_cast<IPlayer*>(other))
        player->OnCollision(contact.Point, n, true);
}

void CBreakable::Break(const Physics::SContact& contact)
{
    mAnim->SetVisible(false);
    mBody->SetEnabled(false);
    Scene::RemoveDynamic(this);
    if (gPlayer)
        gPlayer->AddScore(kBreakScore);
    Game::Shell().AddStatusText(contact.Point, kBreakScore, "");
    LevelObjects::BurstParticles(GetPos(), BreakableNames::kBurstSystem1, BreakableNames::kBurstSystem2);
    for (int i = 0; i < kDebrisPieces; ++i)
        CDebris::Spawn(BreakableNames::kDebris, contact.Normal, kDebrisSpeed, GetPos());
}

void CBreakable::AddStateHash(SStateHash& hash) const
{
    hash.Add(mHits);
    hash.Add(mHome);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
