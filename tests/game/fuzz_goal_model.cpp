// Fuzz target: the goal model "levels/goal.ld" read from arbitrary Lua text (with an instruction and memory
// budget), a goal placed with it as a level load does (lines merged, bands built, reset), then unloaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "space/foundation/base/error_report.h"
#include "space/objects/entity_factory.h"
#include "space/objects/goal.h"
#include "space/world/fake_3d_item.h"
#include "space/world/obj_tree.h"
#include "space/world/physics.h"
#include "tests/game/fuzz_animation_defs.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    // The static lambda runs once per process, setting up the report handler, folder, animations
    // and the Element table the goal is created from.
    static const bool once = [] {
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        FuzzLua::EnterFolder("goal_model_tree");
        FuzzAnimations::AddDefinition("no_data", 1, 8);
        FuzzAnimations::AddDefinition("decor_light", 10, 24);
        return LuaConfig::Execute("Element = { Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 120.5, -40.25, 0 } }",
                                  "element");
    }();
    // The setup result is checked on every run, so a failed setup traps each input.
    if (!once)
        __builtin_trap();
    // The fuzz bytes become the goal model file before StartInput begins the budget.
    FuzzLua::WriteFile("levels/goal.ld", std::string(reinterpret_cast<const char*>(data), size));
    FuzzLua::StartInput();
    Scene::Init(BBox(-8000, -8000, 8000, 8000));
    Physics::gCollisionBounds = BBox(-4000, -4000, 4000, 4000);
    {
        LuaConfig element;
        element.Open("Element");
        Scene::NamedWaiters waiters;
        LevelLoader::SLoadContext context{element, waiters};
        CGoal::Create(context);
        element.Close();
    }
    // Creating the goal must leave the Lua stack balanced.
    if (lua_gettop(FuzzLua::State()) != 0)
        __builtin_trap();
    // Every line that has an owner must belong to a goal.
    for (const Physics::SLineSource& line : Physics::Lines)
        if (line.Owner && !dynamic_cast<CGoal*>(line.Owner))
            __builtin_trap();
    // Runtime line data is built only when at least one line exists.
    if (!Physics::Lines.empty())
        Physics::CreateRuntimeData();
    Fake3D::BuildTrees();
    Scene::ResetAll();
    Scene::Clear();
    Scene::gDynamics.Clear();
    Physics::ClearLines();
    // Resetting the segment root makes the next input start without this run's segments.
    Physics::gSegmentRoot.reset();
    // A full collection frees this run's Lua garbage before the next input.
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
