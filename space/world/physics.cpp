// Physics bodies and the world step: awake discs move in sub-steps against the collision lines, tell their
// listeners (or bounce), report overlapping pairs and fall asleep when slow.
#include "space/world/physics.h"

#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/world/command_buffer.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

#include <cmath>

namespace Physics {

bool gDebugPhysics = false;
int BodyListLock = 0;
int gStepNumber = 0;

// The awake list and the cursor of the pass that walks it. Listeners (code outside this file) change both
// through the body operations while a pass runs, so they have external linkage: a file-local variable lets
// the optimiser keep its value in a register across the listener call (seen with GCC 12 at -O3).
SBody* gAwakeHead = nullptr;
// The body being handled and the one to handle next. Every unlink moves Next on and a destroyed body
// clears Current, so listeners may disable, sleep or delete any body.
struct SWalk {
    SBody* Current = nullptr;
    SBody* Next = nullptr;
};
SWalk gWalk;

namespace {

// One game tick (seconds).
constexpr float kTick = 0.01f;
constexpr int kMaxSubSteps = 12;
static_assert(SPassedLines::kMax >= kMaxSubSteps, "room for a line passed in every sub-step");
// Time left (fraction of the tick) below which a body has finished its tick.
constexpr float kTimeDone = 0.0001f;
// Squared speed (units²/s²) below which a body sleeps, and from which a velocity wakes it.
constexpr float kSleepSpeedSq = 1.0f / 1024.0f;
// Pair searches look this far around the owner's box (units).
constexpr float kPairMargin = 8.0f;
// Everything but inactive entities and the static tree.
constexpr unsigned kPairInclude = ~static_cast<unsigned>(ETF_Inactive | ETF_StaticTree);
// The contact line drawn under DebugPhysics is this many times the unit normal.
constexpr float kDebugNormalLength = 2.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The limit of CheckVector2 (units or units per second).
constexpr float kMaxCoordinate = 99999.0f;

bool IsValid(const Vector2& v)
{
    return v.x > -kMaxCoordinate && v.x < kMaxCoordinate && v.y > -kMaxCoordinate && v.y < kMaxCoordinate;
}

SContacts OneContact(const SContact& contact)
{
    SContacts record;
    record.Count = 1;
    record.Contacts[0] = contact;
    return record;
}

} // namespace

SBody::SBody(Scene::CEntity* owner, float radius) : mOwner(owner), mRadius(radius), mLastPairStep(gStepNumber - 1)
{
}

SBody::~SBody()
{
    Unlink();
    if (gWalk.Current == this)
        gWalk.Current = nullptr;
}

bool SBody::IsAwake() const
{
    return mPrev != nullptr || gAwakeHead == this;
}

void SBody::Wake()
{
    if (!mEnabled || IsAwake())
        return;
    mNext = gAwakeHead;
    if (gAwakeHead)
        gAwakeHead->mPrev = this;
    gAwakeHead = this;
}

void SBody::Unlink()
{
    if (!IsAwake())
        return;
    if (gWalk.Next == this)
        gWalk.Next = mNext;
    if (mPrev)
        mPrev->mNext = mNext;
    else
        gAwakeHead = mNext;
    if (mNext)
        mNext->mPrev = mPrev;
    mPrev = nullptr;
    mNext = nullptr;
}

void SBody::SetVelocity(const Vector2& velocity)
{
    CheckVector2(velocity);
    // A velocity the check refused would carry the owner off the world (or to NaN) on the next step.
    if (!IsValid(velocity) || !mEnabled)
        return;
    mVelocity = velocity;
    if (velocity.LengthSq() >= kSleepSpeedSq)
        Wake();
}

void SBody::SetEnabled(bool enabled)
{
    if (enabled) {
        mEnabled = true;
        Wake();
        return;
    }
    SetVelocity(Vector2(0, 0));
    Unlink();
    mEnabled = false;
}

void SBody::SetPosition(const Vector2& position)
{
    mOwner->SetPos(position);
    Wake();
}

void SBody::SubSteps()
{
    if (!mEnabled)
        return;
    Vector2 p = mOwner->GetPos();
    if (!mLineCollision) {
        p += mVelocity * (kTick * mTimeScale);
    } else {
        float timeLeft = 1.0f;
        bool finished = false;
        SPassedLines passed;
        for (int i = 0; i < kMaxSubSteps && !finished; ++i) {
            const Vector2 d = mVelocity * (kTick * mTimeScale) * timeLeft;
            SContact contact;
            unsigned hitLine = 0;
            const float f = SweepCirclePast(p, mRadius, d, mCollisionMask, mMaterialFilter, passed, contact, hitLine);
            if (f < 0.0f) {
                p += d;
                finished = true;
                break;
            }
            if (gDebugPhysics) {
                ::DebugDraw::SetColor(kWhite);
                ::DebugDraw::AddLine(contact.Point, contact.Point + contact.Normal * kDebugNormalLength);
            }
            p += d * f;
            // The fraction is of this sub-step's displacement, yet it comes off the whole tick's time.
            timeLeft = timeLeft - f;
            if (mListener) {
                mListener->OnContact(OneContact(contact));
                if (gWalk.Current != this)
                    return; // destroyed by the listener
                if (!mEnabled) {
                    finished = true;
                    break;
                }
            } else {
                const Vector2 v = mVelocity;
                const Vector2& n = contact.Normal;
                SetVelocity(v - n * (2.0f * v.Dot(n)));
            }
            if (auto* lineOwner = dynamic_cast<IBodyListener*>(contact.Other)) {
                SContact mirrored = contact;
                mirrored.Other = mOwner;
                mirrored.Normal = -contact.Normal;
                lineOwner->OnContact(OneContact(mirrored));
                if (gWalk.Current != this)
                    return;
            }
            // Nobody turned the body away from the line (a trigger line only reports the crossing): it goes
            // on through that line, or the next sweep would stop it at the same spot with no time spent.
            if (mVelocity.Dot(contact.Normal) <= 0.0f)
                passed.Add(hitLine);
            finished = !(timeLeft > kTimeDone);
        }
        // All sub-steps used with time still left.
        if (!finished)
            LogWarn("Too much iterations, time left %3.3f\n", timeLeft);
    }
    if (mEnabled)
        mOwner->SetPos(p);
    else
        mOwner->ResetPos(p);
}

void SBody::SearchPairs()
{
    mLastPairStep = gStepNumber;
    BBox box = mOwner->GetWorldBox();
    box.minX -= kPairMargin;
    box.minY -= kPairMargin;
    box.maxX += kPairMargin;
    box.maxY += kPairMargin;
    const Scene::SQueryResult found = Scene::FindEntities(box, kPairInclude, ETF_Inactive);
    for (unsigned i = 0; i < found.GetSize(); ++i) {
        auto* other = dynamic_cast<SBody*>(found.Get(i)->GetBody());
        if (!other || !other->mEnabled || other->mLastPairStep == gStepNumber)
            continue;
        const Vector2 from = mOwner->GetPos();
        const Vector2 to = other->mOwner->GetPos();
        const Vector2 delta = to - from;
        const float reach = mRadius + other->mRadius;
        if (reach * reach > delta.LengthSq()) {
            // Owners at one point have no direction between them; any unit vector will do.
            Vector2 n = delta.LengthSq() > 0.0f ? delta : Vector2(1, 0);
            n.Normalize();
            SContact contact;
            contact.Point = (from + to) * 0.5f;
            contact.Side = 0;
            contact.Material = kNoMaterial;
            // Read before this body's listener runs, which may delete the other body.
            IBodyListener* otherListener = other->mListener;
            Scene::CEntity* otherOwner = other->mOwner;
            if (mListener) {
                contact.Other = otherOwner;
                contact.Normal = -n;
                mListener->OnContact(OneContact(contact));
                if (gWalk.Current != this)
                    return;
            }
            if (otherListener) {
                contact.Other = mOwner;
                contact.Normal = n;
                otherListener->OnContact(OneContact(contact));
                if (gWalk.Current != this)
                    return;
            }
        }
        if (!mEnabled)
            break;
    }
}

std::unique_ptr<SBody> CreateBody(Scene::CEntity* owner, float radius)
{
    CHECK(!BodyListLock && "attempt to change body list while processing");
    auto body = std::make_unique<SBody>(owner, radius);
    body->SetListener(dynamic_cast<IBodyListener*>(owner));
    return body;
}

SBody* GetAwakeHead()
{
    return gAwakeHead;
}

void Step()
{
    ++gStepNumber;
    ++BodyListLock;
    // Bodies woken meanwhile go in at the head, behind the walk: they move from the next step on.
    for (SBody* body = gAwakeHead; body; body = gWalk.Next) {
        gWalk.Current = body;
        gWalk.Next = body->mNext;
        body->SubSteps();
    }
    for (SBody* body = gAwakeHead; body; body = gWalk.Next) {
        gWalk.Current = body;
        gWalk.Next = body->mNext;
        if (body->mBodyCollision)
            body->SearchPairs();
        if (gWalk.Current != body)
            continue;
        if (body->mVelocity.LengthSq() < kSleepSpeedSq) {
            body->mVelocity = Vector2(0, 0);
            body->Unlink();
        }
    }
    gWalk = SWalk();
    if (gDebugPhysics) {
        for (SBody* body = gAwakeHead; body; body = body->mNext) {
            ::DebugDraw::SetColor(MakeDebugColor(static_cast<int>(body->mOwner->GetSequence())).Uint);
            ::DebugDraw::AddCircle(body->mOwner->GetPos(), body->mRadius);
        }
    }
    --BodyListLock;
}

} // namespace Physics
