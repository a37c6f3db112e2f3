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
        // What the kinds ask for, from their rows; the hint lines' marks; names the corpus's levels give.
        for (const auto rows : {LevelLoader::GetSphereRows(), LevelLoader::GetLineRows()})
            for (const LevelLoader::SFactoryRow& row : rows)
                if (row.Names)
                    for (const char* name : row.Names->Animations)
                        FuzzAnimations::AddDefinition(name, 8, 64);
        for (const char* name : {"waymark", "waymark_contour", "decor_rock", "sc01/bg"})
            FuzzAnimations::AddDefinition(name, 8, 64);
        FuzzAnimations::AddDefinition("sc01/parts", 3, 64);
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
