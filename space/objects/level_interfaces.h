// The capabilities level objects, the drone and the game flow reach one another through, found by a dynamic
// cast of a Scene::CEntity; the type-flag bits are in space/world/type_flags.h.
#pragma once

#include "space/foundation/math_helpers.h"
#include "space/world/type_flags.h"

namespace Scene {
class CEntity;
}

// A pickup the drone collects.
class IBonus {
public:
    virtual ~IBonus() = default;
    virtual bool IsTaken() = 0;
    // 0 star, 1 time bonus, 2 invisibility, 3 berserk, 4 magnet.
    virtual int GetKind() = 0;
};

// What the drone's magnet pulls.
class IMagnetAttractable {
public:
    virtual ~IMagnetAttractable() = default;
    // Polled every tick of a pull; true ends the pull and starts the holding phase.
    virtual bool IsAbsorbed() = 0;
    // How far from the catch point towards the magnet the object is at pull time t (0..1).
    virtual float GetPull(float t) = 0;
    // The magnet's catch zone touched a free object; mode is the magnet's state (1 active, 2 standby).
    // False refuses the catch.
    virtual bool StartAttraction(int mode) = 0;
    // The holding phase has lasted the magnet's hold time.
    virtual void OnAttractionEnd() = 0;
    // Free to be caught: set at reset, cleared by the magnet while it holds the object.
    virtual bool IsAttractable() = 0;
    virtual void SetAttractable(bool attractable) = 0;
};

// An object the boss can take out of play; while suspended its type flags are exactly ETF_Inactive.
class ISuspendable {
public:
    virtual ~ISuspendable() = default;
    virtual void SetSuspended(bool suspended) = 0;
};

class IStar {
public:
    virtual ~IStar() = default;
    virtual bool IsCollected() = 0;
    // Only for a collected star: makes it collectable again.
    virtual void Restore() = 0;
    // t from 0 to 1 fades the star's colour, glow and frame.
    virtual void SetBlend(float t) = 0;
};

class IDoor {
public:
    virtual ~IDoor() = default;
    virtual void SetClosed(bool closed) = 0;
    virtual bool IsClosed() = 0;
    // The door's tint, 0xRRGGBB.
    virtual unsigned GetColor() = 0;
    // 0 while closed, growing by 0.1 each tick while open.
    virtual float GetPhase() = 0;
};

class IDoorKey {
public:
    virtual ~IDoorKey() = default;
    // 0 lying, 1 carried, 2 flying, 3 delivered (setting 3 disables the key's body and hides it).
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    // The key flies to the point (state 2).
    virtual void FlyTo(const Vector2& point) = 0;
    // 0 multi-coloured, 1 red, 2 green, 3 blue; a door compares it with its index.
    virtual int GetColor() = 0;
};

class IStickPoint {
public:
    virtual ~IStickPoint() = default;
    // 0 inactive, 1 active, 2 possible target; any other value is a failed check.
    virtual void SetState(int state) = 0;
    // Starts the point's highlight effect once.
    virtual void Highlight() = 0;
};

class IRampPiece {
public:
    virtual ~IRampPiece() = default;
    // 0 switches the glow off, 1 to 255 sets its strength.
    virtual void SetGlow(int alpha) = 0;
    // The neighbouring pieces of the same ramp, null at the ends.
    virtual IRampPiece* GetNext() = 0;
    virtual IRampPiece* GetPrev() = 0;
};

// Handed by its owner to the spark system it feeds; not found by a cast.
class IPushSpawn {
public:
    virtual ~IPushSpawn() = default;
    // A random point where the owner's particles are born.
    virtual Vector2 GetSpawnPoint() = 0;
};

class IPuzzleHost {
public:
    virtual ~IPuzzleHost() = default;
    // Pieces not yet delivered to the host.
    virtual int CountMissingPieces() = 0;
};

// Handed by the question-bonus manager to its bonus pieces; not found by a cast.
class IQBonusMan {
public:
    virtual ~IQBonusMan() = default;
    virtual void OnBonusTouched(int index) = 0;
};

// Handed by a rocket station to its rockets; not found by a cast.
class IStoongerStation {
public:
    virtual ~IStoongerStation() = default;
    // One of the station's rockets is gone.
    virtual void OnRocketGone() = 0;
};

// A homing rocket.
class IStoonger {
public:
    virtual ~IStoonger() = default;
    // The station that launched the rocket.
    virtual IStoongerStation* GetStation() = 0;
    // Seconds since the launch or the rocket's last lock on the drone.
    virtual float GetFlightTime() = 0;
    // The rocket blows up at its next update.
    virtual void Explode() = 0;
};

class IPlayerStart {
public:
    virtual ~IPlayerStart() = default;
    // Ignored after the launch and for a vector whose |x| + |y| is below 1/1024.
    virtual void SetDirection(const Vector2& direction) = 0;
    // A unit vector.
    virtual Vector2 GetDirection() = 0;
    // Launches the drone, once.
    virtual void Launch() = 0;
};

// An enemy a bumper can push; only the ones that steer themselves react.
class ICreeper {
public:
    virtual ~ICreeper() = default;
    virtual void Push(const Vector2& impulse) = 0;
};

class IDamageDealer {
public:
    virtual ~IDamageDealer() = default;
    // Damage done to the target on contact.
    virtual int GetDamage(Scene::CEntity* target) = 0;
    // Told after the dealer destroyed the target; most dealers do nothing.
    virtual void OnDamageDealt(Scene::CEntity* /*target*/) {}
};

// Markers, only cast to.
class IMine {
public:
    virtual ~IMine() = default;
};

class IPuzzle {
public:
    virtual ~IPuzzle() = default;
};

class ICube {
public:
    virtual ~ICube() = default;
};

// The base of intrusively counted objects; the owning handle counts and deletes through the virtual
// destructor when the count falls to 0.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    // Handles that hold the object; starts at 0.
    int mCounter = 0;
};
