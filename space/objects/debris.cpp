// Flying fragments: a random spread around the given direction, straight flight, and removal far from the drone.
#include "space/objects/debris.h"

#include <cmath>

#include "space/foundation/game_random.h"
#include "space/objects/level_object_util.h"
#include "space/objects/player_interface.h"

namespace {
// A fragment further than 800 units from the drone is gone for good (squared world units).
constexpr float kFarSq = 640000.0f;

// Scales GameRandom::Next() by kMax to a fraction, which the constructor uses for both the spread
// angle and the speed.
float DebrisUnit()
{
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}
} // namespace

void CDebris::Spawn(const char* animation, Vector2 direction, float speed, Vector2 position)
{
    Scene::AddEntity(BBox(-32, -32, 32, 32), position, new CDebris(animation, direction, speed));
}

CDebris::CDebris(const char* animation, const Vector2& direction, float speed)
    : Scene::CBodyAnimEntity(true)
{
    mAnim->SetAnimation(animation);
    const int duration = mAnim->GetDuration();
    // The guard keeps the modulo off a zero duration; a random start time keeps fragments of one
    // burst from animating in step.
    if (duration > 0)
        mAnim->SetTime(GameRandom::Next() % duration);
    // A fraction f gives an angle of (2f - 1) quarter turns, so f = 0.75 gives 45 degrees and f =
    // 0.5 leaves the direction unturned.
    const float a = (DebrisUnit() * 2.0f - 1.0f) * kPi * 0.5f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vector2 turned(direction.x * c + direction.y * s, direction.y * c - direction.x * s);
    // The speed runs from half to all of speed: speed 500 and a fraction of 0.2 give 300, times
    // the direction's length.
    mVelocity = turned * ((speed + DebrisUnit() * speed) * 0.5f);
}

CDebris::~CDebris() = default;

void CDebris::OnAddedToScene()
{
    // Joins the per-tick set at once, so it flies without waiting to be drawn.
    Scene::AddDynamic(this);
}

bool CDebris::Update()
{
    // Velocity is per second and a tick moves it a hundredth of that.
    const Vector2 next = GetPos() + mVelocity * 0.01f;
    // The test is made on the next position; with no drone the fragment goes too.
    if (!gPlayerEntity || (next - gPlayerEntity->GetPos()).LengthSq() > kFarSq) {
        Scene::DeleteLater(this);
        return false;
    }
    SetPos(next);
    return true;
}

void CDebris::Reset()
{
    // Fragments never outlive a level restart.
    Scene::DeleteLater(this);
}

void CDebris::AddStateHash(SStateHash& hash) const
{
    hash.Add(mVelocity);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
