// The rocket station: placement and facing, the aim rule, recoil and twitches, bounces and rocket hits, and
// its destruction with debris and flickering wires.
#include "space/objects/stoonger_station.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "space/flow/game_context.h"
#include "space/flow/game_shell.h"
#include "space/foundation/game_random.h"
#include "space/objects/debris.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/mine.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/objects/stoonger.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

// Every station reads this one shared set at the start of its methods, so a changed value applies
// to stations already placed.
SStoongerStationTweaks gStoongerStationTweaks;

namespace {

// The wires flicker to a new frame every this many ticks.
constexpr int kWireFlickerTicks = 3;

// The smoke system is looked up by name on each call. Reset, Hit and Destroy use it to set the
// smoke frame's rate.
Particle2::SSystem* SmokeSystem()
{
    return Particle2::GetSystem(StationNames::kSmokeSystem);
}

} // namespace

// The first five values are registered under the group "Stoonger" and the twitch and head-hit
// values under "StoongerStation".
void RegisterStoongerStationTweaks()
{
    SStoongerStationTweaks& t = gStoongerStationTweaks;
    RegisterObjectTweak("StoongerStationDistance", &t.Distance, "Stoonger");
    RegisterObjectTweak("StoongerTiming", &t.Timing, "Stoonger");
    RegisterObjectTweak("StoongerStationAngle", &t.Angle, "Stoonger");
    RegisterObjectTweak("StoongerStationOffset", &t.Offset, "Stoonger");
    RegisterObjectTweak("StoongerStationOffsetTime", &t.OffsetTime, "Stoonger");
    RegisterObjectTweak("StoongerStationTwitchTime", &t.TwitchTime, "StoongerStation");
    RegisterObjectTweak("StoongerStationTwitchEndFrequency", &t.TwitchEndFrequency, "StoongerStation");
    RegisterObjectTweak("StoongerStationTwitchAlphaDecrement", &t.TwitchAlphaDecrement, "StoongerStation");
    RegisterObjectTweak("StoongerStationTwitchAmplitude", &t.TwitchAmplitude, "StoongerStation");
    RegisterObjectTweak("StoongerStationBodyTwitchAmplitudeK", &t.BodyTwitchAmplitudeK, "StoongerStation");
    RegisterObjectTweak("StoongerStationBodyTwitchDelay", &t.BodyTwitchDelay, "StoongerStation");
    RegisterObjectTweak("StoongerStationHeadHitTime", &t.HeadHitTime, "StoongerStation");
}

// Create only allocates the station. Load places it and Reset puts it into its starting state.
CStoongerStation* CStoongerStation::Create()
{
    return new CStoongerStation();
}

// There are three instances: the head, the shell and a third that Reset makes the blast. Looking
// up the rocket, blast, debris and wires definitions here loads them before the first shot or
// destruction needs them.
CStoongerStation::CStoongerStation() : Scene::CBodyAnimEntity(false, EA_Several)
{
    for (auto& anim : mAnims)
        anim.reset(Animation::CreateInstance(this));
    mAnims[0]->SetAnimation(StationNames::kHead);
    mAnims[1]->SetAnimation(StationNames::kShell);
    mAnims[1]->SetLayer(902);
    // The rockets and the wreck are ready before play.
    for (const char* name :
         {RocketNames::kBody, RocketNames::kEye, RocketNames::kBlast, StationNames::kDebris, StationNames::kWires})
        Animation::GetAniDef(name);
    mBody = Physics::CreateBody(this, kRadius);
    mSmoke = Particle2::CreateFrame();
}

// The smoke frame is released only if the particle system still has it registered.
CStoongerStation::~CStoongerStation()
{
    if (mSmoke && Particle2::IsRegistered(mSmoke))
        Particle2::ReleaseFrame(mSmoke, false, 0.0f);
}

// The index is clamped to 0..2, so any index gives one of the three instances.
Animation::SInstance* CStoongerStation::GetAnimation(int index)
{
    return mAnims[std::clamp(index, 0, 2)].get();
}

