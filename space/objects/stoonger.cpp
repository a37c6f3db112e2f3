// The homing rocket: flight, lock, blinking and beeping, slow passes, speed chase, contacts and explosion.
#include "space/objects/stoonger.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/flow/game_shell.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

SStoongerTweaks gStoongerTweaks;

namespace {

// One game tick in seconds.
constexpr float kDegree = kPi / 180.0f;
// The drone's impact push fades over a second: {amount, attack, hold, release}.
constexpr SEnvelope kImpactEnvelope{400.0f, 0.0f, 1.0f, 0.2f};
constexpr int kImpactChannel = 40;
// The trail's rate is 1 at this speed (units per second).
constexpr float kTrailFullSpeed = 500.0f;
constexpr float kBeepFade = 0.1f; // seconds

Particle2::SSystem* TrailSystem()
{
    return Particle2::GetSystem(RocketNames::kTrailSystem);
}

} // namespace

// The float fields are paired with their keys in a table and registered in one loop. The two int
// fields, SlowCount and Damage, are registered separately because the table holds only float
// pointers. All of them go under the group "Stoonger".
void RegisterStoongerTweaks()
{
    SStoongerTweaks& t = gStoongerTweaks;
    const struct {
        const char* Key;
        float* Value;
    } floats[] = {
        {"StoongerTargetLockDistance", &t.TargetLockDistance},
        {"StoongerSpeedUp", &t.SpeedUp},
        {"StoongerSpeedDown", &t.SpeedDown},
        {"StoongerFirstBlinkTime", &t.FirstBlinkTime},
        {"StoongerFirstBlinkTimeOn", &t.FirstBlinkTimeOn},
        {"StoongerFirstBlinkTimeOff", &t.FirstBlinkTimeOff},
        {"StoongerBlinkTimeOnMax", &t.BlinkTimeOnMax},
        {"StoongerBlinkTimeOffMax", &t.BlinkTimeOffMax},
        {"StoongerBlinkTimeOnMin", &t.BlinkTimeOnMin},
        {"StoongerBlinkTimeOffMin", &t.BlinkTimeOffMin},
        {"StoongerLineTime", &t.LineTime},
        {"StoongerManoeuvrabilityMax", &t.ManoeuvrabilityMax},
        {"StoongerSinewayFreqMax", &t.SinewayFreqMax},
        {"StoongerSinewayAmpMax", &t.SinewayAmpMax},
        {"StoongerManoeuvrabilityMaxSpeed", &t.ManoeuvrabilityMaxSpeed},
        {"StoongerManoeuvrabilityMin", &t.ManoeuvrabilityMin},
        {"StoongerSinewayFreqMin", &t.SinewayFreqMin},
        {"StoongerSinewayAmpMin", &t.SinewayAmpMin},
        {"StoongerBlinkDistanceMin", &t.BlinkDistanceMin},
        {"StoongerBlinkDistanceMax", &t.BlinkDistanceMax},
        {"StoongerCollisionR", &t.CollisionR},
        {"StoongerSlowDistance", &t.SlowDistance},
        {"StoongerFastDistance", &t.FastDistance},
        {"StoongerMinSpeed", &t.MinSpeed},
        {"StoongerMinSpeedAtPlayer", &t.MinSpeedAtPlayer},
        {"StoongerMaxSpeedAtPlayer", &t.MaxSpeedAtPlayer},
        {"StoongerImpulse", &t.Impulse},
        {"StoongerDamageDistance", &t.DamageDistance},
    };
    for (const auto& entry : floats)
        RegisterObjectTweak(entry.Key, entry.Value, "Stoonger");
    RegisterObjectTweak("StoongerSlowCount", &t.SlowCount, "Stoonger");
    RegisterObjectTweak("StoongerDamage", &t.Damage, "Stoonger");
}

// This constructor is private, so rockets are built only through Create. It makes both animation
// instances, the body and the eye, and Create gives them their animations.
CStoonger::CStoonger(IStoongerStation* station) : Scene::CBodyAnimEntity(false, EA_Several), mStation(station)
{
    for (auto& anim : mAnims)
        anim.reset(Animation::CreateInstance(this));
}

