// Fuzz target: "asteroids.lua" read from arbitrary Lua text (with an instruction and memory budget), then the
// asteroids it asks for placed along a line of the level, ticked a few times and unloaded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "space/foundation/base/error_report.h"
#include "space/objects/terrain.h"
#include "space/world/physics.h"
#include "space/world/track_line.h"
#include "tests/game/fuzz_animation_defs.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLua::State();
    static const bool once = [] {
        SetErrorReportHandler(FuzzReports::IgnoreReport);
        FuzzAnimations::AddDefinition("no_data", 1, 8);
        FuzzAnimations::AddDefinition("amber/planet64", 8, 16);
        FuzzAnimations::AddDefinition("amber/planet128", 8, 16);
        return true;
    }();
    (void)once;
    FuzzLua::StartInput();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Terrain::SAsteroidSettings settings = Terrain::ParseAsteroidSettings(text.c_str(), "amber");
    if (lua_gettop(FuzzLua::State()) != 0)
        __builtin_trap();

    Scene::Init(BBox(-4000, -4000, 4000, 4000));
    CTrackLine track;
    track.Closed = true;
    for (const Vector2& p : {Vector2(0, 0), Vector2(1500, 0), Vector2(1500, 500)})
        track.Points.push_back({p.x, p.y});
    track.UpdateLengths();
    Terrain::PlaceAsteroids(track, 0, settings.Scale);
    Scene::ResetAll();
    for (int tick = 0; tick < 3; ++tick) {
        Scene::gDynamics.Update();
        Scene::FlushDeletes();
    }
    Scene::Clear();
    Scene::gDynamics.Clear();
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
