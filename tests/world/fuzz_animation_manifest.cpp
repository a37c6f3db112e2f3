// Fuzz target: the animation manifest reader on arbitrary Lua text, with a bounded Lua state; every read
// definition must keep its invariants (frames allocated, a rate that divides, a pass of at least a tick).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/fuzz_lua_sandbox.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "space/world/animation_detail.h"
#include "tests/support/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* l = FuzzLua::State();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzLua::StartInput();
    if (!LuaConfig::Execute("Manifest = nil", "reset"))
        __builtin_trap();  // resetting a global cannot fail
    Animation::AniDefs.clear();
    Animation::LoadManifest(text.c_str());
    for (const auto& [name, def] : Animation::AniDefs) {
        if (def.NumFrames < 0 || def.NumFrames > Animation::kMaxFrames || (def.NumFrames > 0 && !def.Frames) ||
            def.FPS <= 0 || def.Duration < 1 || def.Image)
            __builtin_trap();
    }
    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
