// The drone's shield flash, rage, berserk and invisibility, and how each recolours the drone's looks.
#include "space/objects/player_power_modes.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_shell.h"
#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/flow/player_profile.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/world/particle.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

SPowerModeTweaks gPowerModeTweaks;

void RegisterPowerModeTweaks()
{
    // Each call binds a key to a field of gPowerModeTweaks and returns its entry, so limits can be
    // set on it afterwards, as RageDecrease's is.
    RegisterObjectTweak("ShieldColor", &gPowerModeTweaks.ShieldColor, "Player");
    RegisterObjectTweak("RageThreshold", &gPowerModeTweaks.RageThreshold, "Player");
    RegisterObjectTweak("RageDuration", &gPowerModeTweaks.RageDuration, "Player");
    RegisterObjectTweak("MaxRage", &gPowerModeTweaks.MaxRage, "Player");
    // The enraged ticks divide by it: 0 or less is refused.
    auto* decrease = RegisterObjectTweak("RageDecrease", &gPowerModeTweaks.RageDecrease, "Player");
    decrease->Min = 0.001f;
    decrease->HasMin = true;
    RegisterObjectTweak("RageStarDelta", &gPowerModeTweaks.RageStarDelta, "Player");
    RegisterObjectTweak("EnrageSpeedMult", &gPowerModeTweaks.EnrageSpeedMult, "Player");
    RegisterObjectTweak("EnrageMultDuration", &gPowerModeTweaks.EnrageMultDuration, "Player");
    RegisterObjectTweak("RageColor", &gPowerModeTweaks.RageColor, "Player");
    RegisterObjectTweak("RageSpeedupGlowColor", &gPowerModeTweaks.RageSpeedupGlowColor, "Player");
    RegisterObjectTweak("SpeedupGlowMin", &gPowerModeTweaks.SpeedupGlowMin, "Player");
    RegisterObjectTweak("SpeedupGlowMax", &gPowerModeTweaks.SpeedupGlowMax, "Player");
    RegisterObjectTweak("SpeedupGlowColor", &gPowerModeTweaks.SpeedupGlowColor, "Player");
    RegisterObjectTweak("TrailColor1", &gPowerModeTweaks.TrailColor[0], "");
    RegisterObjectTweak("TrailColor2", &gPowerModeTweaks.TrailColor[1], "");
    RegisterObjectTweak("TrailColor3", &gPowerModeTweaks.TrailColor[2], "");
    RegisterObjectTweak("TrailColor4", &gPowerModeTweaks.TrailColor[3], "");
    RegisterObjectTweak("TrailRageColor1", &gPowerModeTweaks.TrailRageColor[0], "");
    RegisterObjectTweak("TrailRageColor2", &gPowerModeTweaks.TrailRageColor[1], "");
    RegisterObjectTweak("BerserkTime", &gPowerModeTweaks.BerserkTime, "");
    RegisterObjectTweak("BerserkSpeedup", &gPowerModeTweaks.BerserkSpeedup, "");
    RegisterObjectTweak("BerserkInstantSpeedup", &gPowerModeTweaks.BerserkInstantSpeedup, "");
    RegisterObjectTweak("BerserkInstantSpeedupTime", &gPowerModeTweaks.BerserkInstantSpeedupTime, "");
    RegisterObjectTweak("BerserkAttackRadius", &gPowerModeTweaks.BerserkAttackRadius, "");
    RegisterObjectTweak("BerserkAttackFov", &gPowerModeTweaks.BerserkAttackFov, "");
    RegisterObjectTweak("BerserkFadeOutTimeX100", &gPowerModeTweaks.BerserkFadeOutTimeX100, "");
    RegisterObjectTweak("BerserkAngleVelocityMax", &gPowerModeTweaks.BerserkAngleVelocityMax, "");
    RegisterObjectTweak("BerserkAlways", &gPowerModeTweaks.BerserkAlways, "");
    RegisterObjectTweak("InvisibilityTime", &gPowerModeTweaks.InvisibilityTime, "");
    RegisterObjectTweak("InvisibilityBlink", &gPowerModeTweaks.InvisibilityBlink, "");
    RegisterObjectTweak("InvisibilityBlinkFreq", &gPowerModeTweaks.InvisibilityBlinkFreq, "");
}

