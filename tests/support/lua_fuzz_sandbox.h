// The configuration Lua state as fuzz targets use it: bounded instructions and memory per input, and no
// way out to the file system, the process or unverified bytecode.
#pragma once

#include <cstddef>
#include <cstdlib>

#include <lua.hpp>

#include "space/foundation/lua_config.h"

namespace LuaFuzz {

// Instructions are counted in steps of the hook's period.
constexpr int kHookStep = 10000;
constexpr size_t kMaxBytes = 64u << 20;

inline int gInstructions = 0;
inline int gMaxInstructions = 2000000;
inline size_t gBytes = 0;

inline void CountHook(lua_State* l, lua_Debug*)
{
    gInstructions += kHookStep;
    if (gInstructions > gMaxInstructions)
        luaL_error(l, "instruction limit");
}

inline void* LimitedAlloc(void*, void* block, size_t oldSize, size_t newSize)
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

// The C pattern matcher of this Lua version recurses without limit, so it goes too.
constexpr const char* kSandbox = R"(
    os, io, debug, package, require, dofile, loadfile, loadstring, load = nil
    print, setmetatable, getmetatable, newproxy, setfenv, getfenv, module = nil
    string.find, string.match, string.gmatch, string.gsub, string.dump = nil
)";

// The configuration state, made and sandboxed on first use with the given instruction limit per input.
inline lua_State* State(int maxInstructions)
{
    gMaxInstructions = maxInstructions;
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

// Starts the count of a new input.
inline void NewInput()
{
    gInstructions = 0;
}

} // namespace LuaFuzz
