// The goal star: the celebration of a won level, bursting star-shaped rings of light until the level is left.
#pragma once

#include "space/foundation/math_helpers.h"
#include "space/world/scene.h"

class CGoalStar : public Scene::CEntity {
public:
    // Seven bursts, one every kBurstTicks ticks, then again from the first.
    static constexpr int kBursts = 7;
    static constexpr int kBurstTicks = 10;

    // Adds the star at a world position; the level's one goal star.
    static CGoalStar* Create(const Vector2& pos);

    CGoalStar();
    ~CGoalStar() override;

    bool Update() override;
    void Reset() override;
    void OnAddedToScene() override;
    void AddStateHash(SStateHash& hash) const override;

    int GetBurstCounter() const { return mBurstCounter; }

private:
    int mBurstCounter = 0; // 0 to kBursts x kBurstTicks - 1
};