namespace {

// Length of a shield flash in ticks and the span of FlashAlpha's ramp; the rage's shield look also
// fades over its last 33 enraged ticks.
constexpr int kFlashTicks = 33;
constexpr int kEnrageChannel = 10;
constexpr int kBerserkChannel = 30;
constexpr int kRageSoundGroup = 5;
constexpr int kWarningCooldownTicks = 150;
constexpr int kCollisionEffectTicks = 20;
constexpr int kBerserkAfterTicks = 200; // glide back to normal speed
constexpr int kBerserkHitFlashTicks = 100;
constexpr const char* kBerserkShield = "shield_berserk"; // the shield's look while berserk
constexpr int kDashCooldownTicks = 100;
constexpr int kDashAfterCollisionTicks = 15;
constexpr int kBerserkStartCooldownTicks = 50;
constexpr int kInvisibilityFadeTicks = 30;
constexpr uint32_t kBerserkRed = 0xFF0000u;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;
// A speed of 1/16 world unit per second; slower drones count as standing still for the rage look
// and for dashes.
constexpr float kMinMovingSpeedSq = 1.0f / 256.0f; // (world units per second)^2
// Include and exclude flags of the berserk dash's scene query: hostile entities, minus those
// flagged inactive.
constexpr unsigned kHostileFlag = 0x4u;
constexpr unsigned kModeInactiveFlag = 0x20u;
// Matched against SAcceptPickupMsg::Kind by AcceptOne.
constexpr int kPickupInvisibility = 2;
constexpr int kPickupBerserk = 3;
// The question-mark text that explains rage, shown the first time a player is enraged.
constexpr char kEnragedHelpEntry[] = "Enraged";

// The frame of a look's animation that faces the direction; 0 without frames.
int FrameFacing(const Vector2& direction, int frameCount)
{
    // The modulo wraps a rounded result equal to frameCount back to frame 0.
    if (frameCount <= 0)
        return 0;
    return static_cast<int>(DirectionToPhase(direction) * static_cast<float>(frameCount) + 0.5f) % frameCount;
}

// The alpha byte 1..255 of a countdown of up to 33 ticks, in the top byte.
uint32_t FlashAlpha(int ticks)
{
    // Linear in the ticks left, with integer division: 33 ticks gives 254+1 = 255, 1 tick gives
    // 7+1 = 8, 0 gives 1.
    return static_cast<uint32_t>(ticks * 254 / kFlashTicks + 1) << 24;
}

uint32_t ModeWithAlpha(uint32_t color, int alpha)
{
    // Keeps the RGB of color and puts the low byte of alpha on top, so alpha 300 becomes 44.
    return (color & kRgbMask) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
}

uint32_t BlendColors(uint32_t from, uint32_t to, float t)
{
    // t is the blend fraction passed to SColor::Lerp: 0 gives from, 1 gives to.
    SColor out;
    SColor::Lerp(SColor(from), SColor(to), out, t);
    return out.Uint;
}

// Trail look rule: a writer of priority p writes only over a payload of priority p or below.
void WriteTrail(STrailLook& look, uint32_t color, int priority)
{
    if (look.Priority <= priority) {
        look.Color = color;
        look.Priority = priority;
    }
}

// One-at-a-time pickups: the first offered is taken, then only the same object is accepted.
void AcceptOne(SAcceptPickupMsg& message, int kind, Scene::CEntity*& accepted)
{
    // Messages for other kinds of pickup are left untouched.
    if (message.Kind != kind)
        return;
    if (!accepted) {
        accepted = message.Pickup;
        return;
    }
    // A second, different pickup of this kind is refused; the same pickup offered again keeps
    // whatever Accept already holds.
    message.Accept = message.Accept && accepted == message.Pickup;
}

Vector2 BodyVelocity(const CCompoundEntity& owner)
{
    // A drone without a body reads as standing still.
    const Physics::IBody* body = const_cast<CCompoundEntity&>(owner).GetBody();
    return body ? body->GetVelocity() : Vector2();
}

void BroadcastEnvelope(CCompoundEntity& owner, int channel, const void* source, SEnvelope envelope)
{
    SSpeedEnvelopeMsg message{channel, source, envelope};
    owner.Broadcast(PM_AddSpeedEnvelope, &message);
}

// Gives up the rage's own emitter: deleted at once without particles, else it dies with its last one (its
// particles read it while they live).
void DropFrame(Particle::CSpaceFrame*& frame)
{
    if (frame && frame->LiveCount == 0)
        delete frame;
    else
        Particle::ReleaseSpaceFrame(frame, true);
    frame = nullptr;
}

bool LooksAreLive()
{
    // Outside these states the rage leaves the shield look as the shield made it.
    return GameState == EGS_Playing || (GameState == EGS_Finishing && GameEndValue == 2);
}

} // namespace

// ---- shield -------------------------------------------------------------------------------------------------

