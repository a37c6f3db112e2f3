// The drone's core: health, damage and death, score and combos, the target arrow, the world-bounds check and
// the drone's animation instances.
#include "space/objects/player_core.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/flow/music_selection.h"
#include "space/flow/game_shell.h"
#include "space/foundation/base/error_report.h"
#include "space/objects/compound_player.h"
#include "space/objects/debris.h"
#include "space/objects/object_tweaks.h"
#include "space/world/camera.h"
#include "space/world/particle.h"
#include "space/world/sound.h"

SPlayerCoreTweaks gPlayerCoreTweaks;

void RegisterPlayerCoreTweaks()
{
    // ComboTime sits in group "Bonus" while the other keys are in "Player"; DamageBlurColor is
    // bound with an empty group.
    RegisterObjectTweak("ComboTime", &gPlayerCoreTweaks.ComboTime, "Bonus");
    RegisterObjectTweak("EnemyComboTime", &gPlayerCoreTweaks.EnemyComboTime, "Player");
    RegisterObjectTweak("PlayerCollisionR", &gPlayerCoreTweaks.CollisionR, "Player");
    RegisterObjectTweak("DamageBlur", &gPlayerCoreTweaks.DamageBlur, "Player");
    RegisterObjectTweak("DamageBlurColor", &gPlayerCoreTweaks.DamageBlurColor, "");
}

namespace {

// Camera shake countdown set by every damage that is not reduced to zero.
constexpr int kShakeTicks = 40;
// Ticks passed to Game::EndLevel after the drone dies, and after it leaves the world.
constexpr int kDeathEndDelay = 30;     // ticks
constexpr int kOutsideEndDelay = 200;  // ticks
constexpr float kWorldMargin = 50.0f;  // world units the drone may stray beyond the world rectangle
// Health falling from 15 or more to below 15 in one hit starts kHealthWarnings warning sounds.
constexpr int kCoreLowHealth = 15;
constexpr int kHealthWarnings = 5;
// UpdateHealthWarning plays at most one warning on each sound frame that is a multiple of this
// period.
constexpr int kWarningPeriod = 50;     // sound frames between warnings
constexpr int kCoreDebrisPieces = 6;
constexpr float kCoreDebrisSpeed = 300.0f; // world units per second
// End value given to Game::FinishGame when the drone strays outside the world.
constexpr int kEndValueOutside = 2;

} // namespace

// ---- core ------------------------------------------------------------------------------------------------

CUberPlayerComponent::CUberPlayerComponent(CCompoundPlayer* owner) : CComponent<CCompoundEntity>(owner)
{
    // The returned definitions are not kept; only the lookups are made here.
    Animation::GetAniDef("player_debris");
    Animation::GetAniDef("drone_sl");
    Animation::GetAniDef("drone_slr");

    // Layers indexed by EAni: drone 0, arrow -10, trail -1, dots behind -1, dots front 1.
    static constexpr int16_t kLayers[kNumAnis] = {0, -10, -1, -1, 1};
    for (int i = 0; i < kNumAnis; ++i) {
        mAnis[i].reset(Animation::CreateInstance(owner));
        mAnis[i]->SetLayer(kLayers[i]);
    }
    // The arrow stays hidden until UpdateArrow finds a target.
    mAnis[kArrow]->SetVisible(false);
    // Each callback gets this component as `self`; the two dot callbacks only broadcast
    // PM_DrawDots with side -1 or 1, so other components draw the dots.
    mAnis[kDotsBehind]->SetUpdateCallback(this, DrawDotsBehind);
    mAnis[kDotsFront]->SetUpdateCallback(this, DrawDotsFront);
    mAnis[kTrail]->SetUpdateCallback(this, DrawTrail);
    mAnis[kArrow]->SetUpdateCallback(this, DrawArrow);

    // The radius is read from the tweak at construction; the body gets collision mask 1, line and
    // body collisions, and is then owned by the drone.
    std::unique_ptr<Physics::SBody> body = Physics::CreateBody(owner, gPlayerCoreTweaks.CollisionR);
    body->SetCollisionMask(1);
    body->SetLineCollision(true);
    body->SetBodyCollision(true);
    owner->Body = std::move(body);

    mTail.SetOwner(owner);
}

CUberPlayerComponent::~CUberPlayerComponent() = default;

