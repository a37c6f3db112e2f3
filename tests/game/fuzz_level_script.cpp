// Fuzz target: a level whose settings file, data file and script all come from the fuzzer, loaded and ticked
// with its script: every tick steps the coroutine, presses the first button of an open message, and
// raises the script's events. Input: two 16-bit little-endian lengths, the settings text, the data text,
// then the script to the end. One instruction and memory budget for the whole input (load, ticks and events)
// ends endless scripts as reported errors; the script state's stack must be empty after every call.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <lua.hpp>

#include "space/flow/game_context.h"
#include "space/flow/level_hooks.h"
#include "space/flow/level_load.h"
#include "space/flow/level_script.h"
#include "space/foundation/base/error_report.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace {

namespace fs = std::filesystem;

// Game ticks per input: enough for a few one-second waits.
constexpr int kTicks = 250;
// Instructions per input, for the load, all ticks and the events: a script that waits and shows messages
// as the game's do uses a small part of it; an endless one ends at it in a few milliseconds.
constexpr int kInstructions = 500000;

void CheckBalanced()
{
    if (lua_gettop(LevelScript::GetState()) != 0)
        __builtin_trap();
}

// Instructions one button label costs: every message dialog makes a button of each label, and a button takes
// as long to build as a few thousand script instructions. A script that piles up labels ends at its budget.
constexpr int kButtonLabelCost = 20000;

// AddButton, charged, around the game's own function (the closure's upvalue).
int ChargedAddButton(lua_State* state)
{
    FuzzLua::gInstructions += kButtonLabelCost;
    if (FuzzLua::gInstructions > FuzzLua::gMaxInstructions)
        return luaL_error(state, "instruction limit");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// The script state with the same budget and sandbox as the configuration state.
void PrepareScriptState()
{
    LevelScript::RegisterApi();
    lua_State* state = LevelScript::GetState();
    FuzzLua::gBytes += static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0);
    lua_setallocf(state, FuzzLua::LimitedAlloc, nullptr);
    lua_sethook(state, FuzzLua::CountHook, LUA_MASKCOUNT, FuzzLua::kHookStep);
    FuzzLua::Sandbox(state);
    lua_getglobal(state, "AddButton");
    lua_pushcclosure(state, ChargedAddButton, 1);
    lua_setglobal(state, "AddButton");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const fs::path root = [] {
        const fs::path dir = FuzzLua::EnterMemoryFolder("level_script_tree");
        FuzzLua::WriteFile(dir / "script_prelude.lua", "HUD_SCORE = 1\nHUD_TIMER = 2\n");
        FuzzLua::State(kInstructions);
        PrepareScriptState();
        Game::gLevelHooks.ScriptLoad = [](const char* text, std::string* fileProblem) {
            static_cast<void>(LevelScript::Load(text, fileProblem));
        };
        Game::gLevelHooks.ScriptStart = &LevelScript::Start;
        Game::gLevelHooks.ScriptUpdate = &LevelScript::Update;
        Game::gLevelHooks.ScriptEvent = &LevelScript::HandleEvent;
        return dir;
    }();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const size_t levSize = data[0] | size_t{data[1]} << 8;
    const size_t ldSize = data[2] | size_t{data[3]} << 8;
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string lev = rest.substr(0, levSize);
    const std::string ld = rest.substr(lev.size(), ldSize);
    const std::string script = rest.substr(lev.size() + ld.size());
    FuzzLua::WriteFile(root / "levels" / "f.lev", lev);
    FuzzLua::WriteFile(root / "levels" / "f.ld", ld);
    FuzzLua::WriteFile(root / "levels" / "default_script.lua", script);
    FuzzLua::WriteFile(root / "levels" / "fuzz.lua", script);

    // Each input starts without the labels an earlier one left (the game keeps them until ClearButtons).
    LevelScript::gButtonLabels.clear();
    FuzzLua::StartInput();
    if (Game::LoadLevel("f", "F")) {
        CheckBalanced();
        for (int tick = 0; tick < kTicks; ++tick) {
            LevelScript::Update();
            CheckBalanced();
            if (LevelScript::gScriptSuspended && LevelScript::gScriptWaitTicks == 0)
                LevelScript::OnDialogResult(0);
            CheckBalanced();
            if (tick % 50 == 0) {
                LevelScript::CallEvent("OnStarCollected");
                static_cast<void>(LevelScript::CallEventInt("OnTrigger", 1000 + tick));
                static_cast<void>(LevelScript::CallEventInt("OnLinkCircle", tick));
                CheckBalanced();
            }
        }
    }
    Game::UnloadLevel();
    CheckBalanced();
    // Everything the input made is freed before the next one, so libFuzzer finds no more mallocs than frees
    // and has no reason to search the heap for leaks.
    lua_gc(LevelScript::GetState(), LUA_GCCOLLECT, 0);
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
