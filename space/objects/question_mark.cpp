// The question sign of a level: opens its window through the board when the drone touches it.
#include "space/objects/question_mark.h"

#include "space/flow/game_shell.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/world/state_hash.h"

namespace {
constexpr float kQuestionRadius = 32.0f; // world units
constexpr float kHalfBox = 16.0f;
// The level key of the text id handed to the window.
constexpr const char* kIdKey = "ID";
} // namespace

CQuestionMark* CQuestionMark::Create()
{
    return new CQuestionMark();
}

CQuestionMark::CQuestionMark() : Scene::CBodyAnimEntity(false)
{
    mBody = Physics::CreateBody(this, kQuestionRadius);
}

CQuestionMark::~CQuestionMark() = default;

void CQuestionMark::Load(LevelLoader::SLoadContext& context)
{
    const Vector2 pos = LevelObjects::ReadPlacement(context.Config);
    mId = context.Config.GetString(kIdKey, "InvalidId");
    Scene::AddEntity(BBox(-kHalfBox, -kHalfBox, kHalfBox, kHalfBox), pos, this);
}

void CQuestionMark::Reset()
{
    mAnim->SetAnimation(QuestionMarkNames::kLook);
    mCooldown = 0;
}

void CQuestionMark::OnContact(const Physics::SContacts& contacts)
{
    // Only the drone opens the window, whatever the game state: a creeper drifting into the sign must not
    // pause the game with a text the player did not ask for.
    if (mCooldown != 0 || !LevelObjects::Touches(contacts, gPlayerEntity))
        return;
    Game::Shell().ShowQuestionMark(mId, GetPos());
    mCooldown = kCooldownTicks;
    Scene::AddDynamic(this);
}

bool CQuestionMark::Update()
{
    if (mCooldown > 0)
        --mCooldown;
    return mCooldown > 0;
}

void CQuestionMark::AddStateHash(SStateHash& hash) const
{
    hash.Add(mCooldown);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
