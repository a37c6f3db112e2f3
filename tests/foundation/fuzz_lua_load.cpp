// Fuzz target: LoadToLUA of arbitrary text (the first byte chooses a context name or none), then a
// walk over the resulting table with the LuaConfig cursor; the Lua stack must stay empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "space/foundation/lua_config.h"
#include "space/foundation/math_helpers.h"
#include "tests/support/fuzz_lua_sandbox.h"

namespace {

void Walk(LuaConfig& config, int depth)
{
    config.IsTable();
    config.GetLength();
    config.ToNumber(0);
    config.ToString("");
    config.ToBool(false);
    Matrix34 matrix;
    config.ToMatrix34(matrix);
    config.GetVector2("Pos", 0, 0);
    config.GetSpawnPos(0, 0, 0);
    config.GetType();
    if (depth < 3) {
        for (int i = 1; i <= 3; ++i) {
            config.OpenIndex(i);
            Walk(config, depth + 1);
            config.Close();
        }
        for (const char* name : {"A", "B", "C"}) {
            config.Open(name);
            Walk(config, depth + 1);
            config.Close();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    lua_State* l = FuzzLua::State();
    const char* path = "fuzz_lua_input.lua";
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    } else {
        return 0;
    }
    const bool withContext = (data[0] & 1) != 0;
    FuzzLua::StartInput();
    if (!LuaConfig::Execute("Level = nil Tweaks = nil A = nil B = nil C = nil", "reset"))
        __builtin_trap();  // resetting the globals cannot fail
    // Broken input is reported and leaves nothing loaded; the walk below reads what there is.
    static_cast<void>(LoadToLUA(path, withContext ? "Level" : "", false));
    {
        LuaConfig config;
        config.Open(withContext ? "Level" : "Tweaks");
        Walk(config, 0);
        config.Close();
        Walk(config, 1);
    }
    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
