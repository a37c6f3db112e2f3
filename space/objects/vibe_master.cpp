// The boss's behaviour: roaming and home keeping, the dodge jump, the hunt and charge on lit stars, the
// attack blast, damage, the last trip and the explosion, and its tweaks.
#include "space/objects/vibe_master.h"

#include <cmath>

#include "space/flow/game_context.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/objects/static_obj.h"
#include "space/world/image_lookup.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

float gVibeMasterToPlayerDist = 75.0f;
float gVibeMasterToPlayerJumpDist = 160.0f;
float gVibeMasterTwitchFirst = 0.1f;
float gVibeMasterTwitchFirstAmp = 10.0f;
float gVibeMasterTwitchSecond = 0.5f;
float gVibeMasterTwitchTime = 1.0f;
float gVibeMasterFreq = 5.0f;
float gVibeMasterTwitchAlphaDecrement = 3.0f;
float gVibeMasterDepth3DAccel = 300.0f;
float gVibeMasterRadius = 400.0f;
float gVibeMasterSpawnR = 400.0f;
float gVibeMasterStandbySpeed = 80.0f;
float gVibeMasterToChargingSpeed = 150.0f;
float gVibeMasterVelocityAccelerate = 150.0f;
float gVibeMasterDamageTime = 5.0f;
float gVibeMasterPostDamageTime = 0.5f;
float gVibeMasterParticleTimeStandby = 0.1f;
float gVibeMasterParticleTimeAdhesion = 1.0f;
float gVibeMasterGravityR = 400.0f;
float gVibeMasterGravityPower = 12.0f;
float gVibeMasterAttackTime = 1.0f;
float gVibeMasterAttackR = 400.0f;
float gVibeMasterExplosionForce = 500.0f;
int gVibeMasterDamageToDron = 20;
int gVibeMasterDamageFromDron = 20;
float gVibeMasterDamageVelocity = 500.0f;
float gVibeMasterPreDestroyPlayerSpeedK = 0.2f;
int gVibeMasterHealth = 100;
float gVibeMasterLastTripTime = 3.0f;
float gVibeMasterStarBlendTime = 1.0f;
float gVibeMasterChrgFreq = 2.0f;
float gVibeMasterChrgAmpStart = 2.0f;
float gVibeMasterChrgAmpEnd = 7.0f;

namespace {

// The flash of the boss's attack.
constexpr const char* kBlastImage = "bigboom4";

template <class T>
void Register(const char* key, T* variable)
{
    RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry())->Group = "VibeMaster";
}

} // namespace

