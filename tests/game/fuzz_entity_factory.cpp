// Fuzz target: the level entity factory over a level data table read from arbitrary Lua text (with an
// instruction and memory budget), every object reset and ticked a few times, then the level unloaded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/graphics/memory_image.h"
#include "space/foundation/base/error_report.h"
#include "space/objects/entity_factory.h"
#include "space/world/animation_detail.h"
#include "space/world/fake_3d_item.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "tests/support/fuzz_lua_sandbox.h"

namespace {

// Failed checks of odd data are reported; the process carries on as after Ignore.
void IgnoreReport(int) {}

void AddDefinition(const char* name, int frames, int size)
{
    Animation::SAniDef& def = Animation::AniDefs[name];
    def.NumFrames = frames;
    def.Type = Animation::Loop;
    def.Size = {size, size};
    def.Frames = std::make_unique<Animation::SFrame[]>(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        def.Frames[k] = Animation::SFrame{static_cast<int16_t>(k * size), 0, 0, 0, static_cast<int16_t>(size),
                                          static_cast<int16_t>(size)};
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->Create(size * frames, size);
    def.Generation = 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static const bool once = [] {
        SetErrorReportHandler(IgnoreReport);
        AddDefinition("no_data", 1, 8);
        AddDefinition("sp_inactive", 12, 32);
        AddDefinition("sp_active", 12, 32);
        AddDefinition("sp_possible", 12, 32);
        AddDefinition("star", 8, 32);
        AddDefinition("star_glow", 6, 32);
        AddDefinition("dron_starter", 32, 64);
        AddDefinition("decor_rock", 8, 16);
        return true;
    }();
    (void)once;
    const bool loaded = FuzzLua::LoadInputAs("fuzz_entity_factory_input.lua", "LevelData", data, size);
    Scene::Init(BBox(-8000, -8000, 8000, 8000));
    Physics::gCollisionBounds = BBox(-4000, -4000, 4000, 4000);
    if (loaded) {
        LuaConfig level;
        if (level.Open("LevelData"))
            LevelLoader::CreateEntities(level);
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
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