CCompoundPlayer* CUberPlayerComponent::Player() const
{
    // The constructor only accepts a CCompoundPlayer owner, which this cast relies on.
    return static_cast<CCompoundPlayer*>(mOwner);
}

void CUberPlayerComponent::DrawDotsBehind(void* self, const Animation::SDrawContext& context)
{
    SDrawDotsMsg message{-1, &context};
    static_cast<CUberPlayerComponent*>(self)->mOwner->Broadcast(PM_DrawDots, &message);
}

void CUberPlayerComponent::DrawDotsFront(void* self, const Animation::SDrawContext& context)
{
    SDrawDotsMsg message{1, &context};
    static_cast<CUberPlayerComponent*>(self)->mOwner->Broadcast(PM_DrawDots, &message);
}

void CUberPlayerComponent::DrawTrail(void* self, const Animation::SDrawContext& context)
{
    const auto* core = static_cast<CUberPlayerComponent*>(self);
    core->mTrail.Draw(context, core->mAnis[kDrone]->Frame);
}

void CUberPlayerComponent::DrawArrow(void* self, const Animation::SDrawContext& context)
{
    const SWorldView view{context.Camera.x, context.Camera.y, context.HalfWidth, context.HalfHeight, context.Graphics};
    static_cast<CUberPlayerComponent*>(self)->mArrow.Draw(view);
}

void CUberPlayerComponent::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_Init:
        mOwner->TypeFlags |= 0x11u;
        break;
    case PM_CollectAnimations:
        for (auto& ani : mAnis)
            CCompoundEntity::AddAnimation(*static_cast<SAniCollection*>(payload), ani.get());
        break;
    case PM_Update:
        // Tick returns true on every path, so the update flag is set on every tick; the bounds
        // check runs afterwards even for a dead drone.
        if (Tick())
            *static_cast<bool*>(payload) = true;
        CheckBounds();
        break;
    case PM_StarCollected:
        OnStarCollected();
        break;
    case PM_Damage:
        OnDamage(*static_cast<const SDamageMsg*>(payload));
        break;
    default:
        break;
    }
}

Animation::SInstance* CUberPlayerComponent::GetAnimation(int index)
{
    // Out-of-range indices give null instead of reading past the array.
    return index >= 0 && index < kNumAnis ? mAnis[index].get() : nullptr;
}

Vector2 CUberPlayerComponent::GetVelocity()
{
    const Physics::IBody* body = mOwner->Body.get();
    // Zero while the drone has no body.
    return body ? body->GetVelocity() * body->GetTimeScale() : Vector2();
}

void CUberPlayerComponent::Reset()
{
    Animation::SInstance* drone = mAnis[kDrone].get();
    drone->SetAnimation("dron");
    drone->SetFrame(0);

    // The drone starts at the first player start, or at the origin when the level has none.
    const auto& starts = Game::gContext.PlayerStarts;
    const Vector2 pos = starts.empty() ? Vector2(0, 0) : starts.front()->GetPos();
    mOwner->ResetPos(pos);
    if (mOwner->Body)
        mOwner->Body->SetVelocity(Vector2(0, 0));

    // Statistics, both combos and the tail start over on every reset.
    mStats = SPlayerStats();
    mStarComboTimer = mStarCombo = mStarComboPoints = 0;
    mKillCombo = mKillComboTimer = mKillComboPoints = 0;
    mTail.Clear();

    mHealth = Game::gContext.InitialHealth;
    drone->SetVisible(true);

    // The arrow is placed on the drone itself until the first UpdateArrow.
    mArrow.Place(pos, pos, 0.0f);

    mTrail.Restart(pos);
    mHealthWarnings = 0;
    Scene::AddDynamic(mOwner);
}

bool CUberPlayerComponent::Tick()
{
    // The trail is updated before the health check so it keeps fading after death.
    mTrail.Update(*mOwner, mOwner->GetPos(), mOwner->GetPrevPos(), mAnis[kDrone]->Frame);
    if (mHealth == 0)
        return true; // a dead drone only keeps its trail fading

    UpdateCombos();
    mTail.Update();
    UpdateArrow();

    // Defaults that components may change while handling PM_DroneLook; whatever they leave is
    // applied to the drone instance.
    SAnimationLook drone;
    drone.Name = "dron";
    drone.Frame = 0;
    drone.Color = -1;
    mOwner->Broadcast(PM_DroneLook, &drone);
    Animation::SInstance* instance = mAnis[kDrone].get();
    instance->SetAnimation(drone.Name);
    instance->SetFrame(drone.Frame);
    instance->SetColor(drone.Color);
    return true;
}