// The eye starts hidden and shows only once Blink lights it after a lock. The caller gets the
// rocket back, but the station's Fire drops the pointer. From then on the rocket is reached
// through the scene and the station pointer it keeps.
CStoonger* CStoonger::Create(const Vector2& pos, const Vector2& direction, IStoongerStation* station)
{
    const SStoongerTweaks& t = gStoongerTweaks;
    auto* rocket = new CStoonger(station);
    Animation::SInstance& body = *rocket->mAnims[0];
    Animation::SInstance& eye = *rocket->mAnims[1];
    body.SetAnimation(RocketNames::kBody);
    body.SetLayer(150);
    eye.SetAnimation(RocketNames::kEye);
    eye.SetLayer(140);
    eye.SetVisible(false);
    // The frames are set from the heading at once, so the first drawn frame already faces the
    // launch direction.
    rocket->mHeading = UnitVectorAngle(direction);
    rocket->SetFrames(rocket->mHeading);

    // The bounding box is the body animation's size, centred on the launch position.
    const Animation::SSize size = body.GetSize();
    const float halfWidth = static_cast<float>(size.Width) * 0.5f;
    const float halfHeight = static_cast<float>(size.Height) * 0.5f;
    Scene::AddEntity(BBox(-halfWidth, -halfHeight, halfWidth, halfHeight), pos, rocket);

    // The rocket is its own material filter: Accept turns down kStationOutlineMaterial, so a new
    // rocket can leave through its station's outline.
    rocket->mBody = Physics::CreateBody(rocket, t.CollisionR);
    rocket->mBody->SetMaterialFilter(rocket);
    Scene::AddDynamic(rocket);
    rocket->mBody->SetEnabled(true);
    rocket->mBody->SetBodyCollision(true);
    rocket->mBody->SetLineCollision(true);
    rocket->mSpeed = t.MinSpeed;
    Sound::Play(RocketNames::kLaunchSound, 0, false);
    rocket->mTrail = Particle2::CreateFrame();
    return rocket;
}

CStoonger::~CStoonger() = default;

// Index 1 gives the eye and every other index gives the body, so an out-of-range index never reads
// past the array.
Animation::SInstance* CStoonger::GetAnimation(int index)
{
    return mAnims[index == 1 ? 1 : 0].get();
}

// The body and the eye are set from the same angle, but each uses its own frame count, so the two
// may have different numbers of frames.
void CStoonger::SetFrames(float angle)
{
    for (auto& anim : mAnims)
        anim->SetFrame(NearestSector(1.5f * kPi - angle, anim->GetNumFrames()));
}

