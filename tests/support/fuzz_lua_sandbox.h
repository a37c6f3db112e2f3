// For fuzz targets that run Lua texts in the configuration state: an instruction and memory budget per
// input, and a sandbox without the file system, the process or unverified bytecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <lua.hpp>

#include "space/foundation/lua_config.h"
#include "tests/support/fuzz_folder.h"

namespace FuzzLua {

// Bounds on what one input may cost: instructions, the memory the Lua states hold, and the bytes they may
// allocate in all, which bounds the work of C functions that build strings (string.rep, table.concat) where
// no instruction is counted.
constexpr int kHookStep = 10000;
constexpr int kMaxInstructions = 2000000;
constexpr size_t kMaxBytes = 16u << 20;
constexpr size_t kMaxAllocatedPerInput = 64u << 20;

inline int gInstructions = 0;
inline int gMaxInstructions = kMaxInstructions;
inline size_t gBytes = 0;
inline size_t gAllocated = 0;  // since StartInput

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
    const size_t growth = newSize > previous ? newSize - previous : 0;
    if (growth > 0 && (gBytes + growth > kMaxBytes || gAllocated + growth > kMaxAllocatedPerInput))
        return nullptr;
    void* result = std::realloc(block, newSize);
    if (result) {
        gBytes = gBytes - previous + newSize;
        gAllocated += growth;
    }
    return result;
}

// Charges the bytes a C function is about to copy to the input's instruction budget, an instruction a byte:
// the library copies byte by byte, each about as slow as an instruction (Lua: FuzzChargeBytes(bytes), which
// the sandbox takes away from the scripts).
inline int ChargeBytes(lua_State* l)
{
    const lua_Number bytes = luaL_checknumber(l, 1);
    const lua_Number cost = bytes > 0 ? bytes : 0;
    if (cost > lua_Number(gMaxInstructions) - lua_Number(gInstructions)) {
        gInstructions = gMaxInstructions + 1;
        return luaL_error(l, "instruction limit");
    }
    gInstructions += static_cast<int>(cost);
    return 0;
}

// The fuzzer must not reach the file system, the process or unverified bytecode, and the C pattern
// matcher of this Lua version recurses without limit. The string functions that copy byte by byte in C
// (rep, upper, lower, reverse, format, table.concat) count no instructions, and their results are interned,
// so that calling them again costs no new memory: they pay for the bytes they make from the instruction
// budget, and string.rep makes at most 1 MiB.
inline const char* const kSandbox = R"(
    os, io, debug, package, require, dofile, loadfile, loadstring, load = nil
    print, setmetatable, getmetatable, newproxy, setfenv, getfenv, module = nil
    string.find, string.match, string.gmatch, string.gsub, string.dump = nil
    do
        local len, tonumber, error, charge = string.len, tonumber, error, FuzzChargeBytes
        FuzzChargeBytes = nil
        local rep = string.rep
        string.rep = function(s, n)
            local bytes = len(s) * (tonumber(n) or 0)
            if bytes > 1048576 then
                error("string.rep: result longer than 1 MiB", 2)
            end
            charge(bytes)
            return rep(s, n)
        end
        local function paying(f)
            return function(...)
                local result = f(...)
                charge(len(result))
                return result
            end
        end
        string.upper, string.lower = paying(string.upper), paying(string.lower)
        string.reverse, string.format = paying(string.reverse), paying(string.format)
        table.concat = paying(table.concat)
    end
)";

// Applies the sandbox to a Lua state.
inline void Sandbox(lua_State* l)
{
    lua_pushcfunction(l, ChargeBytes);
    lua_setglobal(l, "FuzzChargeBytes");
    if (luaL_dostring(l, kSandbox) != 0)
        __builtin_trap();
    lua_settop(l, 0);
}

// The configuration state, made and sandboxed on first use, with the given instruction limit per input.
inline lua_State* State(int maxInstructions = kMaxInstructions)
{
    gMaxInstructions = maxInstructions;
    if (!LuaConfig::gState) {
        LuaConfig::Init();
        lua_State* l = LuaConfig::gState;
        gBytes = static_cast<size_t>(lua_gc(l, LUA_GCCOUNT, 0)) * 1024 + lua_gc(l, LUA_GCCOUNTB, 0);
        lua_setallocf(l, LimitedAlloc, nullptr);
        lua_sethook(l, CountHook, LUA_MASKCOUNT, kHookStep);
        Sandbox(l);
    }
    return LuaConfig::gState;
}

// Makes the folder of that name below the current one and enters it: the target's files stay in a
// tree of their own. Returns the folder.
inline std::filesystem::path EnterFolder(const char* name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return dir;
}

// A fresh instruction and allocation budget for the next input.
inline void StartInput()
{
    gInstructions = 0;
    gAllocated = 0;
}

// Writes the input to the file at path, starts a fresh budget and loads the file as the global table of
// that name (its old value cleared first), as the game loads its data files; false when nothing loaded.
inline bool LoadInputAs(const char* path, const char* table, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    StartInput();
    const std::string reset = std::string(table) + " = nil";
    return LuaConfig::Execute(reset.c_str(), "reset") && LoadToLUA(path, table, false);
}

} // namespace FuzzLua