void RegisterVibeMasterTweaks()
{
    Register("VibeMasterToPlayerDist", &gVibeMasterToPlayerDist);
    Register("VibeMasterToPlayerJumpDist", &gVibeMasterToPlayerJumpDist);
    Register("VibeMasterTwitchFirst", &gVibeMasterTwitchFirst);
    Register("VibeMasterTwitchFirstAmp", &gVibeMasterTwitchFirstAmp);
    Register("VibeMasterTwitchSecond", &gVibeMasterTwitchSecond);
    Register("VibeMasterTwitchTime", &gVibeMasterTwitchTime);
    Register("VibeMasterFreq", &gVibeMasterFreq);
    Register("VibeMasterTwitchAlphaDecrement", &gVibeMasterTwitchAlphaDecrement);
    Register("VibeMasterDepth3DAccel", &gVibeMasterDepth3DAccel);
    Register("VibeMasterRadius", &gVibeMasterRadius);
    Register("VibeMasterSpawnR", &gVibeMasterSpawnR);
    Register("VibeMasterStandbySpeed", &gVibeMasterStandbySpeed);
    Register("VibeMasterToChargingSpeed", &gVibeMasterToChargingSpeed);
    Register("VibeMasterVelocityAccelerate", &gVibeMasterVelocityAccelerate);
    Register("VibeMasterDamageTime", &gVibeMasterDamageTime);
    Register("VibeMasterPostDamageTime", &gVibeMasterPostDamageTime);
    Register("VibeMasterChargingTime", &gVibeMasterChargingTime);
    Register("VibeMasterParticleTimeStandby", &gVibeMasterParticleTimeStandby);
    Register("VibeMasterParticleTimeAdhesion", &gVibeMasterParticleTimeAdhesion);
    Register("VibeMasterGravityR", &gVibeMasterGravityR);
    Register("VibeMasterGravityPower", &gVibeMasterGravityPower);
    Register("VibeMasterAttackTime", &gVibeMasterAttackTime);
    Register("VibeMasterAttackR", &gVibeMasterAttackR);
    Register("VibeMasterExplosionForce", &gVibeMasterExplosionForce);
    Register("VibeMasterDamageToDron", &gVibeMasterDamageToDron);
    Register("VibeMasterDamageFromDron", &gVibeMasterDamageFromDron);
    Register("VibeMasterDamageVelocity", &gVibeMasterDamageVelocity);
    Register("VibeMasterPreDestroyPlayerSpeedK", &gVibeMasterPreDestroyPlayerSpeedK);
    Register("VibeMasterHealth", &gVibeMasterHealth);
    Register("VibeMasterLastTripTime", &gVibeMasterLastTripTime);
    Register("VibeMasterStarBlendTime", &gVibeMasterStarBlendTime);
    Register("VibeMasterChrgFreq", &gVibeMasterChrgFreq);
    Register("VibeMasterChrgAmpStart", &gVibeMasterChrgAmpStart);
    Register("VibeMasterChrgAmpEnd", &gVibeMasterChrgAmpEnd);
    // The body.
    Register("VibeMasterAngleAcceleration", &gVibeMasterAngleAcceleration);
    Register("VibeMasterLevetationFreq", &gVibeMasterLevetationFreq);
    Register("VibeMasterLevetationR", &gVibeMasterLevetationR);
    Register("VibeMasterLevetationAmp", &gVibeMasterLevetationAmp);
    Register("VibeMasterLevetationAccel", &gVibeMasterLevetationAccel);
    Register("VibeMasterLevetationStandbyTime", &gVibeMasterLevetationStandbyTime);
    Register("VibeMasterDepth3DRange", &gVibeMasterDepth3DRange);
    Register("VibeMasterProjectionDownFromCenter", &gVibeMasterProjectionDownFromCenter);
    Register("VibeMasterLayerMin", &gVibeMasterLayerMin);
    Register("VibeMasterLayerMax", &gVibeMasterLayerMax);
    // The star absorption.
    Register("VibeMasterCharhingRadius", &gVibeMasterCharhingRadius);
    Register("VibeMasterObjectsCount", &gVibeMasterObjectsCount);
    Register("VibeMinObjectDistance", &gVibeMinObjectDistance);
    Register("VibeMasterProdolAmp", &gVibeMasterProdolAmp);
    Register("VibeMasterProdolFreq", &gVibeMasterProdolFreq);
    Register("VibeMasterBackTime", &gVibeMasterBackTime);
    Register("VibeMasterFrequencyEnd", &gVibeMasterFrequencyEnd);
    Register("VibeMasterTwitchBackAlphaDecrement", &gVibeMasterTwitchBackAlphaDecrement);
}

