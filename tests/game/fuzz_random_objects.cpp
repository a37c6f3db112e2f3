// Fuzz target: the random-object kinds (RandomObjects.lua) and the shared animation list (common_ani.lua)
// from the fuzzer, read as the precache reads them; the kinds then spawn and drift for a while.
// Input: a 16-bit little-endian length, the RandomObjects.lua text, then common_ani.lua to the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "space/flow/precache.h"
#include "space/flow/random_objects.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/game_random.h"
#include "space/world/camera.h"
#include "space/world/scene.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace {

// Ticks the spawned objects drift for (each input stays cheap).
constexpr int kTicks = 200;

bool Drift(void*, Scene::CEntity* entity)
{
    if (auto* obj = dynamic_cast<CRandomObj*>(entity)) {
        obj->Update();
        const Vector2 p = obj->GetPos();
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            __builtin_trap();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const std::filesystem::path root = FuzzLua::EnterFolder("random_objects_tree");
    lua_State* l = FuzzLua::State();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const size_t first = data[0] | size_t{data[1]} << 8;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    FuzzLua::WriteFile(root / "randomobjects.lua", rest.substr(0, first));
    FuzzLua::WriteFile(root / "common_ani.lua", rest.substr(std::min(first, rest.size())));

    FuzzLua::StartInput();
    if (!LuaConfig::Execute("RandomObjects = nil CommonAnimations = nil", "reset"))
        __builtin_trap();  // resetting globals cannot fail
    UnloadRandomObjects();
    LoadRandomObjects();
    FuzzLua::StartInput();
    for (const std::string& name : Precache::ReadCommonAnimations())
        if (name.empty())
            __builtin_trap();

    Scene::Init(BBox(-4000, -3000, 4000, 3000));
    gCamera = SCamera();
    GameRandom::Seed(static_cast<uint32_t>(size));
    for (int t = 0; t < kTicks; ++t) {
        static_cast<void>(UpdateRandomObjects());
        Scene::ForEachEntity(nullptr, Drift);
        Scene::FlushDeletes();
        gCamera.ViewPos = gCamera.ViewPos + Vector2(3.0f, -2.0f);
    }
    Scene::Clear();
    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
