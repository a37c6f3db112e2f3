// The magnet component, its catch circle entity and its table of caught objects: standby and active states,
// the pull and hold of each object, the glow and the background sound that rises at the end.
#include "space/objects/player_magnet.h"

#include <algorithm>
#include <cmath>

#include "space/flow/game_context.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/world/animation.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

// Runs the drone's magnet once per tick. The component keeps a catch circle owned by the scene on
// the drone and gives it a new body whenever the state switches between standby and active. The
// circle's contact callback fills the table of caught objects. Each caught object is pulled from
// its catch point toward the drone until it reports itself absorbed, then wobbles around that
// point with a decaying wave, and is put back and freed once the hold ends. Messages only request
// a state, which the next Tick applies, and Tick does nothing until Reset has created the circle.
SMagnetTweaks gMagnetTweaks;
// With the default FrequencyEnd of 10 this is (4 x 10)^(-1/3), about 0.2924 seconds, until
// RegisterMagnetTweaks recomputes it.
float gMagnetAttractionEnd = 0.2924f;

namespace {

// The circle's box never shrinks below this half size; SetRadius widens it only for a larger
// radius.
constexpr float kDummyHalfBox = 128.0f; // world units
constexpr float kBackgroundFade = 0.1f; // seconds
constexpr int16_t kGlowLayer = 10;      // behind the drone and its trail

// An object with a physics body is moved through the body; an object without one is moved as an
// entity.
void Place(Scene::CEntity* object, const Vector2& at)
{
    if (Physics::IBody* body = object->GetBody())
        body->SetPosition(at);
    else
        object->SetPos(at);
}

} // namespace

void RegisterMagnetTweaks()
{
    RegisterObjectTweak("MagnetObjectAdhesionTime", &gMagnetTweaks.ObjectAdhesionTime, "Magnet");
    RegisterObjectTweak("MagnetOwnAdhesionTime", &gMagnetTweaks.OwnAdhesionTime, "Magnet");
    RegisterObjectTweak("MagnetTwitchTime", &gMagnetTweaks.TwitchTime, "Magnet");
    RegisterObjectTweak("MagnetFrequencyEnd", &gMagnetTweaks.FrequencyEnd, "Magnet");
    RegisterObjectTweak("MagnetTwitchAlphaDecrement", &gMagnetTweaks.TwitchAlphaDecrement, "Magnet");
    RegisterObjectTweak("MagnetLifeTime", &gMagnetTweaks.LifeTime, "Magnet");
    RegisterObjectTweak("MagnetDisappearTime", &gMagnetTweaks.DisappearTime, "Magnet");
    RegisterObjectTweak("MagnetStandbyCollisionR", &gMagnetTweaks.StandbyCollisionR, "Magnet");
    RegisterObjectTweak("MagnetActiveCollisionR", &gMagnetTweaks.ActiveCollisionR, "Magnet");
    RegisterObjectTweak("MagnetObjectsCount", &gMagnetTweaks.ObjectsCount, "Magnet");
    RegisterObjectTweak("MagnetPitchTime", &gMagnetTweaks.PitchTime, "Magnet");
    RegisterObjectTweak("MagnetPitchMaxSteps", &gMagnetTweaks.PitchMaxSteps, "Magnet");
    // The wobble cos(2 pi f t^3) first crosses its centre where f t^3 = 1/4.
    gMagnetAttractionEnd = std::exp(-std::log(4.0f * gMagnetTweaks.FrequencyEnd) / 3.0f);
}

// Example: frequency 10, decay 5 and t = 0.2924 give 2 pi x 10 x 1/40 = pi/2, so the cosine is 0
// and the object sits on its catch point; at t = 0 the whole offset is returned.
Vector2 DampedWaveScale(const Vector2& offset, float frequency, float decay, float t)
{
    return offset * (std::cos(kTwoPi * frequency * t * t * t) / std::exp(decay * t));
}

// ---- catch circle ------------------------------------------------------------------------------------------

CDummyBody::CDummyBody() : Scene::CEntity(false) {}

CDummyBody::~CDummyBody() = default;