namespace VibeMaster {

namespace {

constexpr float kTick = 0.01f;
// Radius of the boss's disc, world units.
constexpr float kBodyRadius = 32.0f;
// The hunt turns into a charge this close to the target star, world units.
constexpr float kChargeDistance = 150.0f;
// Sound group of the boss.
constexpr int kSoundGroup = 6;
// Ticks between two rebuilds of the lit-star list.
constexpr int kStarCheckTicks = 10;
// Speed of the boss's fragments, world units per second.
constexpr float kDebrisSpeed = 300.0f;
// Speed channel of the push the drone gets from a hit.
constexpr int kHitChannel = 50;

float Random01()
{
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}

} // namespace

CVibeMaster* CVibeMaster::Create()
{
    return new CVibeMaster();
}

CVibeMaster::CVibeMaster()
{
    mAbsorbed.Init();
    Animation::GetAniDef("vibemaster_debris");
    PreloadImages({kBlastImage});
    mBody = Physics::CreateBody(this, kBodyRadius);
    mHealth = gVibeMasterHealth;
    mBody->SetBodyCollision(true);
    mBody->SetLineCollision(true);
    mBody->SetEnabled(true);
    mBody->SetVelocity(Vector2());
}

CVibeMaster::~CVibeMaster()
{
    // Frames the boss still drives go with it (their particles no longer aim at it); the stars it holds
    // belong to the scene.
    StopChargeParticles(true);
    if (mDestructFrame && Particle2::IsRegistered(mDestructFrame))
        Particle2::ReleaseFrame(mDestructFrame, false, 0.0f);
}

void CVibeMaster::OnBonusNamed(void* self, Scene::CEntity* entity, int)
{
    auto* boss = static_cast<CVibeMaster*>(self);
    boss->mBonus = entity;
    if (auto* suspendable = dynamic_cast<ISuspendable*>(entity))
        suspendable->SetSuspended(true);
}

void CVibeMaster::Load(LevelLoader::SLoadContext& context)
{
    mHome = LevelObjects::ReadPlacement(context.Config);
    const std::string bonus = context.Config.GetString("Bonus", "");
    if (!bonus.empty())
        Scene::WaitForNamed(context.Waiters, bonus, this, OnBonusNamed, 0);
    Scene::AddEntity(GetBaseBox(), mHome, this);
}

void CVibeMaster::Reset()
{
    mState = ES_Roaming;
    Scene::AddDynamic(this);
    mTimer = 0.0f;
    mJumpTime = 0.0f;
    mJumping = false;
    mStarCheckTicks = 0;
    mHealth = gVibeMasterHealth;
    mJumpUp = true;
    mAttackDone = false;

    CVibeMasterDetail::Reset();
    mBody->SetVelocity(Vector2());

    const float a = static_cast<float>(GameRandom::Next()) * kTwoPi / static_cast<float>(GameRandom::kMax);
    const float r = static_cast<float>(GameRandom::Next()) * gVibeMasterSpawnR / static_cast<float>(GameRandom::kMax);
    ResetPos(mHome + Vector2(std::cos(a), std::sin(a)) * r);
    RandomHeading();

    CollectStars(gVibeMasterCharhingRadius + gVibeMasterRadius);
    StopChargeParticles(true);
    mAbsorbed.Init();
    mBody->SetEnabled(true);
    if (auto* suspendable = dynamic_cast<ISuspendable*>(mBonus))
        suspendable->SetSuspended(true);
    // The first reset runs on the loader thread, before any voice was started.
    FadeChargeVoice();
    if (mDestructFrame && Particle2::IsRegistered(mDestructFrame))
        Particle2::ReleaseFrame(mDestructFrame, false, 0.0f);
    mDestructFrame = nullptr;
}

void CVibeMaster::RandomHeading()
{
    const float a = static_cast<float>(GameRandom::Next()) * kTwoPi / static_cast<float>(GameRandom::kMax);
    mTargetVelocity = Vector2(std::cos(a), std::sin(a)) * gVibeMasterStandbySpeed;
    mBody->SetVelocity(mTargetVelocity);
}

void CVibeMaster::FadeChargeVoice()
{
    if (mChargeVoice != -1)
        Sound::FadeOut(mChargeVoice, 0.1f);
}

Physics::IBody* CVibeMaster::DroneBody() const
{
    return gPlayerEntity ? gPlayerEntity->GetBody() : nullptr;
}

float CVibeMaster::JumpOffset(float t)
{
    const float first = gVibeMasterTwitchFirst;
    const float second = gVibeMasterTwitchSecond;
    const float range = gVibeMasterDepth3DRange;
    if (t <= first)
        return gVibeMasterTwitchFirstAmp * std::sin(kPi * t / first);
    if (t <= first + second)
        return -range * 0.5f * std::sin((t - first) / second * kHalfPi);
    const float w = t - first - second;
    return -range * 0.5f * std::cos(kTwoPi * gVibeMasterFreq * w * w * w) / std::exp(gVibeMasterTwitchAlphaDecrement * w);
}

void CVibeMaster::FollowTargetVelocity()
{
    Vector2 v = mBody->GetVelocity();
    if (v == mTargetVelocity)
        return;
    const float step = gVibeMasterVelocityAccelerate * kTick;
    v.x = Approach(v.x, mTargetVelocity.x, step);
    v.y = Approach(v.y, mTargetVelocity.y, step);
    mBody->SetVelocity(v);
}

void CVibeMaster::KeepHome()
{
    if (mState == ES_Hunting) {
        const Vector2 d = mTarget - GetPos();
        const float length = d.Length();
        if (length > kChargeDistance && length > 0.001f) {
            mTargetVelocity = d * (gVibeMasterToChargingSpeed / length);
            mBody->SetVelocity(mTargetVelocity);
        } else {
            mState = ES_Charging;
        }
        return;
    }
    const Vector2 d = mHome - GetPos();
    const float length = d.Length();
    const bool calm = mState == ES_Roaming;
    const float reach = calm ? gVibeMasterSpawnR : gVibeMasterRadius;
    const float speed = calm ? gVibeMasterStandbySpeed : gVibeMasterToChargingSpeed;
    // Only a boss that is not on its way home yet turns round.
    if (length != 0.0f && length > reach && mBody->GetVelocity().Dot(d) <= 0.0f)
        mTargetVelocity = d * (speed / length);
}

bool CVibeMaster::Update()
{
    const int held = mAbsorbed.Update(GetPos());
    if (GameState == EGS_Finishing || mState == ES_Dead)
        return held > 0;
    if (!gPlayer || !gPlayerEntity)
        return true;

    const Vector2 d = gPlayerEntity->GetPos() - GetPos();
    const float dist = d.Length();
    const Vector2 u = dist != 0.0f ? d / dist : Vector2();
    float jump = 0.0f;
    mTimer += kTick;

    switch (mState) {
    case ES_Roaming:
    case ES_Agitated:
    case ES_Hunting:
        UpdateRoaming(d, dist, u, jump);
        break;
    case ES_Charging:
        UpdateCharging(dist, u);
        break;
    case ES_Attacking:
        UpdateAttacking(dist, u);
        break;
    case ES_Dying:
        if (mTimer > gVibeMasterLastTripTime)
            Explode(u);
        else if (mDestructFrame)
            mDestructFrame->SetPosition(GetPos(), 0.0f);
        break;
    default:
        break;
    }

    SetDepth(Approach(GetDepth(), jump, gVibeMasterDepth3DAccel * kTick));
    UpdateVisuals(mBody->GetVelocity());
    FollowTargetVelocity();
    return true;
}

void CVibeMaster::UpdateRoaming(const Vector2& d, float dist, const Vector2& u, float& jump)
{
    const int stateBefore = mState;
    const float timerBefore = mTimer;

    if (mState == ES_Agitated) {
        if (mTimer > gVibeMasterDamageTime)
            mState = ES_Roaming;
    } else {
        LitStarCheck();
    }
    KeepHome();

    // The drone's place when the sphere could change its look.
    Physics::IBody* drone = DroneBody();
    const Vector2 droneVelocity = drone ? drone->GetVelocity() : Vector2();
    const Vector2 ahead = d + (droneVelocity - mBody->GetVelocity()) * TurnTime();
    const bool near = ahead.Length() < gVibeMasterToPlayerJumpDist || dist < gVibeMasterToPlayerJumpDist || mJumping;
    const bool mayDodge = mTimer > gVibeMasterPostDamageTime || mState != ES_Agitated;
    if (near && mayDodge) {
        if (!mJumping) {
            const float speed = mState != ES_Roaming ? gVibeMasterToChargingSpeed : gVibeMasterStandbySpeed;
            const float droneSpeed = droneVelocity.Length();
            if (droneSpeed < gVibeMasterStandbySpeed) {
                mTargetVelocity = u * -speed;
            } else {
                mTargetVelocity = droneVelocity * (-speed / droneSpeed);
                RequestMode(EM_Depth);
                mJumping = true;
                mJumpTime = 0.0f;
                mJumpUp = Random01() < 0.5f;
            }
        }
        // A dodge overrides a hunt or a charge begun in the same tick.
        mState = stateBefore;
        mTimer = timerBefore;
    }

    // The jump runs once the body shows the look last asked for: the jump look, or the closed look when a
    // collapse after a hit asked for that one over it (else the jump, and the agitation it keeps up, never end).
    if (mJumping && GetMode() == GetRequestedMode()) {
        if (mJumpTime < kTick)
            Sound::Play("vibe_master_jump", kSoundGroup, false);
        mJumpTime += kTick;
        if (mJumpTime > gVibeMasterTwitchFirst + gVibeMasterTwitchTime + gVibeMasterTwitchSecond) {
            mJumping = false;
            mJumpTime = 0.0f;
            RequestMode(EM_Closed);
        } else {
            jump = mJumpUp ? JumpOffset(mJumpTime) : -JumpOffset(mJumpTime);
        }
    }

    if (mState == ES_Charging) {
        mTimer = 0.0f;
        if (StartCharge() > 0) {
            mTargetVelocity = Vector2();
            if (mChargeVoice != -1 && Sound::IsPlaying(mChargeVoice))
                Sound::FadeOut(mChargeVoice, 0.1f);
            mChargeVoice = Sound::Play("vibe_master_chrg", kSoundGroup, true);
            RequestMode(EM_Opened);
        } else {
            mState = ES_Roaming;
        }
    }
}

void CVibeMaster::UpdateCharging(float dist, const Vector2& u)
{
    if (mTimer > gVibeMasterChargingTime - (gVibeMasterParticleTimeStandby + gVibeMasterParticleTimeAdhesion))
        StopChargeParticles(false);
    Physics::IBody* drone = DroneBody();
    if (mTimer > gVibeMasterChargingTime) {
        mTimer = 0.0f;
        mState = ES_Attacking;
        mAttackDone = false;
        FadeChargeVoice();
        RequestMode(EM_Closed);
    } else if (dist < gVibeMasterToPlayerDist) {
        // The drone touched the charging boss.
        mTargetVelocity = u * -gVibeMasterStandbySpeed;
        gPlayer->OnCollision(GetPos() + u * gVibeMasterToPlayerDist, u, true);
        StopChargeParticles(true);
        mTimer = 0.0f;
        mState = ES_Agitated;
        mJumping = false;
        mAbsorbed.SendAllBack();
        const Vector2 v = drone ? drone->GetVelocity() : Vector2();
        if (drone)
            drone->SetVelocity(v * gVibeMasterPreDestroyPlayerSpeedK);
        if (gPlayer->GetPowerMode() == 0) {
            // A mirror bounce of the speed it came with.
            if (drone)
                drone->SetVelocity(v - u * (2.0f * v.Dot(u)));
            HitDrone(u);
            Sound::Play("vibe_master_hit", kSoundGroup, false);
            Hurt();
        } else {
            TakeDamage(u);
        }
        FadeChargeVoice();
    } else if (dist <= gVibeMasterGravityR && drone) {
        drone->SetVelocity(drone->GetVelocity() - u * (gVibeMasterGravityPower * (1.0f - dist / gVibeMasterGravityR)));
    }
}

void CVibeMaster::UpdateAttacking(float dist, const Vector2& u)
{
    if (!mAttackDone) {
        mAttackDone = true;
        Particle2::SFrame* blast = Particle2::CreateFrame();
        blast->SetPosition(GetPos(), 0.0f);
        blast->SetSystemRate(Particle2::GetSystem("vibemaster_attack"), 1.0f);
        Particle2::ReleaseFrameWhenIdle(blast);
        Sound::Play("vibe_master_attack", kSoundGroup, false);
        if (dist <= gVibeMasterAttackR)
            HitDrone(u);
        CSymmetryAni::Create(kBlastImage, GetPos(), 1.0f);
    }
    if (mTimer > gVibeMasterAttackTime) {
        mState = ES_Roaming;
        RequestMode(EM_Closed);
        RandomHeading();
        mTimer = 0.0f;
        mJumping = false;
    }
}

void CVibeMaster::HitDrone(const Vector2& u)
{
    if (Physics::IBody* drone = DroneBody())
        drone->SetVelocity(drone->GetVelocity() + u * gVibeMasterExplosionForce);
    gPlayer->AddSpeedEnvelope(kHitChannel, this, SEnvelope{gVibeMasterExplosionForce, 0.1f, 0.5f, 0.1f});
    gPlayer->Damage(gVibeMasterDamageToDron);
}

void CVibeMaster::TakeDamage(const Vector2& u)
{
    mBody->SetVelocity(u * -gVibeMasterDamageVelocity);
    mHealth -= gVibeMasterDamageFromDron;
    Sound::Play("vibe_master_damage", kSoundGroup, false);
    if (mHealth > 0) {
        Hurt();
        return;
    }
    mHealth = 0;
    mState = ES_Dying;
    mTimer = 0.0f;
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    frame->SetSystemRate(Particle2::GetSystem("vibe_master_destruct"), 1.0f);
    mDestructFrame = frame;
}

void CVibeMaster::Explode(const Vector2& n)
{
    if (auto* suspendable = dynamic_cast<ISuspendable*>(mBonus)) {
        mBonus->ResetPos(GetPos());
        suspendable->SetSuspended(false);
    }
    Sound::Play("vibe_master_death", kSoundGroup, false);
    mState = ES_Dead;
    mBody->SetVelocity(Vector2());
    mBody->SetEnabled(false);
    LevelObjects::BurstParticles(GetPos(), "vibemaster_death1", "vibemaster_death2");
    for (int i = 0; i < 3; ++i)
        CDebris::Spawn("vibemaster_debris", -n, kDebrisSpeed, GetPos());
    if (mDestructFrame && Particle2::IsRegistered(mDestructFrame))
        Particle2::ReleaseFrame(mDestructFrame, true, 0.0f);
    mDestructFrame = nullptr;
    StartDeathLook();
}

void CVibeMaster::OnContact(const Physics::SContacts& contacts)
{
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        const Physics::SContact& contact = contacts.Contacts[i];
        // Lines always count; of the bodies only another boss does.
        const bool line = contact.Material != Physics::kNoMaterial;
        if (!line && !dynamic_cast<CVibeMaster*>(contact.Other))
            continue;
        const Vector2 d = GetPos() - contact.Point;
        const Vector2 v = mBody->GetVelocity();
        if (v.Dot(d) >= 0.0f)
            continue;
        Vector2 n = d;
        if (d.Length() > 0.00001f)
            n.Normalize();
        if (mState == ES_Dying) {
            Explode(n);
        } else if (mState == ES_Charging) {
            mTargetVelocity = Vector2();
            mBody->SetVelocity(Vector2());
        } else {
            mTimer = 0.0f;
            mState = ES_Agitated;
            mJumping = false;
            mTargetVelocity = v - n * (2.0f * v.Dot(n));
            mBody->SetVelocity(mTargetVelocity);
        }
    }
}

