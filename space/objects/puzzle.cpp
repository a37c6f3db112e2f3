// Puzzle pieces and their host: pickup into the tail, docking one piece per tick, the completion glow, the
// camera turn and the level end of a puzzle level.
#include "space/objects/puzzle.h"

#include <algorithm>

#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/game_shell.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"
#include "space/objects/tail.h"
#include "space/world/particle.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

namespace {

// Contact radius of each piece; its scene box is a square of ±kPieceBox around the start.
constexpr float kPuzzlePieceRadius = 64.0f; // world units
constexpr float kPieceBox = 128.0f;
constexpr int16_t kPuzzlePieceLayer = 802;
constexpr int16_t kPictureLayer = 803;
constexpr int16_t kPuzzleGlowLayer = 801;
// The picture's pulse runs over phases 0..25 in play, and down to -25 while it fades out on
// completion.
constexpr int kPulseMax = 25;
// A piece 100 units away moves 10, then 9, then 8.1 units. After 44 moves it is within
// kDockedDistance, and the next tick snaps it to its place.
constexpr float kDockStep = 0.1f; // part of the remaining way per tick
constexpr float kDockedDistance = 1.0f;

uint32_t White(int alpha)
{
    // Alpha goes in the top byte. Alpha 255 gives 0xFFFFFFFF, the value the completion check in
    // CPuzzleHost::Update expects.
    return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

CTail* DroneTail()
{
    return gPlayer ? gPlayer->GetTail() : nullptr;
}

void HandTailBackToDrone()
{
    // Puts the tail back on the drone after DockNextPiece has hung it from a docking piece.
    if (CTail* tail = DroneTail(); tail && gPlayerEntity)
        tail->SetOwner(gPlayerEntity);
}

} // namespace

// ---- piece ----------------------------------------------------------------------------------------------------

Scene::CEntity* CPuzzle::CreatePieceOrHost(LuaConfig& element)
{
    // A PuzzleId of 0, or no PuzzleId at all, makes a host; any other value makes a piece.
    if (element.GetInt("PuzzleId", 0) != 0)
        return new CPuzzle();
    return new CPuzzleHost();
}

CPuzzle::CPuzzle() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetLayer(kPuzzlePieceLayer);
    mBody = Physics::CreateBody(this, kPuzzlePieceRadius);
}

CPuzzle::~CPuzzle()
{
    DropEmitter();
}

void CPuzzle::DropEmitter()
{
    // A frame without particles goes at once; one with particles dies with its last one.
    if (mEmitter && mEmitter->LiveCount == 0)
        delete mEmitter;
    else if (mEmitter)
        Particle::ReleaseSpaceFrame(mEmitter, true);
    mEmitter = nullptr;
}

void CPuzzle::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    mPuzzleName = config.GetString("Puzzle", "sc01");
    // PuzzleId is 1-based in the level data, so the default 1 becomes piece 0.
    mId = config.GetInt("PuzzleId", 1) - 1;
    const std::string animation = mPuzzleName + "/parts";
    mAnim->SetAnimation(animation);
    const int frames = mAnim->GetNumFrames();
    if (mAnim->IsNoData()) {
        ReportError("Invalid puzzle piece animation name '%s' id is %d", mPuzzleName.c_str(), mId);
        mValid = false;
    } else if (mId < 0 || mId >= frames || mId >= Animation::NUM_USER_POINTS) {
        ReportError("Invalid puzzle piece id %d (allowed range is [0, %d])", mId,
                    std::min(frames, Animation::NUM_USER_POINTS) - 1);
        mValid = false;
    }
    if (mValid) {
        mAnim->SetFrame(mId);
        // The same user point sets the drawing offset here and, with y negated, the dock offset in
        // GetDockOffset.
        const Vector2 u = mAnim->GetUserPoint(mId);
        mAnim->SetOffset(-u.x, -u.y);
    }
    // mStart is kept so Reset can move the piece back.
    mStart = LevelObjects::ReadPlacement(config);
    Scene::AddEntity(BBox(-kPieceBox, -kPieceBox, kPieceBox, kPieceBox), mStart, this);
}

unsigned CPuzzle::GetTypeFlags() const
{
    // A suspended piece is inactive only. A docking or docked piece still counts as an entity but
    // is also inactive.
    if (mSuspended)
        return ETF_Inactive;
    if (mState == sDocking || mState == sDocked)
        return ETF_Entity | ETF_Inactive;
    return ETF_Entity;
}