// Contacts are passed on only while a callback is set; the magnet's destructor clears it, so later
// contacts are dropped.
void CDummyBody::OnContact(const Physics::SContacts& contacts)
{
    if (mCallback)
        mCallback(mUserData, contacts);
}

void CDummyBody::SetCallback(void* userData, ContactCallback callback)
{
    mUserData = userData;
    mCallback = callback;
}

void CDummyBody::SetRadius(float radius)
{
    // Assigning the new body releases the previous one through the unique pointer. Example: the
    // default active radius of 300 gives a half box of 300, and the standby radius of 50 keeps it
    // at 128.
    mBody = Physics::CreateBody(this, radius);
    mBody->SetBodyCollision(true);
    // The pair search looks only inside the box: it must hold the whole circle.
    const float half = std::max(kDummyHalfBox, radius);
    SetPosAndBounds(GetPos(), BBox(-half, -half, half, half));
}

// ---- table -------------------------------------------------------------------------------------------------

SMagnetTable::SMagnetTable(int capacity) : Entries(static_cast<size_t>(std::max(capacity, 1))) {}

bool SMagnetTable::Insert(Scene::CEntity* object, IMagnetAttractable* attractable)
{
    // The capacity test comes before the duplicate search, so a full table returns false even for
    // an object it already holds.
    if (Count >= GetCapacity())
        return false;
    for (const SMagnetEntry& entry : Entries)
        if (entry.Object == object)
            return true;
    // Free slots are searched from the back of the vector, so the first objects caught fill its
    // end.
    for (auto it = Entries.rbegin(); it != Entries.rend(); ++it) {
        if (it->Object)
            continue;
        *it = SMagnetEntry();
        it->Object = object;
        it->Attractable = attractable;
        it->Start = object->GetPos();
        ++Count;
        return true;
    }
    return false;
}

// Only the object pointers are cleared; the other fields stay stale until Insert overwrites the
// whole entry.
void SMagnetTable::Clear()
{
    for (SMagnetEntry& entry : Entries)
        entry.Object = nullptr;
    Count = 0;
}

// ---- component ---------------------------------------------------------------------------------------------

CMagnet::CMagnet(CCompoundEntity* owner)
    : CComponent<CCompoundEntity>(owner), mGlow(Animation::CreateInstance(owner)), mTable(gMagnetTweaks.ObjectsCount)
{
    // The glow stays hidden until ChangeState enters the active state.
    mGlow->SetAnimation("magnet_active");
    mGlow->SetLayer(kGlowLayer);
    mGlow->SetVisible(false);
}

CMagnet::~CMagnet()
{
    // The circle stays in the scene until it is cleared; it must not call a magnet that is gone.
    if (mDummy)
        mDummy->SetCallback(nullptr, nullptr);
    // Also fades the looping background sound if a voice id is still held.
    FadeBackground();
}

void CMagnet::FadeBackground()
{
    // A value of -1 means no voice. The id is dropped even when no fade started, so a second call
    // does nothing.
    if (mBackgroundVoice != -1)
        Sound::FadeOut(mBackgroundVoice, kBackgroundFade);
    mBackgroundVoice = -1;
}

void CMagnet::OnMessage(int id, void* payload)
{
    switch (id) {
    case PM_Reset:
        Reset();
        break;
    case PM_CollectAnimations:
        CCompoundEntity::AddAnimation(*static_cast<SAniCollection*>(payload), mGlow.get());
        break;
    case PM_Update:
        Tick();
        break;
    case PM_MagnetBonus:
        // This is only a request; the switch happens in the next Tick through ChangeState.
        mRequestedState = eS_Active;
        break;
    case PM_Death:
        mRequestedState = eS_Standby;
        if (mState != eS_Standby)
            FadeBackground();
        break;
    case PM_AcceptPickup: {
        auto& pickup = *static_cast<SAcceptPickupMsg*>(payload);
        // Only pickups of kind 4 are answered; any other kind leaves the message as it came.
        if (pickup.Kind != 4)
            break;
        // One magnet bonus a period; the same one may ask again.
        if (!mAcceptedBonus) {
            mAcceptedBonus = pickup.Pickup;
            pickup.Accept = true;
        } else {
            // A different bonus is refused until mAcceptedBonus is cleared, at the end of the
            // active state or on Reset.
            pickup.Accept = pickup.Pickup == mAcceptedBonus;
        }
        break;
    }
    default:
        break;
    }
}