// ---- stars ----------------------------------------------------------------------------------------------

void CVibeMaster::CollectStars(float radius)
{
    mStars.clear();
    mLitStars.clear();
    const BBox box(mHome.x - radius, mHome.y - radius, mHome.x + radius, mHome.y + radius);
    const Scene::SQueryResult found = Scene::FindEntities(box, ETF_Pickup, ETF_Inactive);
    for (unsigned i = 0; i < found.GetSize(); ++i) {
        Scene::CEntity* entity = found.Get(i);
        if (dynamic_cast<IStar*>(entity) && (entity->GetPos() - mHome).Length() < radius)
            mStars.push_back(entity);
    }
}

void CVibeMaster::LitStarCheck()
{
    if (++mStarCheckTicks < kStarCheckTicks)
        return;
    mStarCheckTicks = 0;
    mLitStars.clear();
    for (Scene::CEntity* entity : mStars)
        if (auto* star = dynamic_cast<IStar*>(entity); star && star->IsCollected())
            mLitStars.push_back(entity);
    if (mState == ES_Hunting || mLitStars.empty())
        return;
    const size_t k = static_cast<size_t>(GameRandom::Next()) % mLitStars.size();
    mTarget = mLitStars[k]->GetPos();
    mState = ES_Hunting;
}