// This uses the same angle-to-frame rule as CStoonger::SetFrames, applied to the facing and the
// head's frame count.
int CStoongerStation::HeadFrame() const
{
    return NearestSector(1.5f * kPi - UnitVectorAngle(mDirection), mAnims[0]->GetNumFrames());
}

// The bounding box's half sizes are half the summed head and shell sizes.
void CStoongerStation::Load(LevelLoader::SLoadContext& context)
{
    Vector2 pos;
    Vector2 direction = LevelObjects::ReadPointsDirection(context.Config, pos);

    const Animation::SSize head = mAnims[0]->GetSize();
    const Animation::SSize shell = mAnims[1]->GetSize();
    const float halfWidth = static_cast<float>(head.Width + shell.Width) * 0.5f;
    const float halfHeight = static_cast<float>(head.Height + shell.Height) * 0.5f;

    // The station fires only along one of its head's frame directions.
    const int n = mAnims[0]->GetNumFrames();
    // The facing is snapped to a multiple of 2π/n. For example, with 8 frames it becomes a
    // multiple of 45°. With no frames, the direction read from the level is kept.
    if (n > 0) {
        const float step =
            kTwoPi * static_cast<float>(NearestSector(UnitVectorAngle(direction), n)) / static_cast<float>(n);
        direction = Vector2(std::cos(step), std::sin(step));
    }
    mDirection = direction;
    mAnims[0]->SetFrame(HeadFrame());
    Scene::AddEntity(BBox(-halfWidth, -halfHeight, halfWidth, halfHeight), pos, this);

    // Lower stations are drawn over higher ones.
    const BBox& bounds = Physics::gCollisionBounds;
    // The order grows with the distance below the top of the collision bounds. When the bounds
    // have no height the scale is 0 and the orders are left as they are.
    const float scale = (bounds.maxY - bounds.minY) / 65535.0f;
    if (scale != 0.0f) {
        const float depth = std::floor(scale * (bounds.maxY - pos.y));
        // A position no level has (a broken file: infinite, or beyond any integer) draws in order 0; the
        // comparison fails for NaN too.
        const bool representable = std::fabs(depth) < 9.0e18f;
        // Converting the int64 to uint16_t keeps only the low 16 bits, so a depth past 65535 or
        // below 0 wraps around.
        const auto order = static_cast<uint16_t>(representable ? static_cast<int64_t>(depth) : 0);
        for (auto& anim : mAnims)
            anim->SetOrder(order);
    }

    // The closed square, with sides 2·kOutlineHalfSide and centred on the station, carries
    // kStationOutlineMaterial. The rockets' filter turns this material down, so rockets pass
    // through the outline.
    Physics::SLineSource outline;
    outline.IsClosed = true;
    outline.Material = kStationOutlineMaterial;
    const float s = kOutlineHalfSide;
    outline.Points = {{pos.x + s, pos.y + s}, {pos.x + s, pos.y - s}, {pos.x - s, pos.y - s}, {pos.x - s, pos.y + s}};
    mOutline = Physics::CreateLine(this, outline);
}

