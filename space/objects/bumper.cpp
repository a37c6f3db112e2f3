// The bumper: where a contact enters its circle, the push away from it, and the animation of one hit.
#include "space/objects/bumper.h"

#include <cmath>

#include "space/flow/game_context.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/sound.h"

SBumperTweaks gBumperTweaks;

void RegisterBumperTweaks()
{
    RegisterObjectTweak("BumperTime", &gBumperTweaks.Time, "Bumper");
    RegisterObjectTweak("BumperSpeed", &gBumperTweaks.Speed, "Bumper");
}

CBumper* CBumper::Create()
{
    return new CBumper(BumperNames::kLarge, 64.0f);
}

CBumper* CBumper::CreateSmall()
{
    return new CBumper(BumperNames::kSmall, 40.0f);
}

CBumper::CBumper(const char* animation, float radius)
    : Scene::CBodyAnimEntity(false), mRadius(radius), mSoundName(animation)
{
    // The body's radius is the same mRadius that OnContact uses to decide whether a contact's
    // centre is inside the disc.
    mBody = Physics::CreateBody(this, radius);
    mAnim->SetLayer(-101);
    mAnim->SetAnimation(animation);
}

CBumper::~CBumper() = default;

void CBumper::Load(LevelLoader::SLoadContext& context)
{
    // The scene box is half the animation's size on each side of the placement, not the body
    // radius; a 128 by 96 look gives a box of plus or minus 64 by plus or minus 48.
    const Animation::SSize size = mAnim->GetSize();
    const float halfWidth = static_cast<float>(size.Width) * 0.5f;
    const float halfHeight = static_cast<float>(size.Height) * 0.5f;
    Scene::AddEntity(BBox(-halfWidth, -halfHeight, halfWidth, halfHeight), LevelObjects::ReadPlacement(context.Config),
                     this);
}

void CBumper::Reset()
{
    // The look rests on its first frame, paused, until a contact unpauses it.
    mAnim->SetTime(0);
    mAnim->SetPaused(1);
}

void CBumper::Rewound(void*, Animation::IInstance* instance)
{
    instance->SetTime(0);
    instance->SetPaused(1);
}

void CBumper::OnContact(const Physics::SContacts& contacts)
{
    // At most the first eight contacts of one call are handled, however large Count is.
    for (int i = 0; i < contacts.Count && i < 8; ++i) {
        const Physics::SContact& contact = contacts.Contacts[i];
        Scene::CEntity* other = contact.Other;
        if (!other)
            continue;
        auto* creeper = dynamic_cast<ICreeper*>(other);
        // The drone is recognised by pointer equality with gPlayerEntity; any other entity that is
        // not a creeper is ignored.
        const bool drone = other == gPlayerEntity;
        Physics::IBody* body = other->GetBody();
        if ((!creeper && !drone) || !body)
            continue;
        const Vector2 d = other->GetPos() - GetPos();
        const Vector2 v = body->GetVelocity();
        // Only an entity whose centre is inside the disc and whose velocity runs along the contact
        // normal is handled; one already moving away keeps its velocity.
        if (d.LengthSq() >= mRadius * mRadius || contact.Normal.Dot(v) <= 0.0f)
            continue;
        // Where the entity's way came into the circle: it leaves straight away from the centre there.
        Vector2 entry;
        RayCircleIntersection(GetPos(), entry, v, other->GetPos(), mRadius * mRadius);
        Vector2 n = entry - GetPos();
        // An entry point at the very centre is left unnormalised, so the push direction is then
        // zero.
        if (std::fabs(n.x) + std::fabs(n.y) > 0.001f)
            n.Normalize();
        // Creepers get a push with the sound. The drone is fired at kLaunchSpeed during play, with
        // a speed envelope and the sound. In any other game state it is only turned outward at its
        // own speed, so a drone at 300 units per second leaves at 300, silently.
        if (creeper) {
            creeper->Push(n);
            Sound::Play(mSoundName, 1, false);
        } else if (GameState == EGS_Playing) {
            body->SetVelocity(n * kLaunchSpeed);
            if (gPlayer)
                gPlayer->AddSpeedEnvelope(0, this, SEnvelope{gBumperTweaks.Speed, 0.01f, 0.5f, gBumperTweaks.Time});
            Sound::Play(mSoundName, 1, false);
        } else {
            body->SetVelocity(n * v.Length());
        }
        // Every handled contact restarts the look and arms Rewound, so the animation plays through
        // once and then parks on frame 0.
        mAnim->SetPaused(0);
        mAnim->SetFinishCallback(this, Rewound);
    }
}
