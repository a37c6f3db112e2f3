// The two square blocks: their collision squares, the cube's wobble and the breakable cube's shattering.
#include "space/objects/cube.h"

#include "space/flow/game_shell.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"

SCubeBreakableTweaks gCubeBreakableTweaks;

void RegisterCubeBreakableTweaks()
{
    RegisterObjectTweak("CubeBreakableSpeedReduction", &gCubeBreakableTweaks.SpeedReduction, "CubeBreakable");
    RegisterObjectTweak("CubeBreakableSpeed", &gCubeBreakableTweaks.Speed, "CubeBreakable");
}

namespace {
// Half the side of a block's collision square (world units).
constexpr float kHalfSide = 25.0f;
// The blocks' lines are bounced off with full speed by the drone.
constexpr int kBlockMaterial = 4;

// The block's closed collision square, owned by the block so that its contacts come to it.
std::unique_ptr<Physics::ILine> AddSquare(Scene::CEntity* owner, const Vector2& p)
{
    Physics::SLineSource line;
    line.IsClosed = true;
    line.Material = kBlockMaterial;
    line.Points = {{p.x + kHalfSide, p.y + kHalfSide},
                   {p.x + kHalfSide, p.y - kHalfSide},
                   {p.x - kHalfSide, p.y - kHalfSide},
                   {p.x - kHalfSide, p.y + kHalfSide}};
    return Physics::CreateLine(owner, line);
}

BBox CentredBox(const Animation::SInstance& anim)
{
    const Animation::SSize size = anim.GetSize();
    const float halfWidth = static_cast<float>(size.Width) * 0.5f;
    const float halfHeight = static_cast<float>(size.Height) * 0.5f;
    return BBox(-halfWidth, -halfHeight, halfWidth, halfHeight);
}
} // namespace

CCube* CCube::Create()
{
    return new CCube();
}

CCube::CCube() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetAnimation(CubeNames::kLook);
    mAnim->SetLayer(901);
    mAnim->ResetPosition(0.0f, 0.0f);
    // Past its end the wobble stands still on its last frame until a bump rewinds it.
    mAnim->SetTime(mAnim->GetDuration());
}

CCube::~CCube() = default;

void CCube::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    // Lower blocks draw later, over the ones above them.
    mAnim->SetOrder(static_cast<uint16_t>(0x7FFF - static_cast<int>(pos.y)));
    Scene::AddEntity(BBox(-kHalfSide, -kHalfSide, kHalfSide, kHalfSide), pos, this);
    mLine = AddSquare(this, pos);
}

void CCube::OnContact(const Physics::SContacts& contacts)
{
    if (!gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    Sound::Play(CubeNames::kSound, 0, false);
    mAnim->Rewind();
}

CCubeBreakable* CCubeBreakable::Create()
{
    return new CCubeBreakable();
}

CCubeBreakable::CCubeBreakable() : Scene::CBodyAnimEntity(false)
{
    Animation::GetAniDef(CubeNames::kDebris);
    mAnim->SetAnimation(CubeNames::kBreakableLook);
    mAnim->SetLayer(700);
}

CCubeBreakable::~CCubeBreakable() = default;

void CCubeBreakable::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    Scene::AddEntity(CentredBox(*mAnim), pos, this);
    mLine = AddSquare(this, pos);
}

void CCubeBreakable::Reset()
{
    mAnim->SetAnimation(CubeNames::kBreakableLook);
    mAnim->SetLayer(700);
    mAnim->SetVisible(true);
    if (mLine)
        mLine->SetCategoryMask(0xFFFFFFFFu);
}

void CCubeBreakable::OnContact(const Physics::SContacts& contacts)
{
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        const Physics::SContact& contact = contacts.Contacts[i];
        if (!gPlayerEntity || contact.Other != gPlayerEntity)
            continue;
        if (gPlayer)
            gPlayer->OnCollision(contact.Point, -contact.Normal, true);
        Shatter(contact.Normal);
        Game::Shell().AddStatusText(contact.Point, kScore, "");
        if (gPlayer)
            gPlayer->AddScore(kScore);
    }
}

void CCubeBreakable::Shatter(const Vector2& normal)
{
    Sound::Play(CubeNames::kDestroySound, 0, false);
    // Nothing collides with the block's square again until the next reset.
    if (mLine)
        mLine->SetCategoryMask(0);
    mAnim->SetVisible(false);
    LevelObjects::BurstParticles(GetPos(), CubeNames::kBurstSystem1, CubeNames::kBurstSystem2);
    for (int i = 0; i < kDebrisPieces; ++i)
        CDebris::Spawn(CubeNames::kDebris, normal, gCubeBreakableTweaks.Speed, GetPos());
}

void CCubeBreakable::AddStateHash(SStateHash& hash) const
{
    // Shattered blocks are hidden.
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
