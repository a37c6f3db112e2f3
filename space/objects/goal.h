// The finish line: the shared goal model placed where the level says; the drone touching its lines while the
// level is played wins the level and spirals into the goal's centre.
//
// Every "goal_" element places the shared model levels/goal.ld, which lies among the levels but is none: the data
// check reads it as the goal model. Goals, like blocks, add their collision lines while they load, so tests that
// reset one build the lines first (Physics::CreateRuntimeData), as a level load does.
#pragma once

#include "space/world/physics.h"
#include "space/world/scene.h"

class LuaConfig;

class CGoal : public Scene::CEntity, public Physics::IBodyListener {
public:
    // The goal's lines are of this material (level id 6).
    static constexpr int kMaterial = 2002;

    // Places a goal at the element's "Transform" with the lines and decor bands of "levels/goal.ld"; a model
    // that cannot be read or run is left in the context's FileProblem (the level's load fails) and the goal
    // stays without lines and bands.
    static CGoal* Create(LevelLoader::SLoadContext& context);

    CGoal();
    bool Update() override { return false; }
    unsigned GetTypeFlags() const override { return 0; }
    // Every goal line collides with everything again.
    void Reset() override;
    void OnContact(const Physics::SContacts& contacts) override;

    // Adds the collision lines (owned by the goal) and the decor bands of the model table the cursor stands on.
    void LoadModel(LuaConfig& model);
};
