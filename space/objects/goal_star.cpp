// The goal star: its bursts and the star outline their particles are thrown along.
#include "space/objects/goal_star.h"

#include <cmath>
#include <cstdio>

#include "space/flow/game_context.h"
#include "space/objects/level_object_util.h"
#include "space/world/particle2.h"
#include "space/world/sound.h"

namespace {

constexpr int kSoundGroup = 5;
// The star outline: inner corners at distance 3, tips at 5, twelve points along each of its five sides.
constexpr float kInner = 3.0f;
constexpr float kTip = 5.0f;
constexpr int kSides = 5;
constexpr int kPointsPerSide = 12;

// Each side of a pentagon through the inner corners is bent out into a spike: its twelve points
// run from corner to corner and are pushed from the apothem at the ends to kTip at the middle, so
// the ends land on the corners at 3 and the middle on a tip at 5.
void SpawnStarShape(void*, Particle2::ISpaceFrame* frame, Particle2::SpawnFunction spawn)
{
    const float c = 2.0f * kPi / kSides;
    // This is 2 x kInner x sin(36°), about 3.53, which makes the apothem about 2.43.
    const float side = std::sqrt((1.0f - std::cos(c)) * 2.0f) * kInner; // of the pentagon through the corners
    const float apothem = std::sqrt(kInner * kInner - side * side / 4.0f);
    for (int k = 0; k < kSides; ++k) {
        // Each side turns a fifth of a turn further, starting 18° round; the point (r, w) is
        // rotated by l and passed on as its distance and angle.
        const float l = static_cast<float>(k) * c + kPi / 10.0f;
        for (int i = 0; i < kPointsPerSide; ++i) {
            const float r = side * static_cast<float>(i) / (kPointsPerSide - 1) - side / 2.0f;
            const float t = std::fabs(2.0f * r / side);
            const float w = apothem + (1.0f - t) * (kTip - apothem);
            const float a = r * std::sin(l) + w * std::cos(l);
            const float b = r * std::cos(l) - w * std::sin(l);
            spawn(frame, std::sqrt(a * a + b * b), std::atan2(a, b), true);
        }
    }
}

} // namespace

CGoalStar* CGoalStar::Create(const Vector2& pos)
{
    auto* star = new CGoalStar();
    Scene::AddEntity(BBox(-1, -1, 1, 1), pos, star);
    // A puzzle level's host plays it when the last piece docks.
    if (Game::gContext.Goal != Game::EGoal_Puzzle)
        Sound::Play("puzzle_complete", kSoundGroup, false);
    return star;
}

CGoalStar::CGoalStar() : Scene::CEntity(false) {}

CGoalStar::~CGoalStar()
{
    // Only the registered star clears the registry; any other star reports the check and leaves it
    // as it is.
    if (Game::gContext.GoalStar != this) {
        LevelObjects::ReportCheck("goal_star", 41, "Game::gContext.GoalStar == this");
        return;
    }
    Game::gContext.GoalStar = nullptr;
}

void CGoalStar::OnAddedToScene()
{
    mBurstCounter = 0;
    Scene::AddDynamic(this);
    // A second star reports the check and then takes the first one's place in the registry.
    if (Game::gContext.GoalStar)
        LevelObjects::ReportCheck("goal_star", 28, "!Game::gContext.GoalStar");
    Game::gContext.GoalStar = this;
}

bool CGoalStar::Update()
{
    // A burst starts on ticks 0, 10, ... 60 of the cycle, with systems star_1 to star_7: a counter
    // of 30 gives star_4.
    if (mBurstCounter % kBurstTicks == 0) {
        char name[16];
        std::snprintf(name, sizeof name, "star_%d", mBurstCounter / kBurstTicks + 1);
        Particle2::SFrame* frame = Particle2::CreateFrame();
        frame->SetPosition(GetPos(), 0.0f);
        frame->SetSystemRate(Particle2::GetSystem(name), 1.0f);
        frame->SetSpawnCallback(nullptr, SpawnStarShape);
        Particle2::ReleaseFrameWhenIdle(frame);
    }
    // After star_7 the counter wraps from 69 to 0 and star_1 follows; Update always returns true,
    // so the star keeps bursting until Reset deletes it.
    mBurstCounter = (mBurstCounter + 1) % (kBursts * kBurstTicks);
    return true;
}

void CGoalStar::Reset()
{
    Scene::DeleteLater(this);
}

void CGoalStar::AddStateHash(SStateHash& hash) const
{
    hash.Add(mBurstCounter);
}