Vector2 CPuzzle::GetDockOffset() const
{
    const Vector2 u = mAnim->GetUserPoint(mId);
    return Vector2(u.x, -u.y);
}

void CPuzzle::Reset()
{
    mState = sFree;
    // Reset frees the piece from any host, even one it had docked into.
    mHost = nullptr;
    ResetPos(mStart);
    mBody->SetVelocity(Vector2(0, 0));
    // A piece without a place in any picture stays out of play: it would mark a piece that does not exist.
    mBody->SetEnabled(mValid);
    mAnim->SetVisible(mValid);
    DropEmitter();
    if (mValid) {
        // Each valid piece gets a fresh emitter at its start. If the system is not found, the
        // emitter is left without one.
        mEmitter = Particle::CreateSpaceFrame();
        mEmitter->SetPosition(mStart, 0.0f);
        if (Particle::CSystem* system = Particle::GetSystem(PuzzleNames::kSystem))
            mEmitter->SetSystem(system, 1.0f);
    }
    mAttractable = true;
}

void CPuzzle::OnContact(const Physics::SContacts& contacts)
{
    // Only a free, valid piece touched by the drone is picked up, so touching a carried or docking
    // piece does nothing.
    if (mState != sFree || !mValid || !LevelObjects::Touches(contacts, gPlayerEntity))
        return;
    if (CTail* tail = DroneTail())
        tail->Add(this);
    SetAttractable(true);
    mState = sCarried;
    // Carried pieces keep ticking so their emitter follows them along the tail.
    Scene::AddDynamic(this);
    Sound::Play(PuzzleNames::kPickupSound, 0, false);
    // Once carried, the piece is no longer a goal target.
    std::vector<Scene::CEntity*>& targets = Game::gContext.GoalTargets;
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
}

void CPuzzle::StartDocking(CPuzzleHost* host)
{
    mState = sDocking;
    mHost = host;
    Sound::Play(PuzzleNames::kDockingSound, 0, false);
    Scene::AddDynamic(this);
    mBody->SetEnabled(false);
}

bool CPuzzle::Update()
{
    // The emitter follows the piece in every state, before the state decides whether ticking goes
    // on.
    if (mEmitter)
        mEmitter->SetPosition(GetPos(), 0.0f);
    switch (mState) {
    case sFree:
        // A free piece needs no ticks; OnContact adds it back when it is picked up.
        return false;
    case sCarried:
        return true;
    case sDocking:
        break;
    // Any other state, such as sDocked, is reported and stops the ticking.
    default:
        LevelObjects::ReportCheck("puzzle", 250, "State == sDocking");
        return false;
    }
    if (!mHost)
        return false;
    const Vector2 target = mHost->GetPos() + GetDockOffset();
    const Vector2 pos = GetPos();
    if ((target - pos).Length() > kDockedDistance) {
        mBody->SetPosition(pos + (target - pos) * kDockStep);
        return true;
    }
    mBody->SetPosition(target);
    // The host is told before the state changes. If this was the last place still undocked, the
    // host starts the completion.
    mHost->OnPieceDocked(this);
    mState = sDocked;
    Sound::Play(PuzzleNames::kDockSound, 0, false);
    return false;
}

void CPuzzle::AddStateHash(SStateHash& hash) const
{
    hash.Add(mId);
    hash.Add(mState);
    hash.Add(mStart);
    hash.Add(mSuspended);
    hash.Add(mAttractable);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}

// ---- host -----------------------------------------------------------------------------------------------------

CPuzzleHost::CPuzzleHost()
    : Scene::CBodyAnimEntity(false, EA_Several), mPicture(Animation::CreateInstance(this)),
      mGlow(Animation::CreateInstance(this))
{
}

CPuzzleHost::~CPuzzleHost() = default;

void CPuzzleHost::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    mPuzzleName = config.GetString("Puzzle", "sc01");
    mPicture->SetAnimation(mPuzzleName + "/bg");
    if (mPicture->IsNoData())
        ReportError("Puzzle animation '%s' not found. Check names.", (mPuzzleName + "/bg").c_str());
    mGlow->SetAnimation(PuzzleNames::kGlow);
    // No more pieces than the parts animation has places for.
    const int pieces =
        std::min(Animation::GetAniDef(mPuzzleName + "/parts")->GetNumFrames(), Animation::NUM_USER_POINTS);
    // Both sets hold one entry per piece place. A negative count gives empty sets.
    mDelivered.assign(static_cast<size_t>(std::max(pieces, 0)), false);
    mDocked = mDelivered;
    const Animation::SSize size = mPicture->GetSize();
    // The host's contact radius is half the picture's width.
    mBody = Physics::CreateBody(this, static_cast<float>(size.Width) * 0.5f);
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    Scene::AddEntity(BBox(-hw, -hh, hw, hh), LevelObjects::ReadPlacement(config), this);
}