// The head gets its head animation back, since Destroy swapped in the wires. The blast is rewound
// and hidden, and the twitch and head-hit timers start as finished, so nothing moves until a hit.
void CStoongerStation::Reset()
{
    const SStoongerStationTweaks& t = gStoongerStationTweaks;
    Animation::SInstance& head = *mAnims[0];
    head.SetAnimation(StationNames::kHead);
    head.SetFrame(HeadFrame());
    head.SetLayer(-102);
    Animation::SInstance& blast = *mAnims[2];
    blast.SetLayer(-103);
    blast.SetAnimation(RocketNames::kBlast);
    blast.Rewind();
    // The explosion shows only once the station is destroyed.
    blast.SetVisible(false);

    mWireTicks = 0;
    mLastWireFrame = 0;
    mHeadTwitchTime = t.TwitchTime;
    mBodyTwitchTime = t.TwitchTime;
    mHeadHitTime = t.HeadHitTime;
    mFirePending = false;
    mShooted = 0;
    mTwitchVector = Vector2();
    // mShooted is cleared here, so rockets from before the reset no longer count.
    mTimeSinceShot = t.Timing; // ready to fire
    // A negative value keeps the recoil idle: Update runs the recoil only while the value is above
    // 0, and Fire starts it while it is 0 or below.
    mRecoilTime = -kObjectTick;
    for (int i = 0; i < 3; ++i) {
        mOffsets[i] = Vector2();
        mAnims[i]->ResetPosition(0.0f, 0.0f);
    }
    Scene::AddDynamic(this);
    if (mSmoke) {
        mSmoke->SetPosition(GetPos(), 0.0f);
        mSmoke->SetSystemRate(SmokeSystem(), 0.0f);
    }
    mHealth = kMaxHealth;
}

// The station passes itself to the rocket, so OnExplosionEnd can report back and lower mShooted. A
// recoil still running is not restarted.
void CStoongerStation::Fire()
{
    ++mShooted;
    CStoonger::Create(GetPos(), mDirection, this);
    mTimeSinceShot = 0.0f;
    if (mRecoilTime <= 0.0f)
        mRecoilTime = gStoongerStationTweaks.OffsetTime;
}

// After destruction the wires flicker for kWireTicks ticks, then the head rests on frame 0 and
// Update returns false. While health is 0, nothing else runs. Outside play, the parts only hold
// their offsets.
bool CStoongerStation::Update()
{
    const SStoongerStationTweaks& t = gStoongerStationTweaks;
    Animation::SInstance& head = *mAnims[0];
    if (mWireTicks > 0) {
        --mWireTicks;
        const int n = head.GetNumFrames();
        // Every kWireFlickerTicks ticks a random frame is drawn, and a repeat is moved up by one.
        // For example, with 4 frames, last frame 2 and a draw of 2, the new frame is 3.
        if (mWireTicks > 0 && mWireTicks % kWireFlickerTicks == 0 && n > 0) {
            int frame = GameRandom::Next() % n;
            if (frame == mLastWireFrame)
                frame = (frame + 1) % n;
            mLastWireFrame = frame;
            head.SetFrame(frame);
        }
        if (mWireTicks == 0) {
            head.SetFrame(0);
            return false;
        }
    }
    if (mHealth == 0)
        return true;
    if (GameState != EGS_Playing) {
        for (int i = 0; i < 3; ++i)
            mAnims[i]->ResetPosition(mOffsets[i].x, mOffsets[i].y);
        return true;
    }
    // A shot asked for by the aim in the previous Update, or by a drone hit in OnContact, happens
    // here at the start of the tick.
    if (mFirePending) {
        Fire();
        mFirePending = false;
    }
    if (mHeadHitTime < t.HeadHitTime)
        mHeadHitTime += kObjectTick;

    // The head jerks back after a shot and returns within the recoil time.
    float recoil = 0.0f;
    if (mRecoilTime > 0.0f) {
        // recoil runs from 0 up toward 1 as mRecoilTime counts down, and sin(π·recoil) rises and
        // falls. For example, with OffsetTime 0.2 and mRecoilTime 0.1, recoil is 0.5 and the head
        // sits a full Offset back.
        recoil = 1.0f - mRecoilTime / t.OffsetTime;
        mRecoilTime -= kObjectTick;
    }
    Vector2 twitch;
    if (mHeadTwitchTime < t.TwitchTime) {
        mHeadTwitchTime += kObjectTick;
        float scale = 0.0f;
        // DampedWaveScale writes the head's twitch scale into scale. mTwitchVector comes from the
        // last Hit.
        DampedWaveScale(scale, 1.0f, t.TwitchEndFrequency, t.TwitchAlphaDecrement, mHeadTwitchTime);
        twitch = mTwitchVector * scale;
        // The shell starts once the head has twitched for BodyTwitchDelay, and only if the shell
        // is not already twitching.
        if (mBodyTwitchTime >= t.TwitchTime && mHeadTwitchTime > t.BodyTwitchDelay)
            mBodyTwitchTime = 0.0f; // the shell starts twitching
    }
    mOffsets[0] = -mDirection * (t.Offset * std::sin(kPi * recoil)) + twitch;
    head.SetPosition(mOffsets[0].x, mOffsets[0].y);

    if (mBodyTwitchTime < t.TwitchTime) {
        mBodyTwitchTime += kObjectTick;
        const float time = mBodyTwitchTime;
        // Time is cubed inside the sine, so the shell shakes faster and faster. Dividing by
        // exp(TwitchAlphaDecrement·time) makes the shake die away.
        mOffsets[1] =
            mTwitchVector * (t.BodyTwitchAmplitudeK * std::sin(kTwoPi * t.TwitchEndFrequency * time * time * time) /
                             std::exp(t.TwitchAlphaDecrement * time));
    } else {
        mOffsets[1] = Vector2();
    }
    mAnims[1]->SetPosition(mOffsets[1].x, mOffsets[1].y);

    // One rocket at a time: aim only while none is in flight.
    if (mShooted == 0) {
        mTimeSinceShot += kObjectTick;
        if (mTimeSinceShot >= t.Timing && gPlayerEntity && gPlayer) {
            const Vector2 d = gPlayerEntity->GetPos() - GetPos();
            if (d.LengthSq() < t.Distance * t.Distance && !gPlayer->IsInvisible()) {
                Vector2 toDrone = d;
                const float length = d.Length();
                if (length > 0.001f)
                    toDrone = d * (1.0f / length);
                // The drone must lie within Angle degrees of the facing. For example, Angle 30
                // needs a dot of at least 0.866. A drone exactly on the station leaves toDrone at
                // zero, so the dot is 0.
                if (mDirection.Dot(toDrone) >= std::cos(t.Angle * kPi / 180.0f))
                    mFirePending = true;
            }
        }
    }
    return true;
}

