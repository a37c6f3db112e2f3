// The four power-up kinds and the pickup that carries them: caught by the magnet, taken on the drone's touch,
// faded out over 90 ticks with the effect 40 ticks after the pickup.
#include "space/objects/bonus.h"

#include "space/flow/game_shell.h"
#include "space/foundation/game_random.h"
#include "space/foundation/localize.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

namespace {

constexpr int16_t kLayer = 800;

// Ease-in over the first half of the pull, then in place.
float EaseInPull(float t)
{
    // Squares twice the time over the first half, so t = 0.25 gives 0.25 and t = 0.5 reaches 1;
    // from there on the pull stays at 1.
    return t < 0.5f ? (2.0f * t) * (2.0f * t) : 1.0f;
}

void ShowGain(const char* text)
{
    // Every gain text goes through the shell's bonus display, whichever kind shows it.
    Game::Shell().ShowBonusGain(text);
}

void TimeTaken(CBonus&, int phase)
{
    // The time bonus acts at phase 0, the moment of the pickup, while the other three kinds wait
    // for phase 1.
    if (phase != 0)
        return;
    ShowGain("time time time...");
    Sound::Play(BonusNames::kTime, 2, false);
}

void InvisibilityTaken(CBonus&, int phase)
{
    if (phase != 1)
        return;
    ShowGain(Localize("$$BONUS_INVISIBILITY$$INVISIBILITY"));
    // The drone's callback runs only when a player exists; the gain text shows either way.
    if (gPlayer)
        gPlayer->OnInvisibilityBonus();
}

void BerserkTaken(CBonus&, int phase)
{
    if (phase != 1)
        return;
    ShowGain(Localize("$$BONUS_BERSERK$$BERSERK"));
    if (gPlayer)
        gPlayer->OnBerserkBonus();
}

void MagnetTaken(CBonus&, int phase)
{
    if (phase != 1)
        return;
    ShowGain(Localize("$$BONUS_MAGNET$$MAGNET"));
    if (gPlayer)
        gPlayer->OnMagnetBonus();
}

// Asks for the animation definitions the effect shows; SBonusKind::Preload runs this at every
// Reset.
void PreloadBerserk()
{
    Animation::GetAniDef(BonusNames::kBerserkShield);
}

void PreloadMagnet()
{
    Animation::GetAniDef(BonusNames::kMagnetActive);
    Animation::GetAniDef(BonusNames::kMagnetStandby);
}

// All four kinds have an empty TakenAnimation and 90 fade ticks, so every pickup takes the fade
// branch in OnContact, with phase 1 at tick 50, 40 ticks after the pickup.
const SBonusKind kTimeBonus{1, BonusNames::kTime, "", 64.0f, 90, EaseInPull, TimeTaken, nullptr};
const SBonusKind kInvisibilityBonus{2, BonusNames::kInvisibility, "", 64.0f, 90, EaseInPull, InvisibilityTaken,
                                    nullptr};
const SBonusKind kBerserkBonus{3, BonusNames::kBerserk, "", 64.0f, 90, EaseInPull, BerserkTaken, PreloadBerserk};
// The magnet lies with its standby animation; PreloadMagnet also asks for the active one.
const SBonusKind kMagnetBonus{4, BonusNames::kMagnetStandby, "", 64.0f, 90, EaseInPull, MagnetTaken, PreloadMagnet};

} // namespace

CBonus* CBonus::CreateTimeBonus()
{
    return new CBonus(kTimeBonus);
}

CBonus* CBonus::CreateInvisibilityBonus()
{
    return new CBonus(kInvisibilityBonus);
}

CBonus* CBonus::CreateBerserkBonus()
{
    return new CBonus(kBerserkBonus);
}

CBonus* CBonus::CreateMagnetBonus()
{
    return new CBonus(kMagnetBonus);
}

// Keeps a pointer to the kind record, which must outlive the bonus; the static records above do.
// The body's radius comes from the kind.
CBonus::CBonus(const SBonusKind& kind) : Scene::CBodyAnimEntity(false), mKind(&kind)
{
    mAnim->SetLayer(kLayer);
    mBody = Physics::CreateBody(this, kind.Radius);
}

