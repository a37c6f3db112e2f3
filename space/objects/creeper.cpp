// The enemies' shared rules (contacts with the drone and with damage dealers, the hurt cool-down, sleeping far
// from the drone, the death burst) and the creeper circling its home point.
#include "space/objects/creeper.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/flow/game_shell.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"

SCreeperTweaks gCreeperTweaks;

void RegisterCreeperTweaks()
{
    // The collision radius is listed under the group "Collision", the other creeper values under
    // "Creeper".
    RegisterObjectTweak("CreeperR", &gCreeperTweaks.R, "Collision");
    RegisterObjectTweak("CreeperSpeed", &gCreeperTweaks.Speed, "Creeper");
    RegisterObjectTweak("CreeperRestitution", &gCreeperTweaks.Restitution, "Creeper");
    RegisterObjectTweak("CreeperDamage", &gCreeperTweaks.Damage, "Creeper");
    RegisterObjectTweak("ExplosionExpandK", &gCreeperTweaks.ExplosionExpandK, "");
}

namespace {
constexpr int kCreeperDebrisPieces = 3;
constexpr float kCreeperDebrisSpeed = 300.0f; // world units per second
// A knocked creeper's frames run fast for this many ticks.
constexpr int kHitTicks = 100;
// Ticks a creeper shows each frame; while hit, one.
constexpr int kTicksPerFrame = 5;
// A velocity that reaches a target in one tick: the distance times the ticks per second.
constexpr float kTicksPerSecond = 100.0f;
// The drone bounces off at this many times the way from the hostile's centre to the contact, per second.
constexpr float kPushFactor = 100.0f;
} // namespace

// ---- the base --------------------------------------------------------------------------------------------

CHostile::CHostile(float radius, float restitution)
    : Scene::CBodyAnimEntity(false), mRadius(radius), mRestitution(restitution)
{
    mBody = Physics::CreateBody(this, radius);
    mBody->SetBodyCollision(true);
}

CHostile::~CHostile() = default;

void CHostile::Load(LevelLoader::SLoadContext& context)
{
    Scene::AddEntity(BBox(-mRadius, -mRadius, mRadius, mRadius), LevelObjects::ReadPlacement(context.Config), this);
}

void CHostile::OnAddedToScene()
{
    // The home is the position at the moment of joining the scene, which is the placement read in
    // Load; Reset never changes it.
    mHome = GetPos();
}

unsigned CHostile::GetTypeFlags() const
{
    // State 1 means dead, which adds ETF_Inactive to the flags.
    return ETF_Hostile | ETF_Entity | (mState == 1 ? ETF_Inactive : 0u);
}

// Only body, state and cool-down are restored here; the creeper shows its look and moves it in its
// own Reset.
void CHostile::Reset()
{
    mBody->SetEnabled(true);
    mBody->SetVelocity(Vector2());
    mState = 0;
    mCoolDown = 0;
}

bool CHostile::Update()
{
    // A dead hostile drops out of the per-tick set. A false return also tells subclasses to skip
    // their own step.
    if (mState == 1)
        return false;
    // During the cool-down the hostile stays awake without the distance test, counting down one
    // tick at a time.
    if (mCoolDown > 0) {
        --mCoolDown;
        return true;
    }
    // With no drone, or a drone farther than kSleepDistance, the hostile stops and leaves the
    // dynamic set until WakeWhenDrawn adds it back.
    if (!gPlayerEntity || (gPlayerEntity->GetPos() - GetPos()).LengthSq() > kSleepDistance * kSleepDistance) {
        mBody->SetVelocity(Vector2());
        Scene::RemoveDynamic(this);
        return false;
    }
    return true;
}

void CHostile::WakeWhenDrawn(void* self, const Animation::SDrawContext&)
{
    // This is the callback that CCreeper's constructor sets on its animation. Each call re-adds
    // the hostile to the dynamic set, undoing the sleep that Update started.
    Scene::AddDynamic(static_cast<CHostile*>(self));
}

