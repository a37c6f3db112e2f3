// The boss's behaviour: roaming and home keeping, the dodge jump, the hunt and charge on lit stars, the
// attack blast, damage, the last trip and the explosion, and its tweaks.
#include "space/objects/vibe_master.h"

#include <cmath>

#include "space/flow/game_context.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/objects/static_obj.h"
#include "space/world/image_lookup.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

// Runs the boss as a state machine driven once per tick by Update. Roaming, Agitated and Hunting
// share UpdateRoaming, which keeps the boss near home, dodges the drone with an optional depth
// jump, and hunts a randomly chosen lit star found among the stars collected at Reset. Within 150
// units of that star the boss charges: StartCharge pulls nearby attractable stars into mAbsorbed
// and starts particles aimed at the boss. When the charge time ends, the boss blasts (Attacking)
// and goes back to roaming. If the drone touches the boss during a charge, the drone is hurt or
// the boss loses health, depending on the drone's power mode. At zero health the boss is Dying
// until LastTripTime passes or it hits a line, and then Explode frees the suspended bonus.
SVibeMasterTweaks gVibeMasterTweaks;

// Every field is bound under the group "VibeMaster"; the key names match the fields except for the
// "VibeMin" prefix of MinObjectDistance.
void RegisterVibeMasterTweaks()
{
    RegisterObjectTweak("VibeMasterToPlayerDist", &gVibeMasterTweaks.ToPlayerDist, "VibeMaster");
    RegisterObjectTweak("VibeMasterToPlayerJumpDist", &gVibeMasterTweaks.ToPlayerJumpDist, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchFirst", &gVibeMasterTweaks.TwitchFirst, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchFirstAmp", &gVibeMasterTweaks.TwitchFirstAmp, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchSecond", &gVibeMasterTweaks.TwitchSecond, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchTime", &gVibeMasterTweaks.TwitchTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterFreq", &gVibeMasterTweaks.Freq, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchAlphaDecrement", &gVibeMasterTweaks.TwitchAlphaDecrement, "VibeMaster");
    RegisterObjectTweak("VibeMasterDepth3DAccel", &gVibeMasterTweaks.Depth3DAccel, "VibeMaster");
    RegisterObjectTweak("VibeMasterRadius", &gVibeMasterTweaks.Radius, "VibeMaster");
    RegisterObjectTweak("VibeMasterSpawnR", &gVibeMasterTweaks.SpawnR, "VibeMaster");
    RegisterObjectTweak("VibeMasterStandbySpeed", &gVibeMasterTweaks.StandbySpeed, "VibeMaster");
    RegisterObjectTweak("VibeMasterToChargingSpeed", &gVibeMasterTweaks.ToChargingSpeed, "VibeMaster");
    RegisterObjectTweak("VibeMasterVelocityAccelerate", &gVibeMasterTweaks.VelocityAccelerate, "VibeMaster");
    RegisterObjectTweak("VibeMasterDamageTime", &gVibeMasterTweaks.DamageTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterPostDamageTime", &gVibeMasterTweaks.PostDamageTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterChargingTime", &gVibeMasterTweaks.ChargingTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterParticleTimeStandby", &gVibeMasterTweaks.ParticleTimeStandby, "VibeMaster");
    RegisterObjectTweak("VibeMasterParticleTimeAdhesion", &gVibeMasterTweaks.ParticleTimeAdhesion, "VibeMaster");
    RegisterObjectTweak("VibeMasterGravityR", &gVibeMasterTweaks.GravityR, "VibeMaster");
    RegisterObjectTweak("VibeMasterGravityPower", &gVibeMasterTweaks.GravityPower, "VibeMaster");
    RegisterObjectTweak("VibeMasterAttackTime", &gVibeMasterTweaks.AttackTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterAttackR", &gVibeMasterTweaks.AttackR, "VibeMaster");
    RegisterObjectTweak("VibeMasterExplosionForce", &gVibeMasterTweaks.ExplosionForce, "VibeMaster");
    RegisterObjectTweak("VibeMasterDamageToDron", &gVibeMasterTweaks.DamageToDron, "VibeMaster");
    RegisterObjectTweak("VibeMasterDamageFromDron", &gVibeMasterTweaks.DamageFromDron, "VibeMaster");
    RegisterObjectTweak("VibeMasterDamageVelocity", &gVibeMasterTweaks.DamageVelocity, "VibeMaster");
    RegisterObjectTweak("VibeMasterPreDestroyPlayerSpeedK", &gVibeMasterTweaks.PreDestroyPlayerSpeedK, "VibeMaster");
    RegisterObjectTweak("VibeMasterHealth", &gVibeMasterTweaks.Health, "VibeMaster");
    RegisterObjectTweak("VibeMasterLastTripTime", &gVibeMasterTweaks.LastTripTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterStarBlendTime", &gVibeMasterTweaks.StarBlendTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterChrgFreq", &gVibeMasterTweaks.ChrgFreq, "VibeMaster");
    RegisterObjectTweak("VibeMasterChrgAmpStart", &gVibeMasterTweaks.ChrgAmpStart, "VibeMaster");
    RegisterObjectTweak("VibeMasterChrgAmpEnd", &gVibeMasterTweaks.ChrgAmpEnd, "VibeMaster");
    // The body.
    RegisterObjectTweak("VibeMasterAngleAcceleration", &gVibeMasterTweaks.AngleAcceleration, "VibeMaster");
    RegisterObjectTweak("VibeMasterLevetationFreq", &gVibeMasterTweaks.LevetationFreq, "VibeMaster");
    RegisterObjectTweak("VibeMasterLevetationR", &gVibeMasterTweaks.LevetationR, "VibeMaster");
    RegisterObjectTweak("VibeMasterLevetationAmp", &gVibeMasterTweaks.LevetationAmp, "VibeMaster");
    RegisterObjectTweak("VibeMasterLevetationAccel", &gVibeMasterTweaks.LevetationAccel, "VibeMaster");
    RegisterObjectTweak("VibeMasterLevetationStandbyTime", &gVibeMasterTweaks.LevetationStandbyTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterDepth3DRange", &gVibeMasterTweaks.Depth3DRange, "VibeMaster");
    RegisterObjectTweak("VibeMasterProjectionDownFromCenter", &gVibeMasterTweaks.ProjectionDownFromCenter,
                        "VibeMaster");
    RegisterObjectTweak("VibeMasterLayerMin", &gVibeMasterTweaks.LayerMin, "VibeMaster");
    RegisterObjectTweak("VibeMasterLayerMax", &gVibeMasterTweaks.LayerMax, "VibeMaster");
    // The star absorption.
    RegisterObjectTweak("VibeMasterCharhingRadius", &gVibeMasterTweaks.CharhingRadius, "VibeMaster");
    RegisterObjectTweak("VibeMasterObjectsCount", &gVibeMasterTweaks.ObjectsCount, "VibeMaster");
    RegisterObjectTweak("VibeMinObjectDistance", &gVibeMasterTweaks.MinObjectDistance, "VibeMaster");
    RegisterObjectTweak("VibeMasterProdolAmp", &gVibeMasterTweaks.ProdolAmp, "VibeMaster");
    RegisterObjectTweak("VibeMasterProdolFreq", &gVibeMasterTweaks.ProdolFreq, "VibeMaster");
    RegisterObjectTweak("VibeMasterBackTime", &gVibeMasterTweaks.BackTime, "VibeMaster");
    RegisterObjectTweak("VibeMasterFrequencyEnd", &gVibeMasterTweaks.FrequencyEnd, "VibeMaster");
    RegisterObjectTweak("VibeMasterTwitchBackAlphaDecrement", &gVibeMasterTweaks.TwitchBackAlphaDecrement,
                        "VibeMaster");
}

namespace VibeMaster {

namespace {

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

// A GameRandom draw scaled by kMax, so the coin flip that chooses the jump direction stays on the
// game's own random sequence.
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
    // GetAniDef's result is discarded; only the lookup is wanted here, together with the preload
    // of the blast image.
    mAbsorbed.Init();
    Animation::GetAniDef(VibeMasterNames::kDebris);
    PreloadImages({VibeMasterNames::kBlastImage});
    mBody = Physics::CreateBody(this, kBodyRadius);
    mHealth = gVibeMasterTweaks.Health;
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
    // The frame is released only while Particle2 still has it registered.
    if (mDestructFrame && Particle2::IsRegistered(mDestructFrame))
        Particle2::ReleaseFrame(mDestructFrame, false, 0.0f);
}

// Called with the boss as self once the entity named by "Bonus" exists. The bonus stays suspended
// until Explode moves it to the boss and wakes it.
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

// Puts the boss back to roaming with full health, no jump, an empty pool and no charge or destruct
// particles. It respawns at a random point within SpawnR of home and collects the stars it may
// hunt.
void CVibeMaster::Reset()
{
    mState = ES_Roaming;
    Scene::AddDynamic(this);
    mTimer = 0.0f;
    mJumpTime = 0.0f;
    mJumping = false;
    mStarCheckTicks = 0;
    mHealth = gVibeMasterTweaks.Health;
    mJumpUp = true;
    mAttackDone = false;

    CVibeMasterDetail::Reset();
    mBody->SetVelocity(Vector2());

    // The angle covers 0 to 2π and the radius 0 to SpawnR, each from its own draw. The radius is
    // drawn uniformly, so spawn points lie denser near home than an area-uniform pick would place
    // them.
    const float a = static_cast<float>(GameRandom::Next()) * kTwoPi / static_cast<float>(GameRandom::kMax);
    const float r =
        static_cast<float>(GameRandom::Next()) * gVibeMasterTweaks.SpawnR / static_cast<float>(GameRandom::kMax);
    ResetPos(mHome + Vector2(std::cos(a), std::sin(a)) * r);
    RandomHeading();

    // Stars within CharhingRadius + Radius of home are candidates, so a star at the edge of the
    // roaming area can still be reached by a charge.
    CollectStars(gVibeMasterTweaks.CharhingRadius + gVibeMasterTweaks.Radius);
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

// Sets the current velocity as well as the target, so the new heading applies without easing.
void CVibeMaster::RandomHeading()
{
    const float a = static_cast<float>(GameRandom::Next()) * kTwoPi / static_cast<float>(GameRandom::kMax);
    mTargetVelocity = Vector2(std::cos(a), std::sin(a)) * gVibeMasterTweaks.StandbySpeed;
    mBody->SetVelocity(mTargetVelocity);
}

// Fades only a voice that was started; mChargeVoice keeps its handle afterwards.
void CVibeMaster::FadeChargeVoice()
{
    if (mChargeVoice != -1)
        Sound::FadeOut(mChargeVoice, 0.1f);
}

Physics::IBody* CVibeMaster::DroneBody() const
{
    return gPlayerEntity ? gPlayerEntity->GetBody() : nullptr;
}

// The depth offset of a jump, t seconds after it began. Phase one is a sine hump of height
// TwitchFirstAmp that is 0 at t = 0 and at t = TwitchFirst. Phase two is a quarter sine down to
// -Depth3DRange / 2. Phase three starts at that same value (cos 0 = 1) and oscillates with a phase
// growing as w³, damped by exp(-TwitchAlphaDecrement × w).
float CVibeMaster::JumpOffset(float t)
{
    const float first = gVibeMasterTweaks.TwitchFirst;
    const float second = gVibeMasterTweaks.TwitchSecond;
    const float range = gVibeMasterTweaks.Depth3DRange;
    if (t <= first)
        return gVibeMasterTweaks.TwitchFirstAmp * std::sin(kPi * t / first);
    if (t <= first + second)
        return -range * 0.5f * std::sin((t - first) / second * kHalfPi);
    const float w = t - first - second;
    return -range * 0.5f * std::cos(kTwoPi * gVibeMasterTweaks.Freq * w * w * w) /
           std::exp(gVibeMasterTweaks.TwitchAlphaDecrement * w);
}

// Each axis is eased separately toward mTargetVelocity through Approach, with step =
// VelocityAccelerate × kObjectTick per tick. An equal velocity is left untouched.
void CVibeMaster::FollowTargetVelocity()
{
    Vector2 v = mBody->GetVelocity();
    if (v == mTargetVelocity)
        return;
    const float step = gVibeMasterTweaks.VelocityAccelerate * kObjectTick;
    v.x = Approach(v.x, mTargetVelocity.x, step);
    v.y = Approach(v.y, mTargetVelocity.y, step);
    mBody->SetVelocity(v);
}

void CVibeMaster::KeepHome()
{
    // While hunting, the boss flies straight at the star's position at ToChargingSpeed without
    // easing. Within kChargeDistance it switches to Charging, which UpdateRoaming acts on in the
    // same tick.
    if (mState == ES_Hunting) {
        const Vector2 d = mTarget - GetPos();
        const float length = d.Length();
        if (length > kChargeDistance && length > 0.001f) {
            mTargetVelocity = d * (gVibeMasterTweaks.ToChargingSpeed / length);
            mBody->SetVelocity(mTargetVelocity);
        } else {
            mState = ES_Charging;
        }
        return;
    }
    const Vector2 d = mHome - GetPos();
    const float length = d.Length();
    // Here the state is Roaming or Agitated. A roaming boss may wander SpawnR from home at
    // StandbySpeed, and an agitated one only Radius, returning at ToChargingSpeed.
    const bool calm = mState == ES_Roaming;
    const float reach = calm ? gVibeMasterTweaks.SpawnR : gVibeMasterTweaks.Radius;
    const float speed = calm ? gVibeMasterTweaks.StandbySpeed : gVibeMasterTweaks.ToChargingSpeed;
    // Only a boss that is not on its way home yet turns round.
    if (length != 0.0f && length > reach && mBody->GetVelocity().Dot(d) <= 0.0f)
        mTargetVelocity = d * (speed / length);
}

bool CVibeMaster::Update()
{
    // The pool moves every tick, even when dead or finishing. In those states the boss returns
    // whether the pool still holds stars, and nothing else runs.
    const int held = mAbsorbed.Update(GetPos());
    if (GameState == EGS_Finishing || mState == ES_Dead)
        return held > 0;
    if (!gPlayer || !gPlayerEntity)
        return true;

    const Vector2 d = gPlayerEntity->GetPos() - GetPos();
    const float dist = d.Length();
    const Vector2 u = dist != 0.0f ? d / dist : Vector2();
    // Only a running jump sets this, so outside a jump the depth eases back to 0.
    float jump = 0.0f;
    mTimer += kObjectTick;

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
        if (mTimer > gVibeMasterTweaks.LastTripTime)
            Explode(u);
        else if (mDestructFrame)
            mDestructFrame->SetPosition(GetPos(), 0.0f);
        break;
    default:
        break;
    }

    // Velocity following comes last so that velocities set by the state branches are eased in the
    // same tick.
    SetDepth(Approach(GetDepth(), jump, gVibeMasterTweaks.Depth3DAccel * kObjectTick));
    UpdateVisuals(mBody->GetVelocity());
    FollowTargetVelocity();
    return true;
}

void CVibeMaster::UpdateRoaming(const Vector2& d, float dist, const Vector2& u, float& jump)
{
    // Kept so that a dodge can undo any state change and timer reset that LitStarCheck or KeepHome
    // made in this tick.
    const int stateBefore = mState;
    const float timerBefore = mTimer;

    if (mState == ES_Agitated) {
        if (mTimer > gVibeMasterTweaks.DamageTime)
            mState = ES_Roaming;
    } else {
        LitStarCheck();
    }
    KeepHome();

    // The drone's place when the sphere could change its look.
    Physics::IBody* drone = DroneBody();
    const Vector2 droneVelocity = drone ? drone->GetVelocity() : Vector2();
    // The offset to the drone after TurnTime if both keep their velocities; the dodge triggers if
    // either this or the present distance is under ToPlayerJumpDist.
    const Vector2 ahead = d + (droneVelocity - mBody->GetVelocity()) * TurnTime();
    const bool near =
        ahead.Length() < gVibeMasterTweaks.ToPlayerJumpDist || dist < gVibeMasterTweaks.ToPlayerJumpDist || mJumping;
    // An agitated boss does not dodge until PostDamageTime has passed since the agitation began.
    const bool mayDodge = mTimer > gVibeMasterTweaks.PostDamageTime || mState != ES_Agitated;
    if (near && mayDodge) {
        if (!mJumping) {
            const float speed =
                mState != ES_Roaming ? gVibeMasterTweaks.ToChargingSpeed : gVibeMasterTweaks.StandbySpeed;
            const float droneSpeed = droneVelocity.Length();
            // A slow drone is simply fled from, straight away from it. A faster drone sends the
            // boss against the drone's direction of travel and starts a depth jump, up or down on
            // a coin flip.
            if (droneSpeed < gVibeMasterTweaks.StandbySpeed) {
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
        // The jump sound plays in the jump's first counted tick only. The jump lasts TwitchFirst +
        // TwitchTime + TwitchSecond seconds and then closes the look.
        if (mJumpTime < kObjectTick)
            Sound::Play(VibeMasterNames::kJumpSound, kSoundGroup, false);
        mJumpTime += kObjectTick;
        if (mJumpTime > gVibeMasterTweaks.TwitchFirst + gVibeMasterTweaks.TwitchTime + gVibeMasterTweaks.TwitchSecond) {
            mJumping = false;
            mJumpTime = 0.0f;
            RequestMode(EM_Closed);
        } else {
            jump = mJumpUp ? JumpOffset(mJumpTime) : -JumpOffset(mJumpTime);
        }
    }

    // The charge timer starts here. With no star absorbed, the boss falls back to roaming.
    // Otherwise it stops, restarts the looping charge voice and opens.
    if (mState == ES_Charging) {
        mTimer = 0.0f;
        if (StartCharge() > 0) {
            mTargetVelocity = Vector2();
            if (mChargeVoice != -1 && Sound::IsPlaying(mChargeVoice))
                Sound::FadeOut(mChargeVoice, 0.1f);
            mChargeVoice = Sound::Play(VibeMasterNames::kChargeSound, kSoundGroup, true);
            RequestMode(EM_Opened);
        } else {
            mState = ES_Roaming;
        }
    }
}

void CVibeMaster::UpdateCharging(float dist, const Vector2& u)
{
    // Particles let go of their source ParticleTimeStandby + ParticleTimeAdhesion before the
    // charge ends. Later calls return at once, since the frame pointer is cleared.
    if (mTimer > gVibeMasterTweaks.ChargingTime -
                     (gVibeMasterTweaks.ParticleTimeStandby + gVibeMasterTweaks.ParticleTimeAdhesion))
        StopChargeParticles(false);
    Physics::IBody* drone = DroneBody();
    if (mTimer > gVibeMasterTweaks.ChargingTime) {
        mTimer = 0.0f;
        mState = ES_Attacking;
        mAttackDone = false;
        FadeChargeVoice();
        RequestMode(EM_Closed);
    } else if (dist < gVibeMasterTweaks.ToPlayerDist) {
        // The drone touched the charging boss.
        mTargetVelocity = u * -gVibeMasterTweaks.StandbySpeed;
        // The collision is reported at the point ToPlayerDist from the boss toward the drone, and
        // the stars held are sent back.
        gPlayer->OnCollision(GetPos() + u * gVibeMasterTweaks.ToPlayerDist, u, true);
        StopChargeParticles(true);
        mTimer = 0.0f;
        mState = ES_Agitated;
        mJumping = false;
        mAbsorbed.SendAllBack();
        const Vector2 v = drone ? drone->GetVelocity() : Vector2();
        if (drone)
            drone->SetVelocity(v * gVibeMasterTweaks.PreDestroyPlayerSpeedK);
        // In power mode 0 the drone's scaled speed is replaced by the reflection of its original
        // velocity about u. For example, v = (100, 0) and u = (1, 0) give (-100, 0), and then the
        // drone is hit. In any other mode the boss takes the damage.
        if (gPlayer->GetPowerMode() == 0) {
            // A mirror bounce of the speed it came with.
            if (drone)
                drone->SetVelocity(v - u * (2.0f * v.Dot(u)));
            HitDrone(u);
            Sound::Play(VibeMasterNames::kHitSound, kSoundGroup, false);
            Hurt();
        } else {
            TakeDamage(u);
        }
        FadeChargeVoice();
    } else if (dist <= gVibeMasterTweaks.GravityR && drone) {
        drone->SetVelocity(drone->GetVelocity() -
                           u * (gVibeMasterTweaks.GravityPower * (1.0f - dist / gVibeMasterTweaks.GravityR)));
    }
}

void CVibeMaster::UpdateAttacking(float dist, const Vector2& u)
{
    // The blast, its sound, the symmetry image and the hit on a drone within AttackR happen once
    // per attack; mAttackDone is cleared when the charge ends.
    if (!mAttackDone) {
        mAttackDone = true;
        Particle2::SFrame* blast = Particle2::CreateFrame();
        blast->SetPosition(GetPos(), 0.0f);
        blast->SetSystemRate(Particle2::GetSystem(VibeMasterNames::kAttackSystem), 1.0f);
        Particle2::ReleaseFrameWhenIdle(blast);
        Sound::Play(VibeMasterNames::kAttackSound, kSoundGroup, false);
        if (dist <= gVibeMasterTweaks.AttackR)
            HitDrone(u);
        CSymmetryAni::Create(VibeMasterNames::kBlastImage, GetPos(), 1.0f);
    }
    // After AttackTime the boss closes, picks a random heading and roams again.
    if (mTimer > gVibeMasterTweaks.AttackTime) {
        mState = ES_Roaming;
        RequestMode(EM_Closed);
        RandomHeading();
        mTimer = 0.0f;
        mJumping = false;
    }
}

void CVibeMaster::HitDrone(const Vector2& u)
{
    // u points away from the boss, so the drone is pushed outward. The speed envelope on channel
    // 50 is keyed by this boss.
    if (Physics::IBody* drone = DroneBody())
        drone->SetVelocity(drone->GetVelocity() + u * gVibeMasterTweaks.ExplosionForce);
    gPlayer->AddSpeedEnvelope(kHitChannel, this, SEnvelope{gVibeMasterTweaks.ExplosionForce, 0.1f, 0.5f, 0.1f});
    gPlayer->Damage(gVibeMasterTweaks.DamageToDron);
}

void CVibeMaster::TakeDamage(const Vector2& u)
{
    // The boss is thrown away from the drone at DamageVelocity, which FollowTargetVelocity then
    // eases back toward mTargetVelocity.
    mBody->SetVelocity(u * -gVibeMasterTweaks.DamageVelocity);
    mHealth -= gVibeMasterTweaks.DamageFromDron;
    Sound::Play(VibeMasterNames::kDamageSound, kSoundGroup, false);
    if (mHealth > 0) {
        Hurt();
        return;
    }
    // Health is clamped at 0. The destruct frame follows the boss in Update until Explode releases
    // it.
    mHealth = 0;
    mState = ES_Dying;
    mTimer = 0.0f;
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    frame->SetSystemRate(Particle2::GetSystem(VibeMasterNames::kDestructSystem), 1.0f);
    mDestructFrame = frame;
}

void CVibeMaster::Explode(const Vector2& n)
{
    // The bonus is moved to the boss's position and woken. A bonus that is not suspendable is left
    // where it is.
    if (auto* suspendable = dynamic_cast<ISuspendable*>(mBonus)) {
        mBonus->ResetPos(GetPos());
        suspendable->SetSuspended(false);
    }
    Sound::Play(VibeMasterNames::kDeathSound, kSoundGroup, false);
    mState = ES_Dead;
    mBody->SetVelocity(Vector2());
    mBody->SetEnabled(false);
    LevelObjects::BurstParticles(GetPos(), VibeMasterNames::kDeathSystem1, VibeMasterNames::kDeathSystem2);
    // Three debris pieces fly along -n at kDebrisSpeed.
    for (int i = 0; i < 3; ++i)
        CDebris::Spawn(VibeMasterNames::kDebris, -n, kDebrisSpeed, GetPos());
    if (mDestructFrame && Particle2::IsRegistered(mDestructFrame))
        Particle2::ReleaseFrame(mDestructFrame, true, 0.0f);
    mDestructFrame = nullptr;
    StartDeathLook();
}

void CVibeMaster::OnContact(const Physics::SContacts& contacts)
{
    // At most 8 contacts are read. A contact counts only while the boss moves toward it, that is,
    // while the velocity opposes d (contact to centre).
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
        // A near-zero d is left unnormalised, so n is then tiny rather than a unit vector.
        if (d.Length() > 0.00001f)
            n.Normalize();
        // A dying boss explodes on impact, and a charging boss stops dead. Any other state bounces
        // by mirroring the velocity about n and becomes agitated with its timer reset.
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
    // Candidates come from the box query on pickups, minus inactive entities, and are then cut to
    // the circle of the given radius around home. The lit list is cleared too.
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
    // Runs on every tenth call only. It rebuilds the lit list from the candidates and, unless
    // already hunting, aims at a random lit star.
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
    // The target is a position taken now; the hunt does not follow the star if it moves.
    mTarget = mLitStars[k]->GetPos();
    mState = ES_Hunting;
}

int CVibeMaster::StartCharge()
{
    // Takes lit stars that are still attractable and lie within CharhingRadius of the target
    // position. Each one is marked unattractable even if the pool refuses it.
    for (Scene::CEntity* entity : mLitStars) {
        auto* attractable = dynamic_cast<IMagnetAttractable*>(entity);
        if (!attractable || !attractable->IsAttractable())
            continue;
        if ((entity->GetPos() - mTarget).Length() >= gVibeMasterTweaks.CharhingRadius)
            continue;
        mAbsorbed.Add(entity);
        // Also when the pool did not take it: the magnet and the next charge leave it alone.
        attractable->SetAttractable(false);
    }
    // The result is the pool's whole count, so it includes any star still held from before.
    if (mAbsorbed.Count == 0)
        return 0;
    // Any previous charge frame is released before a new one is made that draws particles toward
    // this boss.
    if (mChargeFrame && Particle2::IsRegistered(mChargeFrame))
        Particle2::ReleaseFrame(mChargeFrame, true, 0.0f);
    Particle2::SFrame* frame = Particle2::CreateFrame();
    frame->SetPosition(GetPos(), 0.0f);
    frame->SetAttractor(this, gVibeMasterTweaks.ParticleTimeStandby, gVibeMasterTweaks.ParticleTimeAdhesion);
    frame->SetSystemRate(Particle2::GetSystem(VibeMasterNames::kGlowSystem), 1.0f);
    mChargeFrame = frame;
    return mAbsorbed.Count;
}

void CVibeMaster::StopChargeParticles(bool letGo)
{
    if (!mChargeFrame)
        return;
    // With letGo the particles stop aiming at the boss before release. The pointer is cleared
    // whether or not the frame was still registered.
    if (Particle2::IsRegistered(mChargeFrame)) {
        if (letGo)
            mChargeFrame->SetAttractor(nullptr, 0.0f, 0.0f);
        Particle2::ReleaseFrame(mChargeFrame, true, 0.0f);
    }
    mChargeFrame = nullptr;
}

void CVibeMaster::AddStateHash(SStateHash& hash) const
{
    // Only the pool's count and emptying flag and the number of lit stars enter the hash, not
    // which stars they are.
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