int CVibeMaster::StartCharge()
{
    for (Scene::CEntity* entity : mLitStars) {
        auto* attractable = dynamic_cast<IMagnetAttractable*>(entity);
        if (!attractable || !attractable->IsAttractable())
            continue;
        if ((entity->GetPos() - mTarget).Length() >= gVibeMasterCharhingRadius)
            continue;
        mAbsorbed.Add(entity);
        // Also when the pool did not take it: the magnet and the next charge leave it alone.
        attractable->SetAttractable(false);
    }
    if (mAbsorbed.Count == 0)
        return 0;
    if (mChargeFrame && Particle2::IsRegistered(mChargeFrame))
        Particle2::ReleaseFrame(mChargeFrame, true, 0.0f);
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    frame->SetAttractor(this, gVibeMasterParticleTimeStandby, gVibeMasterParticleTimeAdhesion);
    frame->SetSystemRate(Particle2::GetSystem("vibemaster"), 1.0f);
    mChargeFrame = frame;
    return mAbsorbed.Count;
}

void CVibeMaster::StopChargeParticles(bool letGo)
{
    if (!mChargeFrame)
        return;
    if (Particle2::IsRegistered(mChargeFrame)) {
        if (letGo)
            mChargeFrame->SetAttractor(nullptr, 0.0f, 0.0f);
        Particle2::ReleaseFrame(mChargeFrame, true, 0.0f);
    }
    mChargeFrame = nullptr;
}

void CVibeMaster::AddStateHash(SStateHash& hash) const
{
    CVibeMasterDetail::AddStateHash(hash);
    hash.Add(mHealth);
    hash.Add(mHome);
    hash.Add(mTarget);
    hash.Add(mState);
    hash.Add(mTimer);
    hash.Add(mJumping);
    hash.Add(mJumpTime);
    hash.Add(mStarCheckTicks);
    hash.Add(mJumpUp);
    hash.Add(mTargetVelocity);
    hash.Add(mAbsorbed.Count);
    hash.Add(mAbsorbed.Emptying);
    hash.Add(static_cast<int>(mLitStars.size()));
}

} // namespace VibeMaster
