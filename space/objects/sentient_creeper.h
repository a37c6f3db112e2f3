// The sentient creeper: hunts the drone, steers round walls and its fellows, flees after a hit, is thrown by
// bumpers and takes a mine with it when it touches one.
#pragma once

#include "space/objects/creeper.h"

class CSentientCreeper : public CHostile, public ICreeper {
public:
    // Cruising speed it eases back to (world units per second).
    static constexpr float kSpeed = 100.0f;
    // How far ahead it looks for walls (world units).
    static constexpr float kLookAhead = 150.0f;
    // Ticks a bumper's push steers nothing.
    static constexpr int kPushTicks = 30;

    static CSentientCreeper* Create();
    CSentientCreeper();

    bool Update() override;
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;
    void OnContact(const Physics::SContacts& contacts) override;
    void Die(const Physics::SContact& contact, bool byPlayer) override;
    // The knock; an invisible drone's touch also sends it off in a random direction.
    void OnCollision(const Physics::SContact& contact) override;
    void OnHitPlayer() override;
    // A bumper throws it: velocity 1000 times the impulse, no steering for a while.
    void Push(const Vector2& impulse) override;

    int GetHitTimer() const { return mHitTimer; }
    int GetPushTimer() const { return mPushTimer; }

private:
    // Turns the unit heading away from a wall ahead; true when there was one.
    bool AvoidWalls(Vector2& v) const;
    // Steers the heading away from the enemies close ahead.
    void Separate(Vector2& v, bool wallSeen) const;

    int mFrameAcc = 0;
    int mHitTimer = 0;
    int mPushTimer = 0;
};