CShield::CShield(CCompoundEntity* owner) : CComponent(owner)
{
    // The instance starts visible; PM_Reset hides it until the first flash.
    mInstance.reset(Animation::CreateInstance(owner));
    mInstance->SetAnimation("shield");
    mInstance->SetLayer(-2);
    mInstance->SetVisible(true);
}

CShield::~CShield() = default;

void CShield::AddStateHash(SStateHash& hash) const
{
    hash.Add(mFlashTicks);
    hash.Add(mHitDir);
}

void CShield::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        mFlashTicks = 0;
        mInstance->SetVisible(false);
        break;
    case PM_CollectAnimations:
        // Hands the shield instance to the drone's animation collection.
        CCompoundEntity::AddAnimation(*static_cast<SAniCollection*>(payload), mInstance.get());
        break;
    case PM_Update:
        Flash();
        break;
    case PM_Collision:
        // The shield lights on the side facing away from the collision normal.
        mHitDir = static_cast<const SPlayerCollision*>(payload)->Normal * -1.0f;
        mFlashTicks = kFlashTicks;
        break;
    case PM_Death:
        mInstance->SetVisible(false);
        break;
    default:
        break;
    }
}

void CShield::Flash()
{
    // The default look is hidden, uncoloured and at frame 0; PM_ShieldLook lets rage, berserk and
    // invisibility rewrite it before it is applied.
    SAnimationLook look;
    look.Visible = false;
    look.Color = -1;
    look.Frame = 0;
    look.FrameCount = mInstance->GetNumFrames();
    look.Name = "shield";
    if (mFlashTicks > 0) {
        look.Visible = true;
        look.Frame = FrameFacing(mHitDir, look.FrameCount);
        // The alpha byte is added on top of the tweak's RGB, so a flash fades out over its 33
        // ticks.
        look.Color = static_cast<int>(FlashAlpha(mFlashTicks) + gPowerModeTweaks.ShieldColor);
        --mFlashTicks;
    }
    mOwner->Broadcast(PM_ShieldLook, &look);
    mInstance->SetVisible(look.Visible);
    if (look.Visible) {
        mInstance->SetAnimation(look.Name);
        mInstance->SetFrame(look.Frame);
        mInstance->SetColor(look.Color);
    }
}

// ---- rage ---------------------------------------------------------------------------------------------------

CRage::CRage(CCompoundEntity* owner) : CComponent(owner) {}

CRage::~CRage()
{
    // Also run on PM_Death and Reset; DropFrame nulls mFrame, so a repeated call does nothing.
    DropFrame(mFrame);
}

void CRage::AddStateHash(SStateHash& hash) const
{
    hash.Add(mRage);
    hash.Add(mCollisionEffectCooldown);
    hash.Add(mWarningCooldown);
}

int CRage::GetEnragedTicks() const
{
    if (mRage < gPowerModeTweaks.RageThreshold)
        return 0;
    // Example with the defaults: rage 3.0, threshold 2.3, decrease 0.5 per second gives 0.7 * 100
    // / 0.5 = 140 ticks. The 100 is ticks per second.
    return static_cast<int>((mRage - gPowerModeTweaks.RageThreshold) * 100.0f / gPowerModeTweaks.RageDecrease);
}

bool CRage::BerserkRunning() const
{
    // Rage stops decaying while the drone's berserk component counts down.
    const CBerserk* berserk = mOwner->FindComponent<CBerserk>();
    return berserk && berserk->IsBerserk();
}