CBonus::~CBonus() = default;

void CBonus::Load(LevelLoader::SLoadContext& context)
{
    mStart = LevelObjects::ReadPlacement(context.Config);
    const float r = mKind->Radius;
    // Registers with the scene a square of twice the kind's radius, centred on the placement read
    // from the level.
    Scene::AddEntity(BBox(-r, -r, r, r), mStart, this);
}

void CBonus::Reset()
{
    mAttractable = true;
    mAnim->SetAnimation(mKind->Animation);
    mBody->SetEnabled(true);
    // A random start time sets each bonus's animation phase apart.
    mAnim->SetTime(GameRandom::Next());
    mAnim->SetVisible(true);
    // -1 sets every bit: full alpha in the top byte and white, undoing the fade colour that Update
    // writes.
    mAnim->SetColor(-1);
    mAnim->SetGlow(0);
    mState = eLying;
    mFadeCounter = 0;
    if (mKind->Preload)
        mKind->Preload();
    ResetPos(mStart);
    mAttracted = false;
}

bool CBonus::DroneAccepts()
{
    // Power mode 2 refuses every pickup; otherwise the drone decides by kind and object.
    return gPlayer && gPlayer->GetPowerMode() != 2 && gPlayer->AcceptPickup(mKind->Kind, this);
}

bool CBonus::StartAttraction(int)
{
    // The mode is ignored; a refused pull leaves mAttracted false, so a later touch is not taken.
    if (!DroneAccepts())
        return false;
    mAttracted = true;
    return true;
}

void CBonus::OnContact(const Physics::SContacts& contacts)
{
    // Only a bonus already pulled in counts, and only when the first contact is the player's
    // entity; other contacts in the list are not looked at.
    if (!mAttracted || contacts.Count < 1 || !gPlayerEntity || contacts.Contacts[0].Other != gPlayerEntity)
        return;
    // Acceptance is checked again at the touch; a second contact after the pickup finds eTaken and
    // stops here.
    if (mState != eLying || !DroneAccepts())
        return;
    // The body is turned off first so no further contacts arrive during the fade.
    mBody->SetEnabled(false);
    mState = eTaken;
    if (mKind->TakenAnimation[0] != '\0') {
        mAnim->SetAnimation(mKind->TakenAnimation);
    } else if (mKind->FadeTicks > 0) {
        // With FadeTicks 90 the counter starts at 90, and joining the scene's dynamic entities
        // makes Update run each tick.
        mFadeCounter = mKind->FadeTicks;
        Scene::AddDynamic(this);
    } else {
        mAnim->SetVisible(false);
    }
    // Phase 0 runs after the state is eTaken, so IsTaken already reports the pickup.
    mKind->OnTaken(*this, 0);
}

bool CBonus::Update()
{
    // The counter drops before the test, so 90 fade ticks give 89 drawn steps; at 0 the bonus
    // hides and returns false.
    if (--mFadeCounter <= 0) {
        mAnim->SetVisible(false);
        return false;
    }
    // Alpha falls with the counter: 45 of 90 gives 45 * 254 / 90 = 127, put in the top byte over
    // white.
    const int alpha = mFadeCounter * 254 / mKind->FadeTicks;
    mAnim->SetColor(static_cast<int>((static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu));
    return true;
}

bool CBonus::IsAbsorbed()
{
    if (mState != eTaken)
        return false;
    // The magnet asks every tick of the pull, so the effect comes once, when the fade passes this point.
    if (mFadeCounter == kEffectTick)
        mKind->OnTaken(*this, 1);
    // Absorbed once the fade counter is down to 0.
    return mFadeCounter <= 0;
}

void CBonus::AddStateHash(SStateHash& hash) const
{
    // Changing which fields go in, or their order, changes the hash.
    hash.Add(mStart);
    hash.Add(mSuspended);
    hash.Add(mAttractable);
    hash.Add(mAttracted);
    hash.Add(mState);
    hash.Add(mFadeCounter);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
