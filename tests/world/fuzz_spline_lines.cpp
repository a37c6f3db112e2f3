// Fuzz target: a Lua text run as level data, its collision splines read, merged and indexed, then a few ray
// casts and swept circles across the result; the Lua stack must stay empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "space/world/obj_tree.h"
#include "tests/support/fuzz_lua_sandbox.h"

namespace {

// Fewer instructions than the plain loader's target: every line the text makes is merged against the others.
constexpr int kMaxInstructions = 300000;

void Probe(const Vector2& from, const Vector2& to)
{
    Physics::SRayQuery ray;
    ray.Origin = from;
    ray.Direction = to - from;
    Physics::RayCast(ray, Physics::gSegmentRoot.get());
    Physics::SContact contact;
    Physics::SweepCircle(from, 8.0f, to - from, ~0u, nullptr, contact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        // The merge logs two lines per input.
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    lua_State* l = FuzzLua::State(kMaxInstructions);
    FuzzLua::StartInput();
    if (!LuaConfig::Execute("LevelData = nil", "reset"))
        __builtin_trap();  // resetting a global cannot fail
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Broken input is reported and leaves LevelData unset; the reader below takes what there is.
    static_cast<void>(LuaConfig::Execute(text.c_str(), "level"));

    Physics::Lines.clear();
    {
        LuaConfig level;
        level.Open("LevelData");
        Physics::LoadSourceData(level, Vector2(0, 0), nullptr);
        level.Close();
    }
    Physics::CreateRuntimeData();
    const BBox& b = Physics::gCollisionBounds;
    Probe(Vector2(b.minX, b.minY), Vector2(b.maxX, b.maxY));
    Probe(Vector2(b.maxX, b.minY), Vector2(b.minX, b.maxY));
    if (!Physics::Lines.empty() && !Physics::Lines[0].Points.empty())
        Probe(Physics::Lines[0].Points[0] + Vector2(-50, -50), Physics::Lines[0].Points[0] + Vector2(50, 50));

    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