void CMagnet::Reset()
{
    const Vector2 pos = mOwner->GetPos();
    if (!mDummy) {
        // Runs inside the scene's reset walk, which goes by index and so also reaches the new entity.
        mDummy = new CDummyBody();
        Scene::AddEntity(BBox(-kDummyHalfBox, -kDummyHalfBox, kDummyHalfBox, kDummyHalfBox), pos, mDummy);
        mDummy->SetCallback(this, OnDummyContact);
    }
    // Without a body the circle touches nothing. Setting mState to none with a standby request
    // makes the next Tick call ChangeState, which builds the standby body.
    mDummy->RemoveBody();
    mDummy->ResetPos(pos);
    mTable.Clear();
    mState = eS_None;
    mAcceptedBonus = nullptr;
    mRequestedState = eS_Standby;
    FadeBackground();
}

void CMagnet::OnDummyContact(void* self, const Physics::SContacts& contacts)
{
    auto* magnet = static_cast<CMagnet*>(self);
    // At most eight contacts per call are examined. An object is marked unattractable only when it
    // agrees to start and the table takes it, so a full table leaves it free to be caught later.
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        Scene::CEntity* other = contacts.Contacts[i].Other;
        auto* attractable = dynamic_cast<IMagnetAttractable*>(other);
        if (!attractable || !attractable->IsAttractable())
            continue;
        if (attractable->StartAttraction(magnet->mState) && magnet->mTable.Insert(other, attractable))
            attractable->SetAttractable(false);
    }
}

void CMagnet::Tick()
{
    if (!mDummy)
        return; // not reset yet: nothing to follow the drone
    const Vector2 pos = mOwner->GetPos();
    // Before the first state change, or while the circle has no body, the entity itself is moved;
    // after that its body is moved.
    if (mState == eS_None || !mDummy->GetOwnBody())
        mDummy->SetPos(pos);
    else
        mDummy->GetOwnBody()->SetPosition(pos);

    // While the level is finishing, the background sound is faded on every tick.
    if (GameState == EGS_Finishing)
        FadeBackground();
    if (mRequestedState != mState)
        ChangeState();
    Attract(pos);
    if (mState == eS_Active && gMagnetTweaks.LifeTime > 0.0f)
        AgeActiveState();
}

void CMagnet::ChangeState()
{
    if (mRequestedState == eS_None) {
        LevelObjects::ReportCheck("co_magnet", 281, "NewState != eS_None");
        mRequestedState = eS_Standby;
    }
    mState = mRequestedState;
    if (mState == eS_Active) {
        // A new voice starts only when none is playing, so a voice that is still sounding is kept.
        if (mBackgroundVoice == -1 || !Sound::IsPlaying(mBackgroundVoice))
            mBackgroundVoice = Sound::Play("magnet_background", 0, true);
        mGlow->SetVisible(true);
        // -1 is alpha 255 over white, the same layout AgeActiveState builds.
        mGlow->SetColor(-1);
        mActiveTime = 0.0f;
    } else {
        FadeBackground();
        mGlow->SetVisible(false);
    }
    // Every state change gives the circle a new body of that state's radius.
    mDummy->SetRadius(mState == eS_Active ? gMagnetTweaks.ActiveCollisionR : gMagnetTweaks.StandbyCollisionR);
}

