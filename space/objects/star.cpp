// The star: collection on contact with the drone, the light-up blend, star dust and restoring.
#include "space/objects/star.h"

#include <cmath>

#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/flow/level_hooks.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/mwc_random.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"

SStarTweaks gStarTweaks;

void RegisterStarTweaks()
{
    RegisterObjectTweak("StarDustAdhesionTime", &gStarTweaks.DustAdhesionTime, "StarDust");
    RegisterObjectTweak("StarDustStandbyTime", &gStarTweaks.DustStandbyTime, "StarDust");
}

namespace {

// One picker for every star, alive for the whole run, so two stars reset one after the other never share a
// colour.
struct SColorPicker {
    bool Seeded = false;
    SMwcRandom Random;
    // Index of the last colour given; as it starts at 0, the first pick after seeding never gives
    // kColors[0].
    uint32_t Previous = 0;

    // Seeds Random with fixed values on first use, so the colours repeat from every fresh run,
    // then draws indices 0..5 until one differs from the last; e.g. after index 3, a draw of 3 is
    // drawn again.
    uint32_t Pick()
    {
        if (!Seeded) {
            Random = SMwcRandom{0x159A55E5u, 1234567u};
            Seeded = true;
        }
        uint32_t index = 0;
        do
            index = Random.Next() % 6u;
        while (index == Previous);
        Previous = index;
        return CStar::kColors[index];
    }
};
SColorPicker gColorPicker;

// The voice of the last "star_dust", shared by all stars so a new one fades the old one out.
int gStarDustVoice = -1;

bool PlayerIsBerserk()
{
    return gPlayer && gPlayer->GetPowerMode() == 2;
}

} // namespace

// Declared for tests in tests/support/game/run_state_resets.h.
namespace Stars {
void ResetRunStateForTesting()
{
    // A default picker is unseeded, so the next Pick reseeds and the colours start over as in a
    // fresh run.
    gColorPicker = SColorPicker();
    gStarDustVoice = -1;
}
} // namespace Stars

CStar* CStar::Create()
{
    return new CStar();
}

CStar::CStar() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetLayer(800);
    mBody = Physics::CreateBody(this, 64.0f);
}

CStar::~CStar() = default;

void CStar::Load(LevelLoader::SLoadContext& context)
{
    mStartPos = LevelObjects::ReadPlacement(context.Config);
    Scene::AddEntity(BBox(-64, -64, 64, 64), mStartPos, this);
}

void CStar::ResetLook()
{
    Animation::GetAniDef(StarNames::kLitLook);
    mAnim->SetAnimation(StarNames::kLook);
    mBody->SetEnabled(true);
    mAnim->SetFrame(0);
    mAnim->SetVisible(true);
    mAnim->SetColor(-1);
    mAnim->SetGlow(0);
    mAnim->SetUpdateCallback(nullptr, nullptr);
    mState = sNormal;
    mBlendTicks = 0;
    mColor = gColorPicker.Pick();
}

void CStar::Reset()
{
    mAttractable = true;
    ResetLook();
    ResetPos(mStartPos);
    mLitTime = 0.0f;
}

void CStar::SetBlend(float t)
{
    // t runs 0..1: white with no glow at 0, mColor with glow 255 at 1; the frame follows, e.g.
    // with 9 frames t = 0.5 gives frame 4.
    SColor color;
    SColor::Lerp(SColor(0xFFFFFFFFu), SColor(mColor), color, t);
    mAnim->SetColor(static_cast<int>(color.Uint));
    mAnim->SetGlow(static_cast<int>(t * 255.0f));
    mAnim->SetFrame(static_cast<int>(static_cast<float>(mAnim->GetNumFrames() - 1) * t));
}