void CRage::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_Update:
        Tick();
        break;
    case PM_StarCollected:
        OnStar();
        break;
    case PM_Collision:
        OnCollision(*static_cast<const SPlayerCollision*>(payload));
        break;
    case PM_Death:
        DropFrame(mFrame);
        break;
    case PM_ShieldLook: {
        auto& look = *static_cast<SAnimationLook*>(payload);
        const int ticks = GetEnragedTicks();
        // Rage rewrites the shield only while enraged and while LooksAreLive.
        if (!LooksAreLive() || ticks <= 0)
            break;
        // The alpha comes from min(ticks, 33), so the rage shield is fully opaque until its last
        // 33 enraged ticks and then fades. Its colour is set even when the drone stands still, but
        // the shield is only made visible when it moves.
        look.Color = static_cast<int>(FlashAlpha(std::min(ticks, kFlashTicks)) | gPowerModeTweaks.RageColor);
        const Vector2 v = BodyVelocity(*mOwner);
        if (v.LengthSq() > kMinMovingSpeedSq) {
            look.Frame = FrameFacing(v, look.FrameCount);
            look.Visible = true;
        }
        break;
    }
    case PM_TrailLook: {
        auto& look = *static_cast<STrailLook*>(payload);
        // A trail look already claimed at priority above 0 is left alone; rage writes at the
        // lowest priority 0.
        if (look.Priority > 0)
            break;
        look.Priority = 0;
        look.RageTrail = IsEnraged();
        uint32_t color = 0;
        if (!look.RageTrail) {
            // Below the threshold the trail walks TrailColor[0..3] in three equal spans. Example:
            // threshold 2.3, rage 1.15 gives t = 1.5, i = 1, a halfway blend of TrailColor[1] and
            // TrailColor[2]; rage at or above the threshold gives i = 3, TrailColor[3] alone.
            const float t = 3.0f * std::min(mRage / gPowerModeTweaks.RageThreshold, 1.0f);
            const int i = static_cast<int>(t);
            color = i >= 3 ? gPowerModeTweaks.TrailColor[3]
                           : BlendColors(gPowerModeTweaks.TrailColor[i], gPowerModeTweaks.TrailColor[i + 1],
                                         t - static_cast<float>(i));
        } else {
            // A cap at or below the threshold leaves no span to blend over: the rage counts as full.
            const float span = gPowerModeTweaks.MaxRage - gPowerModeTweaks.RageThreshold;
            // Example: threshold 2.3, cap 3.0, rage 2.65 gives f = 0.5, halfway between the two
            // rage trail colours.
            const float f =
                span > 0.0f ? std::clamp((mRage - gPowerModeTweaks.RageThreshold) / span, 0.0f, 1.0f) : 1.0f;
            color = BlendColors(gPowerModeTweaks.TrailRageColor[0], gPowerModeTweaks.TrailRageColor[1], f);
        }
        look.Color = ModeWithAlpha(color, 255);
        break;
    }
    case PM_DroneLook:
        if (IsEnraged())
            static_cast<SAnimationLook*>(payload)->Name = "dron_rage";
        break;
    case PM_LinkLook:
        if (IsEnraged()) {
            auto& look = *static_cast<SLinkLookMsg*>(payload);
            // Keeps the link colour's alpha and replaces its RGB with RageColor.
            look.PlayerColor = (look.PlayerColor & ~kRgbMask) | (gPowerModeTweaks.RageColor & kRgbMask);
        }
        break;
    case PM_DotLook:
        if (IsEnraged()) {
            auto& look = *static_cast<SDotLookMsg*>(payload);
            look.Color = gPowerModeTweaks.RageColor;
            look.Set = true;
        }
        break;
    default:
        break;
    }
}

void CRage::Reset()
{
    mRage = 0.0f;
    DropFrame(mFrame);
    // Each reset starts with a fresh emitter at the drone, after giving up the old one.
    mFrame = Particle::CreateSpaceFrame();
    mFrame->SetPosition(mOwner->GetPos(), 0.0f);
    mCollisionEffectCooldown = mWarningCooldown = 0;
}

void CRage::OnStar()
{
    const float old = mRage;
    // Each star adds less as rage grows: with delta 0.3, rage 0 gains 0.3 and rage 1 gains 0.15.
    mRage += gPowerModeTweaks.RageStarDelta / (mRage + 1.0f);
    // Only the star that carries rage across the threshold enrages the drone.
    if (old < gPowerModeTweaks.RageThreshold && gPowerModeTweaks.RageThreshold <= mRage) {
        // A bonus of RageDuration seconds of decay is added on top. With the defaults, 2.29 rises
        // past 2.3, gains 2.5 and is then capped at MaxRage 3.0, so the cap sets the length: 140
        // ticks.
        mRage += gPowerModeTweaks.RageDuration * gPowerModeTweaks.RageDecrease;
        Sound::Play("rage", kRageSoundGroup, false);
        // Holds off rage_warning for 150 ticks after enraging.
        mWarningCooldown = kWarningCooldownTicks;
        if (mFrame)
            if (Particle::CSystem* system = Particle::GetSystem("enrage"))
                mFrame->SetSystem(system, 5.0f);
        BroadcastEnvelope(*mOwner, kEnrageChannel, this,
                          {gPowerModeTweaks.EnrageSpeedMult, 0.1f, gPowerModeTweaks.EnrageMultDuration, 0.3f});
        bool enraged = true;
        mOwner->Broadcast(PM_RageChanged, &enraged);
        ShowFirstRageHelp();
    }
    // Applied to every star, enraging or not.
    mRage = std::min(mRage, gPowerModeTweaks.MaxRage);
}