void CMagnet::AgeActiveState()
{
    mActiveTime += kObjectTick;
    const float left = gMagnetTweaks.LifeTime - mActiveTime;
    int alpha = 255;
    // Example with DisappearTime 2: one second left gives 1 + int(254 x 0.5) = 128, and zero left
    // gives 1, so the glow never reaches 0 alpha before the end.
    if (left < gMagnetTweaks.DisappearTime && gMagnetTweaks.DisappearTime > 0.0f)
        alpha = 1 + static_cast<int>(254.0f * std::max(left, 0.0f) / gMagnetTweaks.DisappearTime);
    mGlow->SetColor(static_cast<int>((static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu));
    // The end is only requested here; the glow is hidden and the body resized by ChangeState on
    // the next tick.
    if (mActiveTime >= gMagnetTweaks.LifeTime) {
        if (GameState == EGS_Playing)
            Sound::Play("magnet_end", 0, false);
        mRequestedState = eS_Standby;
        FadeBackground();
        mAcceptedBonus = nullptr;
        return;
    }
    // Example with PitchTime 2 and PitchMaxSteps 5: half a second left gives pitch (1 - 0.25) x 5
    // = 3.75 steps and volume 0.25.
    if (left < gMagnetTweaks.PitchTime && mBackgroundVoice != -1) {
        Sound::SetPitch(mBackgroundVoice, (1.0f - left / gMagnetTweaks.PitchTime) * gMagnetTweaks.PitchMaxSteps);
        Sound::SetVolume(mBackgroundVoice, left / gMagnetTweaks.PitchTime);
    }
}

void CMagnet::Attract(const Vector2& to)
{
    for (SMagnetEntry& entry : mTable.Entries) {
        if (!entry.Object)
            continue;
        entry.Time += kObjectTick;
        // In phase 0 the object sits on the line from its catch point to the drone, at the
        // fraction GetPull returns. k rises from 0 to 1 over ObjectAdhesionTime, so 0.25 s into a
        // 0.5 s adhesion it is 0.5.
        if (entry.Phase == 0) {
            if (entry.Attractable->IsAbsorbed()) {
                // The hold starts with its clock at 0 and an offset equal to how far the object
                // had travelled from its catch point, which the wobble then decays.
                entry.Phase = 1;
                entry.Time = 0.0f;
                entry.Offset = entry.Object->GetPos() - entry.Start;
            } else {
                const float k = gMagnetTweaks.ObjectAdhesionTime > 0.0f
                                    ? std::min(entry.Time / gMagnetTweaks.ObjectAdhesionTime, 1.0f)
                                    : 1.0f;
                Place(entry.Object, entry.Start + (to - entry.Start) * entry.Attractable->GetPull(k));
            }
            continue;
        }
        // OnAttractionEnd is sent at most once per entry, when the hold passes the wobble's first
        // centre crossing.
        if (entry.Time >= gMagnetAttractionEnd && !entry.Notified) {
            entry.Attractable->OnAttractionEnd();
            entry.Notified = true;
        }
        if (entry.Attractable->IsAttractable())
            continue; // let go by someone else: left as it is
        // The hold lasts PitchTime seconds, 2 by default.
        if (entry.Time <= gMagnetTweaks.PitchTime) {
            Place(entry.Object, entry.Start + DampedWaveScale(entry.Offset, gMagnetTweaks.FrequencyEnd,
                                                              gMagnetTweaks.TwitchAlphaDecrement, entry.Time));
            continue;
        }
        // After the hold the object becomes catchable again, is put back on its catch point and
        // its slot is freed.
        entry.Attractable->SetAttractable(true);
        Place(entry.Object, entry.Start);
        entry.Object = nullptr;
        --mTable.Count;
        if (mTable.Count < 0)
            LevelObjects::ReportCheck("co_magnet", 204, "Count >= 0");
    }
}

void CMagnet::AddStateHash(SStateHash& hash) const
{
    // Only occupied entries are hashed, and the accepted bonus only as whether one is set, so no
    // address enters the hash.
    hash.Add(mState);
    hash.Add(mRequestedState);
    hash.Add(mActiveTime);
    hash.Add(mTable.Count);
    for (const SMagnetEntry& entry : mTable.Entries) {
        if (!entry.Object)
            continue;
        hash.Add(entry.Start);
        hash.Add(entry.Offset);
        hash.Add(entry.Phase);
        hash.Add(entry.Time);
        hash.Add(entry.Notified);
    }
    hash.Add(mAcceptedBonus != nullptr);
}