// Each tick runs in this order: measure the drone, drop a lost rocket, test for impact, steer,
// count flight time, run the state step, beep, set the velocity, move the trail. It returns false
// when the rocket is lost or starts exploding.
bool CStoonger::Update()
{
    const SStoongerTweaks& t = gStoongerTweaks;
    // Without a drone there is nothing to home on: the rocket counts as lost.
    float distance = kLostDistance;
    // u stays at its default when there is no drone, or when the drone sits exactly on the rocket.
    Vector2 u;
    if (gPlayerEntity) {
        const Vector2 d = gPlayerEntity->GetPos() - GetPos();
        distance = d.Length();
        if (distance > 0.0f)
            u = d * (1.0f / distance);
    }
    // At the end of a level the rockets turn away from the drone.
    if (GameState == EGS_Finishing)
        u = -u;

    // With no drone, distance keeps kLostDistance, so this branch also removes the rocket at once.
    // The trail is let go with no delay.
    if (distance >= kLostDistance) {
        ReleaseTrail(false);
        Scene::DeleteLater(this);
        return false;
    }
    // gPlayerEntity is set here, because distance only drops below kLostDistance once a drone was
    // found. The explosion itself starts further down, in the state step of this same tick.
    if (distance < t.DamageDistance) {
        mState = ES_Exploding;
        gPlayer->Damage(t.Damage);
        if (Physics::IBody* drone = gPlayerEntity->GetBody())
            drone->SetVelocity(drone->GetVelocity() + u * t.Impulse);
        gPlayer->AddSpeedEnvelope(kImpactChannel, this, kImpactEnvelope);
    }

    // Steer runs before mFlightTime advances, so it sees the previous tick's flight time. If the
    // impact above just set ES_Exploding, the rocket still turns toward the drone this tick.
    const float angle = Steer(u);
    mFlightTime += kObjectTick;

    switch (mState) {
    case ES_Free:
        // A lock needs LineTime of flight first. The lock then restarts mFlightTime at 0, so from
        // here on it counts time since the lock, which is what Blink's FirstBlinkTime test
        // compares against.
        if (distance < t.TargetLockDistance && !gPlayer->IsInvisible() && mFlightTime > t.LineTime) {
            mState = ES_Locked;
            mSlowPhase = 0;
            mSlowCount = t.SlowCount;
            mSpeed = t.MinSpeed;
            Sound::Play(RocketNames::kLockSound, 0, false);
            mFlightTime = 0.0f;
            mBlinkTime = 0.0f;
        }
        break;
    case ES_Locked:
        // Back in ES_Free the heading stops turning, since Steer turns only outside ES_Free. The
        // slow-pass state is left as it was until the next lock resets it.
        if (gPlayer->IsInvisible()) {
            // Lost sight of the drone: fly on straight until it shows again.
            mAnims[1]->SetVisible(false);
            mState = ES_Free;
        } else {
            // The blink time advances before Blink, so the first test after a lock already sees
            // one tick.
            mBlinkTime += kObjectTick;
            Blink(distance);
            ControlSpeed(distance);
        }
        break;
    default:
        // Exploding: the rest of the flight (beep, velocity, trail) is over.
        StartExplosion();
        return false;
    }

    // The beep is raised by Blink earlier in this tick. A beep that is still playing fades over
    // kBeepFade instead of overlapping the new one. A value of -1 means no beep has played yet.
    if (mBeepPending) {
        if (mBeepVoice >= 0 && Sound::IsPlaying(mBeepVoice))
            Sound::FadeOut(mBeepVoice, kBeepFade);
        mBeepVoice = Sound::Play(RocketNames::kBeepSound, 0, false);
        mBeepPending = false;
    }
    // The velocity follows the drawn angle, weave included, not the bare heading. This is what
    // moves the rocket from side to side.
    mBody->SetVelocity(Vector2(std::cos(angle), std::sin(angle)) * mSpeed);
    if (mTrail) {
        mTrail->SetPosition(GetPos(), angle);
        // The trail rate grows with speed. For example, 250 units/s gives rate 0.5, and a chase at
        // 900 units/s gives 1.8.
        mTrail->SetSystemRate(TrailSystem(), mSpeed / kTrailFullSpeed);
    }
    return true;
}

// The scale s is the speed over ManoeuvrabilityMaxSpeed. With the default values at speed 500, s
// is 0.5: the turn rate is 10 + 170·0.5 = 95°/s, the weave frequency is 0.5 + 2.5·0.5 = 1.75 Hz
// and the amplitude is 5 + 15·0.5 = 12.5°.
float CStoonger::Steer(const Vector2& toDrone)
{
    const SStoongerTweaks& t = gStoongerTweaks;
    // Faster rockets turn and weave more; nothing clamps the scale.
    const float s = mSpeed / t.ManoeuvrabilityMaxSpeed;
    const float turnRate = t.ManoeuvrabilityMin + (t.ManoeuvrabilityMax - t.ManoeuvrabilityMin) * s;
    const float frequency = t.SinewayFreqMin + (t.SinewayFreqMax - t.SinewayFreqMin) * s;
    float amplitude = t.SinewayAmpMin + (t.SinewayAmpMax - t.SinewayAmpMin) * s;
    if (mState != ES_Free) {
        // Both angles lie in [0, 2π), so one wrap brings diff into [-π, π] and the turn takes the
        // short way. For example, heading 0.1 toward 6.2 gives diff 6.1, which becomes about
        // -0.18, so the rocket turns back through zero.
        float diff = UnitVectorAngle(toDrone) - mHeading;
        if (diff > kPi)
            diff -= kTwoPi;
        else if (diff < -kPi)
            diff += kTwoPi;
        // The largest step allowed this tick is turnRate·kObjectTick degrees, converted to
        // radians. The target may lie outside [0, 2π), and WrapAngle brings the result back into
        // range.
        mHeading = WrapAngle(Approach(mHeading, mHeading + diff, turnRate * kObjectTick * kDegree));
    } else if (mFlightTime < t.LineTime) {
        // The weave grows in from nothing after the launch.
        const float ramp = mFlightTime / t.LineTime;
        // At half of LineTime the ramp is 0.5, so the amplitude is a quarter of its full value.
        amplitude *= ramp * ramp;
    }
    mWeavePhase += kTwoPi * frequency * kObjectTick;
    const float angle = mHeading + std::sin(mWeavePhase) * amplitude * kDegree;
    SetFrames(angle);
    return angle;
}