void CHostile::OnContact(const Physics::SContacts& contacts)
{
    // Only the first contact of the set is examined.
    const Physics::SContact& contact = contacts.Contacts[0];
    Scene::CEntity* other = contact.Other;
    // Contacts from anything other than the drone are ignored while finishing. Otherwise a damage
    // dealer above kStrongDamage kills the hostile, counted as by the player, and is told it dealt
    // the damage.
    if (!other || other != gPlayerEntity || !gPlayer) {
        if (GameState == EGS_Finishing)
            return;
        auto* dealer = dynamic_cast<IDamageDealer*>(other);
        if (dealer && dealer->GetDamage(this) > kStrongDamage) {
            Die(contact, true);
            dealer->OnDamageDealt(this);
        }
        return;
    }
    const Vector2 n = -contact.Normal; // from the hostile towards the drone
    if (GameState == EGS_Finishing) {
        // A level won meanwhile lets the drone sweep up what it touches, for no points.
        if (GameEndReason == EGER_Complete)
            Die(contact, false);
        // A drone contact while finishing a level that was not completed does nothing.
        return;
    }
    // A powered drone kills on touch: its speed is scaled by the restitution, capped at 1, and it
    // gets a soft collision.
    if (gPlayer->GetPowerMode() != 0) {
        Die(contact, true);
        Bounce(contact);
        gPlayer->OnCollision(contact.Point, n, false);
        return;
    }
    // The hard collision is reported before the side test, so the drone feels it even when the
    // test below drops the contact.
    gPlayer->OnCollision(contact.Point, n, true);
    const Vector2 d = other->GetPos() - GetPos();
    if (n.Dot(d) < 0.0f)
        return;
    // Damage is dealt only when the cool-down is idle; then kHurtCoolDown ticks must pass before
    // the next hit.
    if (mCoolDown == 0) {
        OnHitPlayer();
        mCoolDown = kHurtCoolDown;
    }
    Physics::IBody* droneBody = other->GetBody();
    const float lengthSq = d.LengthSq();
    if (!(lengthSq > 1.0f / 1024.0f)) {
        // Both centres on one spot give no direction to push the drone in: no push this time.
        LevelObjects::ReportCheck("creeper", __LINE__, "l > 1.0f/1024");
    } else if (droneBody && gPlayer->GetHealth() != 0) {
        // The push speed is reach times kPushFactor, whatever the distance. Radii of 20 and 30
        // give 5000 units per second along d, and a restitution of 0.5 then brings it down to
        // 2500.
        const float reach = droneBody->GetRadius() + mRadius;
        droneBody->SetVelocity(d * (reach / std::sqrt(lengthSq) * kPushFactor));
        ScaleVelocity(droneBody);
    }
    // The subclass reacts last, after any push; the creeper plays its knock.
    OnCollision(contact);
}

void CHostile::Bounce(const Physics::SContact& contact)
{
    Physics::IBody* body = contact.Other ? contact.Other->GetBody() : nullptr;
    // Capping the factor at 1 keeps a killing bounce from speeding the hitter up. ScaleVelocity
    // has no such cap.
    if (body)
        body->SetVelocity(body->GetVelocity() * (mRestitution >= 1.0f ? 1.0f : mRestitution));
}

void CHostile::ScaleVelocity(Physics::IBody* body)
{
    body->SetVelocity(body->GetVelocity() * mRestitution);
}

void CHostile::DeathEffect(const Physics::SContact& contact, const char* base)
{
    // The burst is a particle frame at the hostile's position that runs the systems base plus
    // "_death1" and "_death2" at rate 1. The frame is released once it goes idle.
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    Physics::IBody* body = contact.Other ? contact.Other->GetBody() : nullptr;
    // The burst is stretched only when the tweak is nonzero and the hitter has a body that is
    // moving.
    if (std::fabs(gCreeperTweaks.ExplosionExpandK) > 0.001f && body) {
        Vector2 u = body->GetVelocity();
        if (u.ManhattanLength() > 0.001f) {
            u.Normalize();
            if (u.Dot(contact.Normal) > 0.7f) {
                // Hit head-on: the burst stretches across the way the hitter came.
                const Vector2 p(-u.y, u.x);
                frame->SetSpawnScale(p, gCreeperTweaks.ExplosionExpandK,
                                     std::fabs(p.x) / gCreeperTweaks.ExplosionExpandK);
            }
        }
    }
    const std::string name(base);
    frame->SetSystemRate(Particle2::GetSystem(name + "_death1"), 1.0f);
    frame->SetSystemRate(Particle2::GetSystem(name + "_death2"), 1.0f);
    Particle2::ReleaseFrameWhenIdle(frame);
}

void CHostile::LeaveGoalTargets()
{
    auto& targets = Game::gContext.GoalTargets;
    // Erase-remove drops every entry that points at this hostile, not just the first.
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
}

void CHostile::SpawnDebris(const Physics::SContact& contact, const char* animation)
{
    for (int i = 0; i < kCreeperDebrisPieces; ++i)
        CDebris::Spawn(animation, contact.Normal, kCreeperDebrisSpeed, GetPos());
}

int CHostile::FrameCount() const
{
    // A floor of 1 keeps the modulo in StepCreeperFrames and the random range in
    // RandomCreeperFrameAcc from dividing by zero.
    return std::max(mAnim->GetNumFrames(), 1);
}