void CRage::ShowFirstRageHelp()
{
    // Returns without showing help when no profile index is active.
    if (PlayerProfile::LastActive < 0 || PlayerProfile::LastActive >= PlayerProfile::GetUserCount())
        return; // no profile to remember the help in
    const PlayerProfile::SUserRef user = PlayerProfile::GetActiveUser();
    // The help shows at most once per profile, never in the main menu, and only with a valid
    // active user.
    if (!user.IsValid || !user.User || Game::gContext.LevelName == "main_menu" || user.User->Enraged)
        return;
    user.User->Enraged = true;
    Game::Shell().ShowQuestionMark(kEnragedHelpEntry, mOwner->GetPos());
}

void CRage::Tick()
{
    if (mCollisionEffectCooldown > 0)
        --mCollisionEffectCooldown;
    if (mWarningCooldown > 0)
        --mWarningCooldown;
    if (!BerserkRunning() && GameState != EGS_Finishing) {
        const float old = mRage;
        const int ticksBefore = GetEnragedTicks();
        // Rage decays by RageDecrease per second, scaled by the tick length kObjectTick, and never
        // drops below 0. It does not decay while berserk or while the game is finishing.
        mRage = std::max(mRage - gPowerModeTweaks.RageDecrease * kObjectTick, 0.0f);
        // Two and a half ticks before the rage ends.
        const float fadePoint = gPowerModeTweaks.RageThreshold + gPowerModeTweaks.RageDecrease * 0.025f;
        if (old >= fadePoint && mRage < fadePoint)
            Sound::Play("rage_fade", kRageSoundGroup, false);
        // PM_RageChanged false is broadcast on the tick that rage falls below the threshold,
        // matching the true sent by OnStar.
        if (old >= gPowerModeTweaks.RageThreshold && gPowerModeTweaks.RageThreshold > mRage) {
            bool enraged = false;
            mOwner->Broadcast(PM_RageChanged, &enraged);
        }
        const int ticks = GetEnragedTicks();
        // rage_warning plays each time the whole seconds of enraged time left change, once fewer
        // than RageDuration seconds remain and the warning cooldown has run out.
        if (mWarningCooldown == 0 && ticks < static_cast<int>(gPowerModeTweaks.RageDuration * 100.0f) &&
            ticks / 100 != ticksBefore / 100)
            Sound::Play("rage_warning", kRageSoundGroup, false);
    }
    // The rage emitter follows the drone on every tick, even when the decay is skipped.
    if (mFrame)
        mFrame->SetPosition(mOwner->GetPos(), 0.0f);
}

void CRage::OnCollision(const SPlayerCollision& collision)
{
    // Only hard collisions make particles, and at most one burst every 20 ticks.
    if (!collision.Hard || mCollisionEffectCooldown != 0)
        return;
    Particle::CSpaceFrame* frame = Particle::CreateSpaceFrame();
    frame->SetPosition(collision.Point, 0.0f);
    if (Particle::CSystem* system = Particle::GetSystem(IsEnraged() ? "collision_enraged" : "collision_normal"))
        frame->SetSystem(system, 1.0f);
    // The one-shot frame is handed back to the particle system at once; mFrame is not involved.
    Particle::ReleaseSpaceFrame(frame, false);
    mCollisionEffectCooldown = kCollisionEffectTicks;
}

// ---- berserk ------------------------------------------------------------------------------------------------

void CBerserk::AddStateHash(SStateHash& hash) const
{
    hash.Add(mBerserkTicks);
    hash.Add(mAttackCooldown);
    // Only whether a target is held goes into the hash, not the pointer's value.
    hash.Add(mAttackTarget != nullptr);
    hash.Add(mLinked);
    hash.Add(mAfterTicks);
    hash.Add(mHitFlash);
}

CBerserk::CBerserk(CCompoundEntity* owner) : CComponent(owner)
{
    // Looking up the definition is enough to load it; the result is not kept.
    Animation::GetAniDef(kBerserkShield);
}

void CBerserk::RemoveEnvelope()
{
    SRemoveSpeedEnvelopeMsg message{kBerserkChannel, this};
    mOwner->Broadcast(PM_RemoveSpeedEnvelope, &message);
}

