// Health packs: the touch that sends a pack flying when the drone misses health, the flight with its
// ease-in, and the health, sound and status text when it reaches the drone.
#include "space/objects/health_pack.h"

#include <algorithm>

#include "space/flow/game_context.h"
#include "space/flow/game_shell.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

SHealthTweaks gHealthTweaks;
// Each pack that starts flying raises this and lowers it again when it reaches the drone; Reset
// and the destructor of any pack set it back to 0.
int gPendingHealth = 0;

namespace {

constexpr int16_t kHealthPackLayer = 800;

} // namespace

void RegisterHealthTweaks()
{
    RegisterObjectTweakWithin("BigHealth", &gHealthTweaks.BigHealth, "Health", 0, 100);
    RegisterObjectTweakWithin("SmallHealth", &gHealthTweaks.SmallHealth, "Health", 0, 100);
    RegisterObjectTweak("HealthAdhesionTime", &gHealthTweaks.AdhesionTime, "Health");
}

Vector2 HealthAdhesionPull(const Vector2& target, const Vector2& start, float t)
{
    // u is the flight's progress as a part of AdhesionTime, and a time of 0 or less counts as
    // arrived. k = (2u)^2 until u reaches 0.5, then 1: with AdhesionTime 0.3 and t = 0.075, u =
    // 0.25 and the pack has covered a quarter of the way.
    const float u = gHealthTweaks.AdhesionTime > 0.0f ? t / gHealthTweaks.AdhesionTime : 1.0f;
    const float k = u < 0.5f ? (2.0f * u) * (2.0f * u) : 1.0f;
    return (target - start) * k;
}

CHealth* CHealth::Create(bool big)
{
    return big ? new CHealth(HealthNames::kBig, gHealthTweaks.BigHealth)
               : new CHealth(HealthNames::kSmall, gHealthTweaks.SmallHealth);
}

CHealth::CHealth(std::string name, int amount)
    : Scene::CBodyAnimEntity(false), mAmount(amount), mSoundName(std::move(name))
{
    mAnim->SetLayer(kHealthPackLayer);
    mAnim->SetAnimation(mSoundName);
}

CHealth::~CHealth()
{
    gPendingHealth = 0;
}

void CHealth::Load(LevelLoader::SLoadContext& context)
{
    mStart = LevelObjects::ReadPlacement(context.Config);
    // The picture's frame centred on the pack, kept inside the level.
    const Animation::SSize size = mAnim->GetSize();
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    const BBox& bounds = Physics::gCollisionBounds;
    // The box is the picture's frame clamped to the collision bounds, then made relative to mStart
    // as AddEntity takes it.
    const BBox world(std::max(mStart.x - hw, bounds.minX), std::max(mStart.y - hh, bounds.minY),
                     std::min(mStart.x + hw, bounds.maxX), std::min(mStart.y + hh, bounds.maxY));
    const BBox box(world.minX - mStart.x, world.minY - mStart.y, world.maxX - mStart.x, world.maxY - mStart.y);
    mBody = Physics::CreateBody(this, kRadius);
    Scene::AddEntity(box, mStart, this);
    Reset();
}

void CHealth::Reset()
{
    mState = eLying;
    mTime = 0.0f;
    gPendingHealth = 0;
    ResetPos(mStart);
    mAnim->SetTime(GameRandom::Next());
    mAnim->SetVisible(true);
    if (mBody)
        mBody->SetEnabled(true);
    mTaken = false;
}

void CHealth::OnContact(const Physics::SContacts& contacts)
{
    // Only the first eight contacts are looked at; a pack that is no longer lying ignores every
    // later one, so it cannot be sent twice.
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        auto* player = dynamic_cast<IPlayer*>(contacts.Contacts[i].Other);
        if (!player || mState != eLying)
            continue;
        // Packs already on their way count, so two packs never fill the same gap.
        if (player->GetHealth() + gPendingHealth >= Game::gContext.InitialHealth)
            continue;
        mState = eFlying;
        gPendingHealth += mAmount;
        mBody->SetEnabled(false);
        // Being dynamic lets Update move the pack each tick until the flight is over and Update
        // returns false.
        Scene::AddDynamic(this);
    }
}

bool CHealth::Update()
{
    if (mState != eFlying || !gPlayerEntity || !gPlayer)
        return false;
    mTime += kObjectTick;
    const Vector2 drone = gPlayerEntity->GetPos();
    // The pull aims at the drone's current position, so the pack follows a moving drone instead of
    // its position at the start.
    const Vector2 p = mStart + HealthAdhesionPull(drone, mStart, mTime);
    const Physics::IBody* droneBody = gPlayerEntity->GetBody();
    const float reach = droneBody ? droneBody->GetRadius() : 0.0f;
    // The pack is taken once its point lies inside the drone body's radius; mTaken keeps the
    // health from being given twice while the flight runs out its time.
    if (!mTaken && (drone - p).LengthSq() < reach * reach) {
        mTaken = true;
        mAnim->SetVisible(false);
        gPendingHealth -= mAmount;
        Sound::Play(mSoundName, 0, false);
        gPlayer->AddHealth(mAmount);
        Game::Shell().AddStatusText(p, mAmount, Localize("$$SHIELD_PLUS$$shield +"));
    }
    // The flight ends once AdhesionTime is past, whether or not the pack was taken; a pack that
    // was not taken stays visible where its last tick put it.
    if (mTime > gHealthTweaks.AdhesionTime) {
        mState = eDone;
        return false;
    }
    SetPos(p);
    return true;
}

void CHealth::AddStateHash(SStateHash& hash) const
{
    hash.Add(mStart);
    hash.Add(mState);
    hash.Add(mTime);
    hash.Add(mTaken);
    // The shared pending health goes into every pack's hash.
    hash.Add(gPendingHealth);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