void CStoongerStation::OnContact(const Physics::SContacts& contacts)
{
    const SStoongerStationTweaks& t = gStoongerStationTweaks;
    // At most 8 contacts are read, and reading stops once the station is destroyed.
    for (int i = 0; i < contacts.Count && i < 8 && mHealth > 0; ++i) {
        const Physics::SContact& contact = contacts.Contacts[i];
        Scene::CEntity* other = contact.Other;
        if (!other)
            continue;
        if (other == gPlayerEntity) {
            Physics::IBody* body = other->GetBody();
            const Vector2 n = contact.Normal;
            // Only a drone moving along the normal bounces here.
            if (!body || !gPlayer || n.Dot(body->GetVelocity()) <= 0.0f)
                continue;
            const Vector2 v = body->GetVelocity();
            // The velocity is mirrored across the normal: v − 2(n·v)n. For example, n = (1, 0) and
            // v = (3, 2) give (−3, 2).
            body->SetVelocity(v - n * (2.0f * n.Dot(v)));
            gPlayer->OnCollision(contact.Point, -n, true);
            // A drone in a power mode takes 3 health, otherwise 1.
            Hit(contact, gPlayer->GetPowerMode() != 0 ? 3 : 1);
            if (mHealth > 0) {
                Sound::Play(StationNames::kBounceSound, 0, false);
                // Only a hit on the side the head faces triggers the shot, and only once
                // HeadHitTime has passed since the last such shot.
                if (mDirection.Dot(n) > 0.0f && mHeadHitTime >= t.HeadHitTime) {
                    mHeadHitTime = 0.0f;
                    mFirePending = true; // fires at once, even with a rocket in flight
                }
            }
            continue;
        }
        if (!(other->GetTypeFlags() & ETF_Rocket))
            continue;
        auto* dealer = dynamic_cast<IDamageDealer*>(other);
        auto* rocket = dynamic_cast<IStoonger*>(other);
        if (!dealer || !rocket)
            continue;
        // A fresh rocket from this station, within kOwnRocketSafeTime of flight, passes without
        // harm.
        if (rocket->GetStation() == this && rocket->GetFlightTime() <= kOwnRocketSafeTime)
            continue;
        // Another rocket costs 1 health and explodes. If it destroyed the station, it gets the
        // kill.
        Hit(contact, 1);
        rocket->Explode();
        if (mHealth == 0)
            dealer->OnDamageDealt(this);
    }
}

