// Bonus lines and their waymarks: the touch order rules, the touch timer and the completion sound.
#include "space/objects/bonus_line.h"

#include <string>

#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

// The storage that RegisterBonusLineTweaks binds to the tweak "QBonusTime"; each touch copies it
// into a line's timer.
SBonusLineTweaks gBonusLineTweaks;

void RegisterBonusLineTweaks()
{
    RegisterObjectTweak("QBonusTime", &gBonusLineTweaks.QBonusTime, "");
}

namespace {
// Radius of each waymark's physics body.
constexpr float kBonusRadius = 32.0f; // world units
constexpr int16_t kBonusLayer = 800;
// Each Update of a running line subtracts this, so a QBonusTime of 1.0 lasts 100 updates.
constexpr float kTickSeconds = 0.01f;
} // namespace

// ---- one waymark ----------------------------------------------------------------------------------------------

CQBonus::CQBonus(int index, IQBonusMan* manager, const Vector2& point, Vector2 direction)
    : Scene::CBodyAnimEntity(false), mIndex(index), mManager(manager)
{
    // A direction too short to normalise stays as it is; otherwise it becomes a unit vector.
    if (direction.LengthSq() > 0.00001f)
        direction = direction / direction.Length();
    mAnim->SetAnimation(BonusLineNames::kLook);
    mAnim->SetLayer(kBonusLayer);
    // The frame is the nearest of the animation's sectors to 3π/2 minus the direction's angle.
    mAnim->SetFrame(NearestSector(3.0f * kPi / 2.0f - UnitVectorAngle(direction), mAnim->GetNumFrames()));
    mBody = Physics::CreateBody(this, kBonusRadius);
    const Animation::SSize size = mAnim->GetSize();
    // The scene box is the animation's size, centred on the point; the body uses kBonusRadius
    // instead.
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    Scene::AddEntity(BBox(-hw, -hh, hw, hh), point, this);
}

CQBonus::~CQBonus() = default;

void CQBonus::Reset()
{
    mBody->SetEnabled(true);
    mAnim->SetVisible(true);
    mTouched = 0;
}

void CQBonus::OnContact(const Physics::SContacts& contacts)
{
    // A waymark reports at most once per reset, and only a contact with the player's entity
    // counts.
    if (mTouched || !LevelObjects::Touches(contacts, gPlayerEntity))
        return;
    // Disabled and hidden before the line is told, so the line decides alone whether the touch
    // breaks the order.
    mBody->SetEnabled(false);
    mAnim->SetVisible(false);
    mTouched = 1;
    mManager->OnBonusTouched(mIndex);
}

void CQBonus::AddStateHash(SStateHash& hash) const
{
    hash.Add(mTouched);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}

// ---- the line -------------------------------------------------------------------------------------------------

CQBonusMan* CQBonusMan::Create()
{
    return new CQBonusMan();
}

void CQBonusMan::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    int made = 0;
    int count = 0;
    if (config.Open("Spline") && config.IsTable()) {
        // Read for the file's sake; the points are already in world units.
        static_cast<void>(LevelObjects::ReadTransform(config));
        count = config.GetLength();
        // With fewer than two points no waymark is made, and the error below leaves the line
        // empty.
        if (count >= 2) {
            std::vector<Vector2> points;
            points.reserve(static_cast<size_t>(count));
            for (int i = 1; i <= count; ++i) {
                Vector2 p;
                // A point whose entry cannot be opened keeps the default Vector2; missing
                // coordinates read as 0.
                if (config.OpenIndex(i)) {
                    p.x = config.GetFloatAt(1, 0.0f);
                    p.y = config.GetFloatAt(2, 0.0f);
                }
                config.Close(); // every Open takes a level, found or not
                points.push_back(p);
            }
            Vector2 direction;
            // Each waymark faces the next point; the last has no next and reuses the previous
            // segment. For three points: 0 gets p1 - p0, 1 and 2 get p2 - p1.
            for (int i = 0; i < count; ++i) {
                if (i + 1 < count)
                    direction = points[static_cast<size_t>(i + 1)] - points[static_cast<size_t>(i)];
                // The new waymark adds itself to the scene in its constructor; the line keeps no
                // pointer, only the index it passed.
                new CQBonus(i, this, points[static_cast<size_t>(i)], direction);
                ++made;
            }
        }
    }
    // Closes the "Spline" level whether or not it opened, matching the rule that every Open takes
    // a level.
    config.Close();
    // With no waymarks mTouched stays empty, so OnBonusTouched returns at n == 0 and the line
    // never runs.
    if (made == 0) {
        ReportError("No bonuses in line");
        count = 0;
    }
    mTouched.assign(static_cast<size_t>(count), false);
    const BBox world = Scene::GetWorldBounds();
    // The line sits at the world's centre with a tiny box.
    Scene::AddEntity(BBox(-1, -1, 1, 1),
                     Vector2((world.minX + world.maxX) * 0.5f, (world.minY + world.maxY) * 0.5f), this);
}

void CQBonusMan::Reset()
{
    mTimer = 0.0f;
    mState = eIdle;
    mTouchedCount = 0;
    mTouched.assign(mTouched.size(), false);
}

void CQBonusMan::OnBonusTouched(int index)
{
    const int n = static_cast<int>(mTouched.size());
    // Touches after the line is over, and indices outside the line, do nothing.
    if (n == 0 || mState == eOver || index < 0 || index >= n)
        return;
    // The line is a ring for this test: the first and the last bonus are neighbours.
    const bool before = mTouched[static_cast<size_t>(index == 0 ? n - 1 : index - 1)];
    const bool after = mTouched[static_cast<size_t>(index == n - 1 ? 0 : index + 1)];
    // The first touch may be any waymark; each later one must border a touched one. A touch out of
    // order, or a repeat, ends the line with no sound.
    const bool allowed = mTouchedCount == 0 || before || after;
    if (!allowed || mTouched[static_cast<size_t>(index)]) {
        mState = eOver;
        return;
    }
    ++mTouchedCount;
    mTouched[static_cast<size_t>(index)] = true;
    if (mTouchedCount < n) {
        // The first good touch starts the line and puts it among the dynamic entities; each
        // further touch refills the timer.
        if (mState == eIdle) {
            Scene::AddDynamic(this);
            mState = eRunning;
        }
        mTimer = gBonusLineTweaks.QBonusTime;
        return;
    }
    // The last of the n waymarks completes the line: the bounce sound plays once and the line is
    // over.
    Sound::Play(BonusLineNames::kBounceSound, 0, false);
    mState = eOver;
}

bool CQBonusMan::Update()
{
    // Returning false while idle or over; a running line keeps going until its timer runs out.
    if (mState != eRunning)
        return false;
    mTimer -= kTickSeconds;
    // The timer only goes below zero when no touch came within QBonusTime; the line is then over
    // without the sound.
    if (mTimer < 0.0f) {
        mState = eOver;
        return false;
    }
    return true;
}

void CQBonusMan::AddStateHash(SStateHash& hash) const
{
    for (bool touched : mTouched)
        hash.Add(touched);
    // Timer, state and count follow the per-waymark flags in the hash.
    hash.Add(mTimer);
    hash.Add(mState);
    hash.Add(mTouchedCount);
}
