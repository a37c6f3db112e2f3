// Fuzz target: the tweak files. The first byte chooses which of tweaks.lua, user_tweaks.lua and
// level_shot_tweaks.lua (read in level-shot mode) holds the rest; LoadTweaks reads them into one registered
// value of every tweak type, each value's text form parses back, and the input's text goes to every value's
// parser. The Lua stack stays empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "space/foundation/localize.h"
#include "space/foundation/tweak_files.h"
#include "space/foundation/tweak_value.h"
#include "tests/support/fuzz_lua_sandbox.h"

namespace {

bool gFuzzBool = false;
int gFuzzInt = 5;
unsigned int gFuzzColour = 0x00102030;
float gFuzzFloat = 0.5f;
std::string gFuzzText = "compiled";

// One value of each type, with limits where a type has them, registered once per process.
void RegisterOnce()
{
    static const bool registered = [] {
        RegisterFoundationTweaks();
        TweakMap& registry = TweakRegistry();
        RegisterTweak("FuzzBool", Tweak::CreateTweakValue(&gFuzzBool), registry);
        auto* limited = RegisterTweak("FuzzInt", Tweak::CreateTweakValue(&gFuzzInt), registry);
        limited->Min = -100;
        limited->HasMin = true;
        limited->Max = 100;
        limited->HasMax = true;
        RegisterTweak("FuzzColour", Tweak::CreateTweakValue(&gFuzzColour), registry)->Flags = Value::EVF_Color;
        auto* ranged = RegisterTweak("FuzzFloat", Tweak::CreateTweakValue(&gFuzzFloat), registry);
        ranged->Min = -1.0f;
        ranged->HasMin = true;
        RegisterTweak("FuzzText", Tweak::CreateTweakValue(&gFuzzText), registry);
        SaveTweakDefaults();
        return true;
    }();
    static_cast<void>(registered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    lua_State* l = FuzzLua::State();
    static const std::filesystem::path folder = FuzzLua::EnterFolder("fuzz_tweak_files");
    RegisterOnce();
    const char* const files[] = {"tweaks.lua", "user_tweaks.lua", "level_shot_tweaks.lua"};
    const unsigned chosen = data[0] % 3;
    for (const char* name : files)
        std::filesystem::remove(folder / name);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    FuzzLua::WriteFile(folder / files[chosen], text);
    Tweak::gLevelShotMode = chosen == 2;
    FuzzLua::StartInput();
    if (!LuaConfig::Execute("Tweaks = nil", "reset"))
        __builtin_trap();  // resetting the global cannot fail
    // Broken input is reported and leaves the compiled-in defaults.
    LoadTweaks();
    for (auto& [key, value] : TweakRegistry()) {
        // A value read from a file may lie outside its limits, which only the text parser enforces.
        static_cast<void>(value->FromString(value->ToString()));
        static_cast<void>(value->FromString(text));
        double number = 0;
        if (value->GetAsDouble(&number))
            static_cast<void>(value->SetFromDouble(number));
    }
    if (lua_gettop(l) != 0)
        __builtin_trap();
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
