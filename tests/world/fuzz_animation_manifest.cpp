// Fuzz target: the animation manifest reader on arbitrary Lua text, with a bounded Lua state; every read
// definition must keep its invariants (frames allocated, a rate that divides, a pass of at least a tick).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "space/foundation/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/world/animation_detail.h"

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

// No file system, process or bytecode; the C pattern matcher of this Lua version recurses without limit.
const char* const kSandbox = R"(
    os, io, debug, package, require, dofile, loadfile, loadstring, load = nil
    print, setmetatable, getmetatable, newproxy, setfenv, getfenv, module = nil
    string.find, string.match, string.gmatch, string.gsub, string.dump = nil
)";

void IgnoreReport(int) {}

void PrepareState()
{
    if (LuaConfig::gState)
        return;
    LuaConfig::Init();
    lua_State* l = LuaConfig::gState;
    gBytes = static_cast<size_t>(lua_gc(l, LUA_GCCOUNT, 0)) * 1024 + lua_gc(l, LUA_GCCOUNTB, 0);
    lua_setallocf(l, LimitedAlloc, nullptr);
    lua_sethook(l, CountHook, LUA_MASKCOUNT, kHookStep);
    if (!LuaConfig::Execute(kSandbox, "sandbox"))
        __builtin_trap();
    SetErrorReportHandler(IgnoreReport);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareState();
    const std::string text(reinterpret_cast<const char*>(data), size);
    gInstructions = 0;
    LuaConfig::Execute("Manifest = nil", "reset");
    Animation::AniDefs.clear();
    Animation::LoadManifest(text.c_str());
    for (const auto& [name, def] : Animation::AniDefs) {
        if (def.NumFrames < 0 || def.NumFrames > Animation::kMaxFrames || (def.NumFrames > 0 && !def.Frames) ||
            def.FPS <= 0 || def.Duration < 1 || def.Image)
            __builtin_trap();
    }
    if (lua_gettop(LuaConfig::gState) != 0)
        __builtin_trap();
    lua_gc(LuaConfig::gState, LUA_GCCOLLECT, 0);
    return 0;
}