void CUberPlayerComponent::UpdateArrow()
{
    Animation::SInstance* carrier = mAnis[kArrow].get();
    if (GameState != EGS_Playing) {
        carrier->SetVisible(false);
        return;
    }
    const Vector2 pos = mOwner->GetPos();
    Scene::CEntity* target = nullptr;
    float best = 0.0f;
    // Picks the nearest goal target by squared distance; the first candidate is always taken, so
    // ties keep the earlier one.
    for (Scene::CEntity* candidate : Game::gContext.GoalTargets) {
        const Vector2 d = candidate->GetPos() - pos;
        const float distance = d.x * d.x + d.y * d.y;
        if (!target || distance < best) {
            target = candidate;
            best = distance;
        }
    }
    // PuzzleHost is used only when there are no goal targets; if it is null too, the arrow is
    // hidden.
    if (Game::gContext.GoalTargets.empty())
        target = Game::gContext.PuzzleHost;
    if (!target) {
        carrier->SetVisible(false);
        return;
    }
    carrier->SetVisible(true);
    // The arrow sits this far from the drone's centre: 60 units with the default radius of 50.
    mArrow.Update(pos, target->GetPos(), gPlayerCoreTweaks.CollisionR + 10.0f);
}

void CUberPlayerComponent::CheckBounds()
{
    if (GameState != EGS_Playing)
        return;
    const BBox world = Scene::GetWorldBounds();
    const Vector2 p = mOwner->GetPos();
    // Minimum edges are inclusive and maximum edges exclusive: for a world spanning 0..1000 in x,
    // x = -50 is inside and x = 1050 is outside.
    const bool inside = p.x >= world.minX - kWorldMargin && p.x < world.maxX + kWorldMargin &&
                        p.y >= world.minY - kWorldMargin && p.y < world.maxY + kWorldMargin;
    if (inside)
        return;
    Game::FinishGame(EGER_Failed, kEndValueOutside);
    Game::EndLevel(kOutsideEndDelay, false);
}

void CUberPlayerComponent::UpdateCombos()
{
    // A timer at zero stays idle; when it counts down to zero the combo closes, and a single-star
    // combo shows no score but still updates the best combo.
    if (mStarComboTimer > 0 && --mStarComboTimer == 0) {
        if (mStarCombo > 1)
            Game::Shell().ShowStarComboScore(mStarCombo, mStarComboPoints);
        mStats.BestStarCombo = std::max(mStats.BestStarCombo, mStarCombo);
        mStarCombo = 0;
        mStarComboPoints = 0;
    }
    // Unlike stars, a kill combo of one still shows its score.
    if (mKillComboTimer != 0 && --mKillComboTimer == 0) {
        Game::Shell().ShowKillComboScore(mKillCombo, mKillComboPoints);
        mStats.BestKillCombo = std::max(mStats.BestKillCombo, mKillCombo);
        mKillCombo = 0;
        mKillComboPoints = 0;
    }
}

void CUberPlayerComponent::OnStarCollected()
{
    ++mStats.Stars;
    if (Game::gContext.Goal == Game::EGoal_Stars)
        Game::Shell().UpdateProgressHint();
    ++mStarCombo;
    // Seconds to ticks: 0.6 s gives 60 ticks, and each star restarts the window.
    mStarComboTimer = static_cast<int>(gPlayerCoreTweaks.ComboTime * 100.0f);
    const int voice = Sound::Play("bonus0", 2, false);
    // The first star of a combo plays at pitch 0, the second at 1, and so on.
    if (voice >= 0)
        Sound::SetPitch(voice, static_cast<float>(mStarCombo - 1));
    // Combo 1 scores 100, combo 2 scores 110, combo 3 scores 120.
    const int points = 2 * (5 * mStarCombo + 45);
    mStats.Score += points;
    mStarComboPoints += points;
    Game::Shell().ShowStarCombo(mStarCombo, mStarComboPoints);
}

int CUberPlayerComponent::ScoreKill(int base)
{
    // The bonus uses the count before the increment: mine kills in one combo score 1000, 1100,
    // 1200.
    const int points = base + 100 * mKillCombo;
    ++mKillCombo;
    mKillComboTimer = static_cast<int>(gPlayerCoreTweaks.EnemyComboTime * 100.0f);
    mStats.Score += points;
    mKillComboPoints += points;
    Game::Shell().ShowKillCombo(mKillCombo, mKillComboPoints);
    return points;
}