void CPuzzleHost::Reset()
{
    mPicture->SetVisible(true);
    // -1 as an int is 0xFFFFFFFF, opaque white.
    mPicture->SetColor(-1);
    mPicture->SetLayer(kPictureLayer);
    mGlow->SetVisible(false);
    mGlow->SetLayer(kPuzzleGlowLayer);
    mState = eWaiting;
    // The sets keep their loaded sizes; only the bits are cleared.
    mDelivered.assign(mDelivered.size(), false);
    mDocked.assign(mDocked.size(), false);
    mFade = 0;
    mTicksSinceTouch = 0;
    mAllDelivered = false;
    mDockingPending = false;
    Scene::AddDynamic(this);
    HandTailBackToDrone();
    mPulsePhase = 0;
    mPulseStep = 1;
}

bool CPuzzleHost::Mark(std::vector<bool>& set, int id)
{
    // An out-of-range id is reported and leaves the set unchanged. Marking the same id twice is
    // harmless.
    if (id < 0 || id >= static_cast<int>(set.size())) {
        ReportError("Invalid puzzle piece id %d", id);
        return false;
    }
    set[static_cast<size_t>(id)] = true;
    return true;
}

int CPuzzleHost::CountMissingPieces()
{
    // With zero places this is 0, so the first touch on a puzzle goal already counts as complete.
    return static_cast<int>(std::count(mDelivered.begin(), mDelivered.end(), false));
}

float CPuzzleHost::GetCameraLag()
{
    // For example, a camera 300 units from the host gives 120 + 300 = 420.
    return 120.0f + (gCamera.Pos - GetPos()).Length();
}

void CPuzzleHost::OnContact(const Physics::SContacts& contacts)
{
    // Touches are ignored while the game is finishing.
    if (GameState == EGS_Finishing || !LevelObjects::Touches(contacts, gPlayerEntity))
        return;
    // Each touch restarts the tick count that Update checks and asks Update to dock the carried
    // pieces, one per tick.
    mTicksSinceTouch = 0;
    mDockingPending = true;
    // Every piece in the tail counts as delivered at the touch, before any of them has docked.
    CTail* tail = DroneTail();
    if (tail)
        for (int i = 0; i < tail->GetCount(); ++i)
            if (auto* piece = dynamic_cast<CPuzzle*>(tail->Get(i)))
                Mark(mDelivered, piece->GetId());
    const bool puzzleGoal = Game::gContext.Goal == Game::EGoal_Puzzle;
    if (puzzleGoal)
        Game::Shell().UpdateProgressHint();
    // The camera turns to the host, with catch factor 10, only when every place is delivered and
    // the level's goal is the puzzle.
    if (CountMissingPieces() == 0 && puzzleGoal) {
        gCamera.CatchFactor = 10.0f;
        gCamera.Target = this;
        mAllDelivered = true;
        // With a script-controlled goal, the script decides when the game finishes.
        if (!Game::gContext.ScriptControlledGoal)
            Game::FinishGame(EGER_Complete, 1);
    }
    // Only the pieces go into the picture; whatever else the tail carries is let go.
    if (mAllDelivered && tail)
        for (int i = 0; i < tail->GetCount(); ++i)
            if (Scene::CEntity* item = tail->Get(i); item && !dynamic_cast<CPuzzle*>(item))
                tail->Remove(item);
}

CPuzzle* CPuzzleHost::FirstCarriedPiece()
{
    CTail* tail = DroneTail();
    if (!tail)
        return nullptr;
    // Pieces dock in tail order, the first carried piece first.
    for (int i = 0; i < tail->GetCount(); ++i)
        if (auto* piece = dynamic_cast<CPuzzle*>(tail->Get(i)))
            return piece;
    return nullptr;
}

void CPuzzleHost::DockNextPiece()
{
    CPuzzle* piece = FirstCarriedPiece();
    if (!piece) {
        // With no piece left in the tail, docking stops and the tail goes back to the drone.
        mDockingPending = false;
        HandTailBackToDrone();
        return;
    }
    // Once every piece is delivered the game is finishing and the host takes no more touches: a piece that
    // waited for reach would wait for ever when the braking drone stops with its chain outside it (the first
    // piece hangs a tail interval behind a drone at the picture's rim), so the last pieces come from anywhere.
    if (!mAllDelivered && (piece->GetPos() - GetPos()).Length() > kDockingRange)
        return;
    // The tail is not null here, since FirstCarriedPiece found the piece in it.
    CTail* tail = DroneTail();
    tail->Remove(piece);
    // The rest of the chain hangs from the piece that docks last, so it follows it into the picture.
    if (mAllDelivered)
        tail->SetOwner(piece);
    piece->StartDocking(this);
}

