// Fuzz target: LoadToLUA of arbitrary text (the first byte chooses a context name or none), then a
// walk over the resulting table with the LuaConfig cursor; the Lua stack must stay empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "space/foundation/lua_config.h"
#include "space/foundation/math_helpers.h"

namespace {

// Bounds on what one input may cost: instructions and memory of the Lua state.
constexpr int kHookStep = 10000;
constexpr int kMaxInstructions = 2000000;
constexpr size_t kMaxBytes = 64u << 20;

int gInstructions = 0;
size_t gBytes = 0;

void CountHook(lua_State* l, lua_Debug*)
{
    gInstructions += kHookStep;
    if (gInstructions > kMaxInstructions)
        luaL_error(l, "instruction limit");
}

void* LimitedAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        std::free(block);
        gBytes -= block ? oldSize : 0;
        return nullptr;
    }
    const size_t previous = block ? oldSize : 0;
    if (newSize > previous && gBytes + (newSize - previous) > kMaxBytes)
        return nullptr;
    void* result = std::realloc(block, newSize);
    if (result)
        gBytes = gBytes - previous + newSize;
    return result;
}

// The fuzzer must not reach the file system, the process or unverified bytecode, and the C pattern
// matcher of this Lua version recurses without limit.
const char* const kSandbox = R"(
    os, io, debug, package, require, dofile, loadfile, loadstring, load = nil
    print, setmetatable, getmetatable, newproxy, setfenv, getfenv, module = nil
    string.find, string.match, string.gmatch, string.gsub, string.dump = nil
)";

lua_State* State()
{
    if (!LuaConfig::gState) {
        LuaConfig::Init();
        lua_State* l = LuaConfig::gState;
        gBytes = static_cast<size_t>(lua_gc(l, LUA_GCCOUNT, 0)) * 1024 + lua_gc(l, LUA_GCCOUNTB, 0);
        lua_setallocf(l, LimitedAlloc, nullptr);
        lua_sethook(l, CountHook, LUA_MASKCOUNT, kHookStep);
        if (!LuaConfig::Execute(kSandbox, "sandbox"))
            __builtin_trap();
    }
    return LuaConfig::gState;
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    lua_State* l = State();
    const char* path = "fuzz_lua_input.lua";
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    } else {
        return 0;
    }
    const bool withContext = (data[0] & 1) != 0;
    gInstructions = 0;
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