int CUberPlayerComponent::OnMineKilled(bool scored)
{
    ++mStats.Mines;
    // Mines are counted even when the kill is not scored or the drone is dead; points go only to a
    // living drone.
    return scored && mHealth > 0 ? ScoreKill(1000) : 0;
}

int CUberPlayerComponent::OnCreeperKilled(bool scored)
{
    ++mStats.Creepers;
    // Creepers are counted even while dead, but a dead drone neither updates the hint nor scores.
    if (mHealth <= 0)
        return 0;
    if (Game::gContext.Goal == Game::EGoal_Creepers)
        Game::Shell().UpdateProgressHint();
    return scored ? ScoreKill(2000) : 0;
}

int CUberPlayerComponent::AddHealth(int amount)
{
    // Only the upper limit is applied: health 90 plus 20 stores 100 and returns 110, while a
    // negative amount can take health below zero.
    const int sum = mHealth + amount;
    mHealth = std::min(sum, 100);
    return sum;
}

void CUberPlayerComponent::UpdateHealthWarning()
{
    if (mHealthWarnings > 0 && Sound::GetFrameCounter() % kWarningPeriod == 0) {
        Sound::Play("health_warning", 5, false);
        --mHealthWarnings;
    }
}

void CUberPlayerComponent::OnDamage(const SDamageMsg& damage)
{
    // A dead drone, or any game state but playing, takes no damage.
    if (mHealth == 0 || GameState != EGS_Playing)
        return;
    int d = damage.Amount;
    // Components may lower the amount while handling PM_ReduceDamage; if it reaches 0, there is no
    // sound, blur or shake.
    mOwner->Broadcast(PM_ReduceDamage, &d);
    if (d == 0)
        return;
    // Health 20 taking 10 drops to 10 and starts the warnings; a drone already below 15 does not
    // restart them.
    if (mHealth >= kCoreLowHealth && mHealth - d < kCoreLowHealth)
        mHealthWarnings = kHealthWarnings;
    mHealth = std::max(mHealth - d, 0);
    if (mHealth > 0) {
        // The sound is chosen by the reduced damage: below 15, below 30, below 50, or 50 and
        // above.
        const char* sound = d < 15 ? "drone_damage1" : d < 30 ? "drone_damage2" : d < 50 ? "drone_damage3" : "drone_damage4";
        Sound::Play(sound, 5, false);
    } else {
        // The fatal hit still sets the blur and shake below after Die.
        Die(damage.EndValue);
    }
    Game::gContext.BlurAmount = gPlayerCoreTweaks.DamageBlur;
    Game::gContext.BlurColor = gPlayerCoreTweaks.DamageBlurColor;
    gCamera.ShakeCountdown = kShakeTicks;
}

void CUberPlayerComponent::Die(int endValue)
{
    const Vector2 pos = mOwner->GetPos();
    Vector2 direction = mOwner->Body ? mOwner->Body->GetVelocity() : Vector2();
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Debris flies along the normalised velocity, or along (0, 1) when the speed is below 1/1024.
    direction = length < 1.0f / 1024.0f ? Vector2(0, 1) : direction * (1.0f / length);
    for (int i = 0; i < kCoreDebrisPieces; ++i)
        CDebris::Spawn("player_debris", direction, kCoreDebrisSpeed, pos);

    Particle::CSpaceFrame* frame = Particle::CreateSpaceFrame();
    frame->SetPosition(pos, 0.0f);
    // A null system would remove every attachment, so only the systems that load are attached.
    for (const char* name : {"player_death1", "player_death2"})
        if (Particle::CSystem* system = Particle::GetSystem(name))
            frame->SetSystem(system, 1.0f);
    Particle::ReleaseSpaceFrame(frame, false);

    Sound::Play("player_death", 0, false);
    mAnis[kDrone]->SetVisible(false);
    mAnis[kArrow]->SetVisible(false);

    // PM_Death takes a one-byte payload.
    char scratch = 0;
    mOwner->Broadcast(PM_Death, &scratch);

    // The damage's end value becomes the level result, and the level ends after kDeathEndDelay
    // ticks.
    Game::FinishGame(EGER_Failed, endValue);
    Game::EndLevel(kDeathEndDelay, false);
}