void CHostile::DieAsCreeper(const Physics::SContact& contact, bool byPlayer)
{
    mBody->SetEnabled(false);
    mAnim->SetVisible(false);
    DeathEffect(contact, "creeper");
    SpawnDebris(contact, CreeperNames::kDebris);
    // State 1 is set before the score call, so GetTypeFlags already reports the creeper inactive
    // from here on.
    mState = 1;
    Sound::Play(CreeperNames::kDeathSound, 1, false);
    Sound::Play(CreeperNames::kKillSound, 1, false);
    LeaveGoalTargets();
    // No status text appears when there is no drone or the kill scores 0 points.
    const int points = gPlayer ? gPlayer->OnCreeperKilled(byPlayer) : 0;
    if (points != 0)
        Game::Shell().AddStatusText(GetPos(), points, "");
}

void CHostile::KnockAsCreeper(int& hitTimer)
{
    // A knock restarts the hit timer at 100, even if one is already running.
    hitTimer = kHitTicks;
    Sound::Play(Sound::RandomVariant("creeper_coll", 1, 3), 1, false);
}

void CHostile::StepCreeperFrames(int& frameAcc, int& hitTimer)
{
    // The timer is decremented before the test, so a knock gives 99 fast ticks.
    if (hitTimer > 0)
        --hitTimer;
    // Normally the accumulator grows by 1 per tick and the frame changes every fifth tick; while
    // hit it grows by 5, changing the frame every tick. With 8 frames, an accumulator of 37 shows
    // frame 7.
    frameAcc += hitTimer > 0 ? kTicksPerFrame : 1;
    mAnim->SetFrame(frameAcc / kTicksPerFrame % FrameCount());
}

int CHostile::RandomCreeperFrameAcc() const
{
    // The accumulator starts in the range from 0 to five times the frame count, so each reset
    // begins at a random frame and at a random point within that frame.
    return GameRandom::Next() % (kTicksPerFrame * FrameCount());
}

void CHostile::AddStateHash(SStateHash& hash) const
{
    hash.Add(mState);
    hash.Add(mCoolDown);
    hash.Add(mHome);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}

// ---- the creeper -----------------------------------------------------------------------------------------

CCreeper* CCreeper::Create()
{
    return new CCreeper();
}

// The orbit radius defaults to the same tweak as the body radius; Load may replace it with the
// level's "Radius".
CCreeper::CCreeper() : CHostile(gCreeperTweaks.R, gCreeperTweaks.Restitution), mOrbitRadius(gCreeperTweaks.R)
{
    Animation::GetAniDef(CreeperNames::kDebris);
    mAnim->SetAnimation(CreeperNames::kLook);
    mAnim->SetLayer(kLayer);
    mAnim->SetUpdateCallback(static_cast<CHostile*>(this), WakeWhenDrawn);
}

void CCreeper::Load(LevelLoader::SLoadContext& context)
{
    mOrbitRadius = context.Config.GetFloat("Radius", gCreeperTweaks.R);
    CHostile::Load(context);
}

void CCreeper::Reset()
{
    CHostile::Reset();
    // GameRandom picks an angle from 0 to two pi, and the creeper is placed on its circle: home
    // (100, 0), radius 32 and angle 0 give (132, 0).
    mAngle = static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax) * kTwoPi;
    ResetPos(mHome + Vector2(std::cos(mAngle), std::sin(mAngle)) * mOrbitRadius);
    mAnim->SetVisible(true);
    mFrameAcc = RandomCreeperFrameAcc();
    mHitTimer = 0;
}

bool CCreeper::Update()
{
    if (!CHostile::Update())
        return false;
    StepCreeperFrames(mFrameAcc, mHitTimer);
    // While finishing, the frames still advance but the creeper stands still.
    if (GameState == EGS_Finishing) {
        mBody->SetVelocity(Vector2());
        return true;
    }
    // Speed is in degrees per second, turned into radians per tick: 90 gives about 0.0157 per
    // tick, one orbit in 4 seconds.
    mAngle = WrapAngle(mAngle + gCreeperTweaks.Speed * kPi / 180.0f / kTicksPerSecond);
    const Vector2 target = mHome + Vector2(std::cos(mAngle), std::sin(mAngle)) * mOrbitRadius;
    // The offset times 100 is the velocity that reaches the next orbit point in one tick.
    mBody->SetVelocity((target - GetPos()) * kTicksPerSecond);
    return true;
}

void CCreeper::Die(const Physics::SContact& contact, bool byPlayer)
{
    DieAsCreeper(contact, byPlayer);
}

void CCreeper::OnCollision(const Physics::SContact&)
{
    KnockAsCreeper(mHitTimer);
}

void CCreeper::OnHitPlayer()
{
    // Contact damage is the tweak value, dealt at most once per cool-down.
    if (gPlayer)
        gPlayer->Damage(gCreeperTweaks.Damage);
}

void CCreeper::AddStateHash(SStateHash& hash) const
{
    CHostile::AddStateHash(hash);
    // Angle, frame accumulator, hit timer and orbit radius follow the base state in the hash.
    hash.Add(mAngle);
    hash.Add(mFrameAcc);
    hash.Add(mHitTimer);
    hash.Add(mOrbitRadius);
}