void CBerserk::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        // The reset also clears the glide and the pickup that was taken.
        mBerserkTicks = mAttackCooldown = mAfterTicks = mHitFlash = 0;
        mAttackTarget = mAcceptedBonus = nullptr;
        mLinked = false;
        break;
    case PM_Update:
        Tick();
        break;
    case PM_BerserkBonus:
        OnBonus();
        break;
    case PM_LinkChanged:
        // A non-null payload means the drone is now linked; linking drops the berserk speed
        // envelope, and Tick looks for no dashes while linked.
        mLinked = payload != nullptr;
        if (mLinked)
            RemoveEnvelope();
        break;
    case PM_Collision:
        // Every collision restarts the shield's hit brightening. A collision during a dash also
        // ends the dash and blocks the next one for 15 ticks.
        mHitFlash = kBerserkHitFlashTicks;
        if (mAttackTarget) {
            mAttackTarget = nullptr;
            mAttackCooldown = kDashAfterCollisionTicks;
            RemoveEnvelope();
        }
        break;
    case PM_SpeedFactor: {
        if (GameState != EGS_Playing)
            break;
        float& factor = *static_cast<float*>(payload);
        // While berserk the factor is replaced outright. During the glide it moves from
        // BerserkSpeedup back to the incoming factor: with speedup 4, factor 1 and 100 of 200
        // glide ticks left, (1 - 4) * 0.5 + 4 = 2.5.
        if (IsBerserk())
            factor = gPowerModeTweaks.BerserkSpeedup;
        else if (mAfterTicks > 0 && factor < gPowerModeTweaks.BerserkSpeedup)
            factor = (factor - gPowerModeTweaks.BerserkSpeedup) *
                         (1.0f - static_cast<float>(mAfterTicks) / kBerserkAfterTicks) +
                     gPowerModeTweaks.BerserkSpeedup;
        break;
    }
    case PM_ReduceDamage: {
        int& damage = *static_cast<int*>(payload);
        // Damage of 1000 or more still goes through while berserk.
        if (IsBerserk() && damage < 1000)
            damage = 0;
        break;
    }
    case PM_ShieldLook:
        if (IsBerserk())
            OnShieldLook(*static_cast<SAnimationLook*>(payload));
        break;
    case PM_TrailLook:
        // Berserk writes at priority 0 like rage, so it wins over rage when it answers later.
        if (IsBerserk())
            WriteTrail(*static_cast<STrailLook*>(payload), 0xFF000000u | kBerserkRed, 0);
        break;
    case PM_DroneLook:
        if (IsBerserk())
            static_cast<SAnimationLook*>(payload)->Name = "dron";
        break;
    case PM_LinkLook:
        if (IsBerserk()) {
            auto& look = *static_cast<SLinkLookMsg*>(payload);
            look.PlayerColor = (look.PlayerColor & ~kRgbMask) | kBerserkRed;
        }
        break;
    case PM_DotLook:
        if (IsBerserk()) {
            auto& look = *static_cast<SDotLookMsg*>(payload);
            look.Color = kBerserkRed;
            look.Set = true;
        }
        break;
    case PM_AcceptPickup:
        AcceptOne(*static_cast<SAcceptPickupMsg*>(payload), kPickupBerserk, mAcceptedBonus);
        break;
    default:
        break;
    }
}

void CBerserk::OnBonus()
{
    // Each pickup restarts the countdown: BerserkTime 20 s gives 2000 ticks, whatever was left.
    mBerserkTicks = static_cast<int>(gPowerModeTweaks.BerserkTime * 100.0f);
    BroadcastEnvelope(*mOwner, kBerserkChannel, this,
                      {gPowerModeTweaks.BerserkInstantSpeedup, 0.0f, gPowerModeTweaks.BerserkInstantSpeedupTime, 0.2f});
    // The first dash can come no sooner than 50 ticks after the pickup.
    mAttackCooldown = kBerserkStartCooldownTicks;
    Sound::Play("berserk_begin", kRageSoundGroup, false);
    StartBerserkMusic();
}

void CBerserk::Tick()
{
    // The tweak keeps the countdown topped up, so berserk never ends.
    if (gPowerModeTweaks.BerserkAlways)
        mBerserkTicks = 999999;
    // While finishing, the envelope is removed on every tick and neither the countdown nor the
    // glide moves.
    if (GameState == EGS_Finishing) {
        RemoveEnvelope();
        return;
    }
    if (mBerserkTicks == 0) {
        if (mAfterTicks > 0)
            --mAfterTicks;
        return;
    }
    // On the tick the countdown reaches 0, the 200-tick glide starts, the hit flash ends and a new
    // berserk pickup can be accepted.
    if (--mBerserkTicks == 0) {
        Sound::Play("berserk_end", kRageSoundGroup, false);
        mAfterTicks = kBerserkAfterTicks;
        mHitFlash = 0;
        mAcceptedBonus = nullptr;
        StopBerserkMusic();
        return;
    }
    if (mHitFlash > 0)
        --mHitFlash;
    // Dash searches wait for the cooldown set by the pickup, the last dash or a collision.
    if (mAttackCooldown > 0) {
        --mAttackCooldown;
        return;
    }
    // The speed check keeps LookForDash from dividing by a zero speed.
    if (!mLinked && BodyVelocity(*mOwner).LengthSq() >= kMinMovingSpeedSq)
        LookForDash();
}