// Health stops at 0. Below full health the smoke rate is the share of health lost: for example, 1
// of 4 left gives 0.75.
void CStoongerStation::Hit(const Physics::SContact& contact, int damage)
{
    mHealth = std::max(mHealth - damage, 0);
    if (mHealth == 0) {
        Destroy(contact);
        return;
    }
    // Smokes more the weaker it is.
    if (mSmoke)
        mSmoke->SetSystemRate(SmokeSystem(), 1.0f - static_cast<float>(mHealth) / static_cast<float>(kMaxHealth));
    mHeadTwitchTime = 0.0f;
    // Each hit restarts the head twitch, pushed along the contact normal.
    mTwitchVector = contact.Normal * gStoongerStationTweaks.TwitchAmplitude;
}

// The head turns into the flickering wires and the wires countdown starts, while the blast plays
// from its start. The burst frame is released once its particles are idle. The debris flies along
// the contact normal.
void CStoongerStation::Destroy(const Physics::SContact& contact)
{
    Animation::SInstance& head = *mAnims[0];
    head.SetAnimation(StationNames::kWires);
    head.SetLayer(901);
    mWireTicks = kWireTicks;
    mAnims[2]->SetVisible(true);
    mAnims[2]->Rewind();

    Particle2::SFrame* burst = Particle2::CreateFrame();
    burst->SetPosition(GetPos(), 0.0f);
    burst->SetSystemRate(Particle2::GetSystem(MineNames::kBurstSystem1), 1.0f);
    burst->SetSystemRate(Particle2::GetSystem(MineNames::kBurstSystem2), 1.0f);
    Particle2::ReleaseFrameWhenIdle(burst);
    for (int i = 0; i < kDebrisPieces; ++i)
        CDebris::Spawn(StationNames::kDebris, contact.Normal, kDebrisSpeed, GetPos());

    if (mSmoke)
        mSmoke->SetSystemRate(SmokeSystem(), 0.0f);
    Sound::Play(StationNames::kDestroySound, 1, false);
    if (gPlayer)
        gPlayer->AddScore(kDestroyScore);
    Game::Shell().AddStatusText(GetPos(), kDestroyScore, "");
}

// Each rocket calls this from OnExplosionEnd. Dropping the count to 0 lets the aim in Update run
// again.
void CStoongerStation::OnRocketGone()
{
    // A report of a rocket that was never counted leaves the count at 0, so the aim rule still works.
    if (!(mShooted > 0)) {
        LevelObjects::ReportCheck("stoonger_station", 496, "Shooted > 0");
        return;
    }
    --mShooted;
}

// Every aim, recoil, twitch, health and wire field, each offset and all three animations go into
// the hash. mSmoke and mOutline are not hashed.
void CStoongerStation::AddStateHash(SStateHash& hash) const
{
    hash.Add(mDirection);
    hash.Add(mShooted);
    hash.Add(mTimeSinceShot);
    hash.Add(mRecoilTime);
    hash.Add(mTwitchVector);
    hash.Add(mHeadTwitchTime);
    hash.Add(mBodyTwitchTime);
    hash.Add(mHeadHitTime);
    hash.Add(mFirePending);
    hash.Add(mHealth);
    hash.Add(mLastWireFrame);
    hash.Add(mWireTicks);
    for (const Vector2& offset : mOffsets)
        hash.Add(offset);
    for (const auto& anim : mAnims)
        LevelObjects::AddAnimationHash(hash, anim.get());
}
