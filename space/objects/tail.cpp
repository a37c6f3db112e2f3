// The carried objects' chain: links that keep their spacing along the owner's path, grow into place, glide
// onto the path and shrink away when their object is taken.
#include "space/objects/tail.h"

#include <algorithm>

#include "space/foundation/base/error_report.h"
#include "space/objects/object_tweaks.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

STailTweaks gTailTweaks;

void RegisterTailTweaks()
{
    RegisterObjectTweak("TailInterval", &gTailTweaks.Interval, "");
}

namespace {

constexpr float kHandOverSpacing = 70.0f; // world units: the first link's spacing after a hand-over
// A hand-over jump of this length or less leaves the first link's spacing as it was, so a switch
// between owners at the same point adds nothing.
constexpr float kMinHandOverJump = 1.0f / 16.0f;
constexpr float kShrinkPerTick = 0.01f;   // of the target spacing: a removed link is gone after one second
constexpr float kGrowPerTick = 0.05f;     // of the missing spacing
constexpr float kChainPull = 0.3f;        // of the stretch beyond the spacing, per tick
constexpr float kJumpStep = 0.01f;        // jump time per tick
constexpr float kJumpEnd = 2.0f;

// Entities with a physics body are moved through the body; an entity without one has its position
// set directly.
void PlaceObject(Scene::CEntity* object, const Vector2& pos)
{
    if (Physics::IBody* body = object->GetBody())
        body->SetPosition(pos);
    else
        object->SetPos(pos);
}

} // namespace

// Example: old owner at (0,0), new owner at (30,40), first link at spacing 60: the jump is 50, so
// the spacing becomes 110 and its target 70. Nothing changes on the first owner or on an empty
// chain.
void CTail::SetOwner(Scene::CEntity* owner)
{
    if (mOwner && owner != mOwner && !mLinks.empty()) {
        const float jump = (owner->GetPos() - mOwner->GetPos()).Length();
        STailLink& first = mLinks.front();
        if (jump > kMinHandOverJump)
            first.Spacing += jump;
        first.TargetSpacing = kHandOverSpacing;
    }
    mOwner = owner;
}

// The new link starts at spacing 0 on the front link's point (the owner's position, or the origin
// without an owner), and Update grows it toward Interval while its object glides onto the path.
void CTail::Add(Scene::CEntity* object)
{
    STailLink link;
    link.Pos = mLinks.empty() ? (mOwner ? mOwner->GetPos() : Vector2()) : mLinks.front().Pos;
    link.Object = object;
    link.TargetSpacing = gTailTweaks.Interval;
    link.Jumping = true;
    mLinks.insert(mLinks.begin(), link);
}

// A null object never matches. The link is kept with a null object so Update can shrink it, and
// the indices of later links stay valid until Update erases it.
bool CTail::Remove(Scene::CEntity* object, int* index)
{
    for (size_t i = 0; i < mLinks.size(); ++i) {
        if (mLinks[i].Object == object && object) {
            mLinks[i].Object = nullptr;
            if (index)
                *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

Scene::CEntity* CTail::Get(int index) const
{
    if (index < 0 || index >= GetCount()) {
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__,
                    "idx >= 0 && idx < Tail.size()");
        return nullptr;
    }
    return mLinks[static_cast<size_t>(index)].Object;
}

void CTail::Clear()
{
    mLinks.clear();
    mPath.Clear();
}

void CTail::Update()
{
    if (!mOwner)
        return;
    const Vector2 ownerPos = mOwner->GetPos();
    mPath.Add(ownerPos);

    // Link i's object sits at the sum of the spacings of links 0 to i along the recorded path.
    float along = 0.0f; // world units from the owner along the path
    Vector2 previous = ownerPos;
    for (size_t i = 0; i < mLinks.size();) {
        STailLink& link = mLinks[i];
        if (!link.Object) {
            // With TargetSpacing 60 the link loses 0.6 a tick and is erased once its spacing drops
            // below 0; the continue skips ++i because the erase shifts the next link into slot i.
            link.Spacing -= link.TargetSpacing * kShrinkPerTick;
            if (link.Spacing < 0.0f) {
                mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        } else if (link.Spacing < link.TargetSpacing) {
            // Each tick closes 5% of the gap: from 0 toward 60 it grows by 3, then by 2.85, and so
            // on; the min keeps it from overshooting.
            link.Spacing = std::min(link.Spacing + (link.TargetSpacing - link.Spacing) * kGrowPerTick, link.TargetSpacing);
        }
        along += link.Spacing;

        const Vector2 toPrevious = previous - link.Pos;
        const float stretch = toPrevious.Length();
        // The link moves 30% of the way beyond its spacing toward the previous point: 100 away at
        // spacing 60 moves it 12 units.
        if (stretch > link.Spacing)
            link.Pos = link.Pos + toPrevious * (kChainPull * (stretch - link.Spacing) / stretch);
        previous = link.Pos;

        if (link.Object) {
            const Vector2 target = mPath.GetPoint(along, ownerPos);
            CheckVector2(target);
            if (link.Jumping) {
                const Vector2 from = link.Object->GetPos();
                // The fraction JumpTime/2 applies to the object's current position each tick, so
                // the glide speeds up; JumpTime grows by 0.01 a tick, and at 1 the object lands on
                // the target, so Jumping ends after about 200 ticks.
                PlaceObject(link.Object, from + (target - from) * (link.JumpTime * 0.5f));
                link.JumpTime += kJumpStep;
                if (link.JumpTime > kJumpEnd)
                    link.Jumping = false;
            } else {
                PlaceObject(link.Object, target);
            }
        }
        ++i;
    }
}