void CBerserk::LookForDash()
{
    Physics::IBody* body = mOwner->GetBody();
    const Vector2 pos = mOwner->GetPos();
    const Vector2 velocity = body->GetVelocity();
    const float speed = velocity.Length();
    const Vector2 heading = velocity * (1.0f / speed);
    const float r = gPowerModeTweaks.BerserkAttackRadius;
    Scene::CEntity* target = nullptr;
    Vector2 direction;
    {
        Scene::SQueryResult found =
            Scene::FindEntities(BBox(pos.x - r, pos.y - r, pos.x + r, pos.y + r), kHostileFlag, kModeInactiveFlag);
        // Only hostiles inside half the field of view from the heading qualify: 90 degrees gives
        // cos 45° ≈ 0.707. The most aligned of them wins.
        float best = std::cos(gPowerModeTweaks.BerserkAttackFov * 0.5f * kPi / 180.0f);
        for (unsigned i = 0; i < found.GetSize(); ++i) {
            Scene::CEntity* candidate = found.Get(i);
            const Vector2 d = candidate->GetPos() - pos;
            const float distanceSq = d.LengthSq();
            // Skips hostiles almost on top of the drone, which would give a near-zero direction,
            // and those in the box's corners outside the circle of radius r.
            if (distanceSq <= 1.0f / 56.0f || distanceSq >= r * r)
                continue;
            const Vector2 unit = d * (1.0f / std::sqrt(distanceSq));
            const float dot = unit.Dot(heading);
            if (dot > best) {
                best = dot;
                target = candidate;
                direction = unit;
            }
        }
    } // the query result is released here, before anything else asks the scene
    if (!target)
        return;
    // The dash keeps the current speed and only turns it toward the target.
    body->SetVelocity(direction * speed);
    BroadcastEnvelope(*mOwner, kBerserkChannel, this, {20000.0f, 0.05f, 20.0f, 0.0f});
    mAttackTarget = target;
    mAttackCooldown = kDashCooldownTicks;
    Sound::Play("berserk_attack", kRageSoundGroup, false);
}

void CBerserk::OnShieldLook(SAnimationLook& look) const
{
    // The berserk shield replaces the look's name and colour even when it stays hidden.
    look.Color = -1;
    look.Name = kBerserkShield;
    const Vector2 v = BodyVelocity(*mOwner);
    // A drone nearly at rest keeps the look's earlier visibility and frame.
    if (std::fabs(v.x) + std::fabs(v.y) <= 1.0f / 256.0f)
        return;
    look.Visible = true;
    look.Frame = FrameFacing(v, look.FrameCount);
    // The hit flash brightens alpha from 200 up to 255: 50 of 100 flash ticks left gives 200 + 27
    // = 227.
    int alpha = 200 + mHitFlash * 55 / kBerserkHitFlashTicks;
    // Over the last BerserkFadeOutTimeX100 ticks, alpha scales down toward 0: 50 of 100 ticks left
    // turns 200 into 100.
    if (gPowerModeTweaks.BerserkFadeOutTimeX100 > 0 && mBerserkTicks < gPowerModeTweaks.BerserkFadeOutTimeX100)
        alpha = static_cast<int>(static_cast<float>(mBerserkTicks) * static_cast<float>(alpha) /
                                 static_cast<float>(gPowerModeTweaks.BerserkFadeOutTimeX100));
    look.Color = static_cast<int>(ModeWithAlpha(0xFFFFFFu, alpha));
}

// ---- invisibility -------------------------------------------------------------------------------------------

CInvisibility::~CInvisibility() = default;

void CInvisibility::AddStateHash(SStateHash& hash) const
{
    // The sound loop key is not part of the hash.
    hash.Add(mTimeLeft);
    hash.Add(mFadeTicks);
}

void CInvisibility::StopLoop(float fadeSeconds)
{
    // Safe to call repeatedly: the key is -1 after the first call.
    if (mLoopKey >= 0)
        Sound::FadeOut(mLoopKey, fadeSeconds);
    mLoopKey = -1;
}