void CStar::OnContact(const Physics::SContacts& contacts)
{
    // Ignored once collected, and while a restored star is still blending back to white
    // (mBlendTicks above zero).
    if (mState != sNormal || mBlendTicks != 0)
        return;
    // Only the first contact is checked, and only the drone lights a star; in power mode 2 it
    // passes through unlit.
    if (contacts.Count < 1 || !gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    if (PlayerIsBerserk())
        return;

    // Disabling the body stops further contacts; joining the per-tick set lets Update run the
    // blend and the lit phase.
    mBody->SetEnabled(false);
    mState = sCollected;
    Scene::AddDynamic(this);
    mLitTime = 0.0f;

    Game::RaiseScriptEvent("OnStarCollected");

    // The dust flies to the drone after the standby and adhesion times; both frames free
    // themselves once their particles are done.
    Particle2::SFrame* dust = Particle2::CreateFrame();
    dust->SetAttractor(gPlayerEntity, gStarTweaks.DustStandbyTime, gStarTweaks.DustAdhesionTime);
    dust->SetPosition(GetPos(), 0.0f);
    dust->SetSystemRate(Particle2::GetSystem(StarNames::kDustSystem), 1.0f);
    Particle2::ReleaseFrameWhenIdle(dust);

    Particle2::SFrame* burst = Particle2::CreateFrame();
    burst->SetPosition(GetPos(), 0.0f);
    burst->SetSystemRate(Particle2::GetSystem(StarNames::kBurstSystem1), 1.0f);
    burst->SetSystemRate(Particle2::GetSystem(StarNames::kBurstSystem2), 1.0f);
    Particle2::ReleaseFrameWhenIdle(burst);

    if (gPlayer)
        gPlayer->OnStarCollected();
}

bool CStar::Update()
{
    // Lighting goes one step per tick, e.g. tick 1 gives t = 0.025 and tick 40 gives full colour.
    if (mState == sCollected && mBlendTicks < kBlendTicks) {
        ++mBlendTicks;
        SetBlend(static_cast<float>(mBlendTicks) / kBlendTicks);
        return true;
    }
    // After Restore, counts back down, blending toward white.
    if (mState == sNormal && mBlendTicks > 0) {
        --mBlendTicks;
        SetBlend(static_cast<float>(mBlendTicks) / kBlendTicks);
        return true;
    }
    if (mState == sCollected) {
        // Setting the glow animation on every tick of the lit phase keeps it at its start; it runs on once
        // the star has left the per-tick set.
        mAnim->SetAnimation(StarNames::kLitLook);
        mAnim->SetGlow(255);
        mAnim->SetColor(static_cast<int>(mColor));
        // One tick counts as 0.01 s here; with the default tweaks the lit phase lasts 0.5 × 0.3 +
        // 0 = 0.15 s, about 15 ticks.
        mLitTime += 0.01f;
        if (mLitTime < gStarTweaks.DustAdhesionTime * 0.3f + gStarTweaks.DustStandbyTime)
            return true;
        // A still-playing dust sound of any star fades over 0.1 s before this one starts, so only
        // one plays at full level.
        if (gStarDustVoice != -1 && Sound::IsPlaying(gStarDustVoice))
            Sound::FadeOut(gStarDustVoice, 0.1f);
        gStarDustVoice = Sound::Play(StarNames::kDustSound, 0, false);
        // Returning false leaves the per-tick set; the star stays lit.
        return false;
    }
    return false;
}

void CStar::Restore()
{
    // A failed check is reported, but the restore goes ahead.
    if (mState != sCollected)
        LevelObjects::ReportCheck("star", 324, "State == sCollected");
    mState = sNormal;
    mBody->SetEnabled(true);
    mAnim->SetAnimation(StarNames::kLook);
    // Starts from the fully lit look; with mBlendTicks left above zero by the lighting, Update
    // then blends it back down to white.
    mAnim->SetFrame(mAnim->GetNumFrames() - 1);
    mAnim->SetColor(static_cast<int>(mColor));
    mAnim->SetGlow(255);
    Scene::AddDynamic(this);
}

bool CStar::IsAbsorbed()
{
    // In power mode 2 every star counts as absorbed.
    return mState == sCollected || PlayerIsBerserk();
}

float CStar::GetPull(float t)
{
    // Eases out: 0 at t = 0, about 0.71 at t = 0.5, 1 at t = 1.
    return std::sin(t * kHalfPi);
}

bool CStar::StartAttraction(int mode)
{
    // Only mode 1 starts an attraction, and never in power mode 2.
    if (PlayerIsBerserk() || mode != 1)
        return false;
    Sound::Play(StarNames::kMagnetBeginSound, 0, false);
    return true;
}

void CStar::OnAttractionEnd()
{
    Sound::Play(StarNames::kMagnetEndSound, 0, false);
}

void CStar::AddStateHash(SStateHash& hash) const
{
    hash.Add(static_cast<int>(mState));
    hash.Add(mColor);
    hash.Add(mBlendTicks);
    hash.Add(mAttractable);
    hash.Add(mLitTime);
    hash.Add(mStartPos);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
