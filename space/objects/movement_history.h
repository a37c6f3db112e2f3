// Where the drone has been: a ring of path points one world unit apart, and the drone component that
// records the drone's own path every tick.
#pragma once

#include "space/foundation/math_helpers.h"
#include "space/objects/compound_entity.h"

// The last kCapacity world units of a path, newest point first. A move shorter than one unit stores nothing;
// its remainder counts towards the next move.
struct SPathHistory {
    static constexpr int kCapacity = 2000;

    Vector2 Points[kCapacity];
    int Head = 0;  // index of the newest point
    int Count = 0; // 0 .. kCapacity

    // Stores points one unit apart from the newest point up to p. Only the last kCapacity of them can be kept,
    // so a long jump stores those alone; a non-finite point is ignored.
    void Add(const Vector2& p);
    // The point `distance` units back along the path. Past the oldest point the oldest is returned after a
    // warning; an empty history is a failed check and gives `whenEmpty` (the owner's position).
    Vector2 GetPoint(float distance, const Vector2& whenEmpty) const;
    void Clear() { Head = Count = 0; }
};

// The drone's third component: the drone's path of the last 2000 units, reset with the drone.
class CoMovementHistory : public CComponent<CCompoundEntity> {
public:
    using CComponent::CComponent;
    void OnMessage(int id, void* payload) override;
    const SPathHistory& GetHistory() const { return mHistory; }
    // The point `distance` units back along the drone's path; the drone's position while nothing is stored.
    Vector2 GetPoint(float distance) const { return mHistory.GetPoint(distance, mOwner->GetPos()); }

private:
    SPathHistory mHistory;
};