float CInvisibility::GetAlphaFactor() const
{
    // While mFadeTicks counts down from 30, the factor falls from 1.0 to about 0.32.
    if (mFadeTicks > 0)
        return 0.3f + 0.7f * static_cast<float>(mFadeTicks) / kInvisibilityFadeTicks;
    if (mTimeLeft > gPowerModeTweaks.InvisibilityBlink)
        return 0.3f;
    if (mTimeLeft <= 0.0f)
        return 1.0f;
    // Clamped at 1 wherever the sine is at or above -0.8, it dips toward 0 only near its troughs.
    // A sine of -0.9 gives 0.5, and -1 gives 0.
    return std::min(5.0f * (std::sin(2.0f * kPi * mTimeLeft * gPowerModeTweaks.InvisibilityBlinkFreq) + 1.0f), 1.0f);
}

void CInvisibility::OnMessage(int id, void* payload)
{
    if (id == PM_Reset) {
        Reset();
        return;
    }
    if (id == PM_Update) {
        Tick();
        return;
    }
    if (id == PM_InvisibilityBonus) {
        // A new pickup restarts the full time; the loop is only started if it is not already
        // playing, so loops never stack.
        mTimeLeft = gPowerModeTweaks.InvisibilityTime;
        Sound::Play("invis_start", 0, false);
        if (mLoopKey < 0 || !Sound::IsPlaying(mLoopKey))
            mLoopKey = Sound::Play("invis_loop", 0, true);
        return;
    }
    if (id == PM_AcceptPickup) {
        AcceptOne(*static_cast<SAcceptPickupMsg*>(payload), kPickupInvisibility, mAcceptedBonus);
        return;
    }
    // The look changes below happen only while time is left.
    if (mTimeLeft <= 0.0f)
        return;
    // Example: factor 0.3 gives 76.5, which rounds to alpha 77.
    const int alpha = static_cast<int>(std::lround(GetAlphaFactor() * 255.0f));
    switch (id) {
    case PM_DroneLook: {
        auto& look = *static_cast<SAnimationLook*>(payload);
        look.Color = static_cast<int>(ModeWithAlpha(static_cast<uint32_t>(look.Color), alpha));
        break;
    }
    case PM_LinkLook: {
        auto& look = *static_cast<SLinkLookMsg*>(payload);
        look.PlayerColor = ModeWithAlpha(look.PlayerColor, alpha);
        look.StickPointColor = ModeWithAlpha(look.StickPointColor, alpha);
        break;
    }
    case PM_ShieldLook: {
        auto& look = *static_cast<SAnimationLook*>(payload);
        const uint32_t color = static_cast<uint32_t>(look.Color);
        // The shield keeps two thirds of the alpha earlier writers gave it: 255 becomes 170.
        look.Color = static_cast<int>(ModeWithAlpha(color, static_cast<int>(color >> 24) * 2 / 3));
        break;
    }
    case PM_TrailLook: {
        auto& look = *static_cast<STrailLook*>(payload);
        // Trail looks claimed at priority 3 or above keep their alpha; lower ones are faded to two
        // thirds and raised to priority 2.
        if (look.Priority < 3) {
            look.Color = ModeWithAlpha(look.Color, static_cast<int>(look.Color >> 24) * 2 / 3);
            look.Priority = 2;
        }
        break;
    }
    default:
        break;
    }
}

void CInvisibility::Reset()
{
    StopLoop(0.1f);
    // Sets the fade countdown, so a pickup within 30 ticks starts at full opacity.
    mFadeTicks = kInvisibilityFadeTicks;
    mTimeLeft = 0.0f;
    mAcceptedBonus = nullptr;
}

void CInvisibility::Tick()
{
    if (GameState != EGS_Finishing) {
        const float old = mTimeLeft;
        mTimeLeft -= kObjectTick;
        // The end sound plays when the time left crosses the blink point, and from then on a new
        // invisibility pickup can be accepted.
        if (old >= gPowerModeTweaks.InvisibilityBlink && gPowerModeTweaks.InvisibilityBlink > mTimeLeft) {
            Sound::Play("invis_end", 0, false);
            mAcceptedBonus = nullptr;
        }
        // On running out, the time is clamped to 0, the 30-tick fade starts and the loop fades
        // over half a second.
        if (mTimeLeft < 0.0f) {
            mTimeLeft = 0.0f;
            mFadeTicks = kInvisibilityFadeTicks;
            StopLoop(0.5f);
        }
    }
    // The fade countdown also runs while the game is finishing.
    if (mFadeTicks > 0)
        --mFadeTicks;
}