// For FirstBlinkTime after the lock, the eye uses the fixed on and off times. After that, both
// times scale with distance. With the default values at distance 260, f = (260 − 20)/480 = 0.5,
// squared to 0.25, so lit = 0.1 + 0.4·0.25 = 0.2 and period = 0.2 + 0.1 + 0.1 = 0.4.
void CStoonger::Blink(float distance)
{
    const SStoongerTweaks& t = gStoongerTweaks;
    float lit = t.FirstBlinkTimeOn;
    float period = t.FirstBlinkTimeOn + t.FirstBlinkTimeOff;
    if (mFlightTime > t.FirstBlinkTime) {
        // Nearer means faster, by the square of the distance's place on the scale.
        const float span = std::fabs(t.BlinkDistanceMax - t.BlinkDistanceMin);
        // When the span is near zero, f is 0, which gives the fastest blink and no division by
        // zero.
        float f = span < 0.00001f ? 0.0f : (distance - t.BlinkDistanceMin) / span;
        f = std::clamp(f, 0.0f, 1.0f);
        f *= f;
        lit = t.BlinkTimeOnMin + (t.BlinkTimeOnMax - t.BlinkTimeOnMin) * f;
        period = lit + t.BlinkTimeOffMin + (t.BlinkTimeOffMax - t.BlinkTimeOffMin) * f;
    }
    // The eye is lit for the first lit seconds of each period and dark for the rest. mEyeOff makes
    // each change fire once rather than every tick.
    if (mBlinkTime > lit) {
        if (!mEyeOff) {
            mAnims[1]->SetVisible(false);
            mEyeOff = true;
            mBeepPending = true; // one beep as each dark part starts
        }
    } else if (mEyeOff) {
        mAnims[1]->SetVisible(true);
        mEyeOff = false;
    }
    if (mBlinkTime > period)
        mBlinkTime = 0.0f;
}

// Inside SlowDistance the target speed drops to the drone's speed plus MinSpeedAtPlayer (default
// -50), so the drone pulls away. Past FastDistance one pass is used up and the chase target
// returns. Once SlowCount passes are used up, the phase stays at 0.
void CStoonger::ControlSpeed(float distance)
{
    const SStoongerTweaks& t = gStoongerTweaks;
    // Slow passes: close in, let the drone pull away, then chase again.
    if (mSlowCount > 0) {
        if (mSlowPhase == 0 && distance < t.SlowDistance) {
            mSlowPhase = 1;
        } else if (mSlowPhase == 1 && distance > t.FastDistance) {
            --mSlowCount;
            mSlowPhase = 0;
        }
    }
    const Physics::IBody* drone = gPlayerEntity->GetBody();
    const float droneSpeed = drone ? drone->GetVelocity().Length() : 0.0f;
    // For example, with the drone at 100 units/s and the default values, the slow target is
    // max(50, 50) = 50 and the chase target is 800. Each step is a whole SpeedUp or SpeedDown
    // times the tick with no clamp at the target, so the speed may step past it and swing around
    // it.
    const float target = std::max(droneSpeed + (mSlowPhase != 0 ? t.MinSpeedAtPlayer : t.MaxSpeedAtPlayer), t.MinSpeed);
    if (mSpeed < target)
        mSpeed += t.SpeedUp * kObjectTick;
    else if (mSpeed > target)
        mSpeed -= t.SpeedDown * kObjectTick;
}

