// Fuzz target: the level list, a level's settings file and the profile file from the fuzzer, read as the
// game reads them: the list loaded, the profile loaded (seeding from the settings), saved and loaded again,
// and the level loaded with those settings. Input: two 16-bit little-endian lengths, the list text, the
// settings text, then the profile text to the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "space/flow/game_context.h"
#include "space/flow/level_list.h"
#include "space/flow/level_load.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/kit_utils.h"
#include "tests/support/fuzz_lua_sandbox.h"
#include "tests/support/fuzz_reports.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const fs::path root = [] {
        // In memory: the profile is saved and synced every input.
        const fs::path dir = FuzzLua::EnterMemoryFolder("level_files_tree");
        FuzzLua::WriteFile(dir / "levels" / "f.ld",
              "Splines = { { Name = 'coll_w', Lines = { { {-50,-50,0}, {50,-50,0}, {50,50,0}, {-50,50,0}, "
              "Ids = {1,1,1,1} } } } }");
        FuzzLua::WriteFile(dir / "levels" / "default_script.lua", "");
        return dir;
    }();
    FuzzLua::State();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const size_t listSize = data[0] | size_t{data[1]} << 8;
    const size_t levSize = data[2] | size_t{data[3]} << 8;
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string list = rest.substr(0, listSize);
    const std::string lev = rest.substr(list.size(), levSize);
    const std::string profile = rest.substr(list.size() + lev.size());

    FuzzLua::WriteFile(root / "level_list.lua", list);
    FuzzLua::WriteFile(root / "levels" / "f.lev", lev);
    const fs::path profiles = root / "profiles";
    fs::remove_all(profiles);
    FuzzLua::WriteFile(profiles / "profile.lua", profile);
    PlayerProfile::gProfilePath = (profiles / "profile.lua").string();

    FuzzLua::StartInput();
    gLevelList.clear();
    LevelList::Load("level_list.lua");
    for (const SLevelListEntry& entry : gLevelList)
        if (entry.Name != Kit::Lower(entry.Name))
            __builtin_trap();

    // The profile's seeding reads the settings file of every list level.
    gLevelList = {{"f", "F", false, false}};
    FuzzLua::StartInput();
    if (PlayerProfile::Load()) {
        // Whatever was read is written so that it reads back the same.
        const std::string first = PlayerProfile::FormatProfile();
        FuzzLua::StartInput();
        if (!PlayerProfile::Save() || !PlayerProfile::Load() || PlayerProfile::FormatProfile() != first)
            __builtin_trap();
        if (PlayerProfile::LastActive < -1 || PlayerProfile::LastActive >= PlayerProfile::GetUserCount())
            __builtin_trap();
    }

    FuzzLua::StartInput();
    if (Game::LoadLevel("f", "F")) {
        if (Game::gContext.Goal < Game::EGoal_Puzzle || Game::gContext.Goal > Game::EGoal_Finish)
            __builtin_trap();
    }
    Game::UnloadLevel();
    if (lua_gettop(FuzzLua::State()) != 0)
        __builtin_trap();
    lua_gc(FuzzLua::State(), LUA_GCCOLLECT, 0);
    return 0;
}