bool CPuzzleHost::Update()
{
    ++mTicksSinceTouch;
    // Once all pieces are delivered, on the second tick after the last touch, the player is
    // switched to movement mode 1 with a zero vector. This happens only once per touch, since the
    // count passes 2 only once.
    if (mAllDelivered && mTicksSinceTouch == 2 && gPlayer)
        gPlayer->SetMovementMode(1, Vector2(0, 0));
    if (mDockingPending)
        DockNextPiece();

    if (mState == eCompleting) {
        // Over kFadeTicks + 1 ticks the glow alpha climbs from 1 to 255. Meanwhile the picture
        // alpha falls with the phase and reaches 0 at phase -25.
        if (mFade <= kFadeTicks) {
            mGlow->SetColor(static_cast<int>(White(mFade * 254 / kFadeTicks + 1)));
            if (mPulsePhase >= -(kPulseMax - 1))
                --mPulsePhase;
            mPicture->SetColor(static_cast<int>(White((mPulsePhase + kPulseMax) * 255 / (2 * kPulseMax))));
            ++mFade;
        }
        if (mFade > kFadeTicks) {
            // The last fade tick set the glow to alpha 255, which is 0xFFFFFFFF.
            if (mGlow->Color != 0xFFFFFFFFu)
                LevelObjects::ReportCheck("puzzle", 686, "c1 == 0xFFFFFFFF");
            mPicture->SetVisible(false);
            mState = eComplete;
            // mFade is reused as the countdown before the level ends.
            mFade = kCompleteWait;
        }
        return true;
    }
    // The phase bounces between 0 and 25. At an end the step turns round without moving, so each
    // end is shown for two ticks.
    if (mPulsePhase + mPulseStep < 0 || mPulsePhase + mPulseStep > kPulseMax)
        mPulseStep = -mPulseStep;
    else
        mPulsePhase += mPulseStep;
    // Alpha runs from 128 at phase 0 to 255 at phase 25.
    mPicture->SetColor(static_cast<int>(White(mPulsePhase * 127 / kPulseMax + 128)));
    // OnPuzzleComplete is raised on the tick the countdown reaches 0. The level ends only for a
    // puzzle goal that no script controls.
    if (mState == eComplete && mFade > 0 && --mFade == 0) {
        Game::RaiseScriptEvent("OnPuzzleComplete");
        if (Game::gContext.Goal == Game::EGoal_Puzzle && !Game::gContext.ScriptControlledGoal)
            Game::EndLevel(0, false);
    }
    return true;
}

void CPuzzleHost::OnPieceDocked(CPuzzle* piece)
{
    // An out-of-range id is not marked and so cannot complete the picture.
    if (!Mark(mDocked, piece->GetId()))
        return;
    // Completion starts only when every place has docked.
    if (std::find(mDocked.begin(), mDocked.end(), false) != mDocked.end())
        return;
    mState = eCompleting;
    mFade = 0;
    mGlow->SetColor(static_cast<int>(White(1)));
    mGlow->SetVisible(true);
    Sound::Play(PuzzleNames::kCompleteSound, 5, false);
    LevelObjects::BurstParticles(
        GetPos(), {PuzzleNames::kCompleteSystem1, PuzzleNames::kCompleteSystem2, PuzzleNames::kCompleteSystem3});
    Scene::AddDynamic(this);
}

void CPuzzleHost::AddStateHash(SStateHash& hash) const
{
    hash.Add(mState);
    // Each delivered and docked bit is hashed in order, so the sizes of the sets also affect the
    // hash.
    for (bool bit : mDelivered)
        hash.Add(bit);
    for (bool bit : mDocked)
        hash.Add(bit);
    hash.Add(mFade);
    hash.Add(mTicksSinceTouch);
    hash.Add(mAllDelivered);
    hash.Add(mPulsePhase);
    hash.Add(mPulseStep);
    hash.Add(mDockingPending);
    LevelObjects::AddAnimationHash(hash, mPicture.get());
    LevelObjects::AddAnimationHash(hash, mGlow.get());
}