// At most 8 contacts are read. The first wall or hard dealer ends the loop.
void CStoonger::OnContact(const Physics::SContacts& contacts)
{
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        const Physics::SContact& contact = contacts.Contacts[i];
        if (contact.Material != Physics::kNoMaterial && contact.Material != kStationOutlineMaterial) {
            // A wall: the rocket blows up where it hit it. Its body stops here, or it would fly on through
            // the wall for the rest of the tick and burst on the far side.
            mState = ES_Exploding;
            mBody->SetEnabled(false);
            return;
        }
        Scene::CEntity* other = contact.Other;
        // The drone's impact is the distance test of Update; rockets pass each other.
        if (!other || dynamic_cast<IPlayer*>(other) || dynamic_cast<IStoonger*>(other))
            continue;
        // A dealer that hits this rocket with kHardDamage or more blows it up. Weaker dealers are
        // passed by.
        auto* dealer = dynamic_cast<IDamageDealer*>(other);
        if (dealer && dealer->GetDamage(this) >= kHardDamage) {
            mState = ES_Exploding;
            return;
        }
    }
}

// Points come only when the rocket has destroyed something flagged hostile or station. The station
// calls this when a rocket takes its health to 0.
void CStoonger::OnDamageDealt(Scene::CEntity* target)
{
    if (!target || !(target->GetTypeFlags() & (ETF_Hostile | ETF_Station)))
        return;
    if (gPlayer)
        gPlayer->AddScore(kKillScore);
    Game::Shell().ShowRocketKill();
}

// The body animation turns into the blast. It plays even when culled, so its finish callback
// always comes and the rocket is removed. The trail stops emitting, but its frame is kept until
// the blast ends.
void CStoonger::StartExplosion()
{
    mBody->SetEnabled(false);
    // Drawing stops interpolating between the last two positions.
    SetPos(GetPos());
    mAnims[1]->SetVisible(false);
    Animation::SInstance& blast = *mAnims[0];
    blast.SetAnimation(RocketNames::kBlast);
    blast.SetVisible(true);
    blast.SetLayer(-200);
    blast.SetTime(0);
    blast.SetPlayWhenCulled(true);
    blast.SetFinishCallback(this, OnExplosionEnd);
    Sound::Play(RocketNames::kBlast, 0, false);
    if (mTrail)
        mTrail->SetSystemRate(TrailSystem(), 0.0f);
}

// self is the rocket passed to SetFinishCallback. The trail is let go delayed so its particles can
// run out. The station's rocket count drops, which lets it aim again.
void CStoonger::OnExplosionEnd(void* self, Animation::IInstance*)
{
    auto* rocket = static_cast<CStoonger*>(self);
    rocket->ReleaseTrail(true);
    if (rocket->mStation)
        rocket->mStation->OnRocketGone();
    Scene::DeleteLater(rocket);
}

// The pointer is cleared, so a second call and the later mTrail checks find no trail.
void CStoonger::ReleaseTrail(bool delayed)
{
    if (mTrail)
        Particle2::ReleaseFrame(mTrail, delayed, 0.0f);
    mTrail = nullptr;
}

void CStoonger::Reset()
{
    // The level restarts without the rocket; its station resets its own count, so a blast still playing
    // must not report to it.
    mAnims[0]->SetFinishCallback(nullptr, nullptr);
    ReleaseTrail(false);
    Scene::DeleteLater(this);
}

// Every flight, blink and slow-pass field and both animations go into the hash. mTrail, mStation
// and mBeepVoice are not hashed.
void CStoonger::AddStateHash(SStateHash& hash) const
{
    hash.Add(mState);
    hash.Add(mHeading);
    hash.Add(mSpeed);
    hash.Add(mFlightTime);
    hash.Add(mBlinkTime);
    hash.Add(mWeavePhase);
    hash.Add(mSlowPhase);
    hash.Add(mSlowCount);
    hash.Add(mEyeOff);
    hash.Add(mBeepPending);
    for (const auto& anim : mAnims)
        LevelObjects::AddAnimationHash(hash, anim.get());
}
