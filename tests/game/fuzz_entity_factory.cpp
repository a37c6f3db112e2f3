// Fuzz target: the level entity factory and the hint lines over a level data table read from arbitrary Lua
// text (with an instruction and memory budget), every object reset and ticked a few times, then the level
// unloaded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "space/foundation/base/error_report.h"
#include "space/objects/entity_factory.h"
#include "space/objects/hint.h"
#include "space/world/fake_3d_item.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "tests/game/fuzz_animation_defs.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static const bool once = [] {
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        FuzzAnimations::AddDefinition("no_data", 1, 8);
        FuzzAnimations::AddDefinition("sp_inactive", 12, 32);
        FuzzAnimations::AddDefinition("sp_active", 12, 32);
        FuzzAnimations::AddDefinition("sp_possible", 12, 32);
        FuzzAnimations::AddDefinition("star", 8, 32);
        FuzzAnimations::AddDefinition("star_glow", 6, 32);
        FuzzAnimations::AddDefinition("dron_starter", 32, 64);
        FuzzAnimations::AddDefinition("decor_rock", 8, 16);
        FuzzAnimations::AddDefinition("speedup", 32, 48);
        FuzzAnimations::AddDefinition("creeper", 8, 64);
        FuzzAnimations::AddDefinition("mine_standby", 8, 32);
        FuzzAnimations::AddDefinition("stoonger_station", 16, 96);
        FuzzAnimations::AddDefinition("rocket_shell", 1, 80);
        FuzzAnimations::AddDefinition("waymark", 16, 32);
        FuzzAnimations::AddDefinition("waymark_contour", 16, 32);
        FuzzAnimations::AddDefinition("question", 4, 32);
        FuzzAnimations::AddDefinition("sc01/parts", 3, 64);
        FuzzAnimations::AddDefinition("sc01/bg", 1, 256);
        FuzzAnimations::AddDefinition("sc_glow", 1, 256);
        return true;
    }();
    (void)once;
    const bool loaded = FuzzLua::LoadInputAs("fuzz_entity_factory_input.lua", "LevelData", data, size);
    Scene::Init(BBox(-8000, -8000, 8000, 8000));
    Physics::gCollisionBounds = BBox(-4000, -4000, 4000, 4000);
    if (loaded) {
        LuaConfig level;
        if (level.Open("LevelData")) {
            LevelLoader::CreateEntities(level);
            Hints::LoadHintLines(level);
        }
        level.Close();
    }
    if (lua_gettop(FuzzLua::State()) != 0)
        __builtin_trap();
    Scene::ResetAll();
    for (int tick = 0; tick < 3; ++tick) {
        Scene::gDynamics.Update();
        Scene::FlushDeletes();
    }
    // Unload: the scene before the particle frames its objects may still hold.
    Scene::Clear();
    Scene::gDynamics.Clear();
    Particle2::ClearAll();
    Fake3D::gFrontItems.clear();
    Fake3D::gBackItems.clear();
    // Blocks and goals add lines of their own.
    Physics::ClearLines();
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
