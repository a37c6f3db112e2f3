// Fuzz target: the profile file from the fuzzer, loaded as the program loads it, in a configuration state made
// as the program makes it (no sandbox: the load's own limits are what keep it from crashing, hanging or taking
// gigabytes), seeded from a fixed level's settings, saved and loaded again; every number read lies in the range
// the game uses. Input: the profile text, NUL bytes and all.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <lua.hpp>

#include "space/flow/level_list.h"
#include "space/flow/player_profile.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/lua_config.h"
#include "tests/support/fuzz_folder.h"
#include "tests/support/fuzz_reports.h"

namespace fs = std::filesystem;

namespace {

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Every number of the store within the range the game uses, as the reader holds them.
bool NumbersInRange()
{
    using namespace PlayerProfile;
    for (const std::vector<SUser>* users : {&gUsers, &gDeletedUsers}) {
        for (const SUser& user : *users) {
            if (user.ScrollPos < 0 || !InRange(user.SelAndFireShowed, 0, 1) || !InRange(user.Difficulty, 0, kMaxDifficulty))
                return false;
            for (const auto& [name, level] : user.Levels)
                if (!InRange(level.Score, 0, kMaxScore) || !InRange(level.Stars, 0, kMaxCount) ||
                    !InRange(level.Creepers, 0, kMaxCount) || !InRange(level.Mines, 0, kMaxCount) ||
                    !InRange(level.Time, -1, kMaxTime) || !InRange(level.Medal, 0, kMaxMedal))
                    return false;
        }
    }
    for (const auto& [name, entries] : gHiscores)
        for (const SHiscore& entry : entries)
            if (!InRange(entry.Score, 0, kMaxScore))
                return false;
    for (const auto& [name, entries] : gTimeHiscores)
        for (const SHiscore& entry : entries)
            if (!InRange(entry.Score, -1, kMaxTime))
                return false;
    for (const auto& [name, info] : gLevelInfo)
        if (!InRange(info.Stars, 0, kMaxCount) || !InRange(info.Creepers, 0, kMaxCount) ||
            !InRange(info.Mines, 0, kMaxCount) || info.Time < -1)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = [] {
        // In memory: the profile is saved and synced every input.
        const fs::path dir = FuzzLua::EnterMemoryFolder("profile_tree");
        FuzzLua::WriteFile(dir / "levels" / "f.lev", "Score = 5000");
        LuaConfig::Init();
        return dir;
    }();
    SetErrorReportHandler(FuzzReports::IgnoreReport);
    const fs::path profiles = root / "profiles";
    fs::remove_all(profiles);
    FuzzLua::WriteFile(profiles / "profile.lua", std::string(reinterpret_cast<const char*>(data), size));
    PlayerProfile::gProfilePath = (profiles / "profile.lua").string();
    PlayerProfile::ForgetNotices();
    gLevelList = {{"f", "F", false, false}};

    if (PlayerProfile::Load()) {
        // Whatever was read is written so that it reads back the same (less the oldest deleted pilots where the
        // text would pass the bound); a save that cannot keep within the bound fails and is told.
        if (PlayerProfile::Save()) {
            const std::string first = PlayerProfile::FormatProfile();
            if (!PlayerProfile::Load() || PlayerProfile::FormatProfile() != first)
                __builtin_trap();
        } else if (PlayerProfile::TakeNotice().empty()) {
            __builtin_trap();
        }
        if (PlayerProfile::LastActive < -1 || PlayerProfile::LastActive >= PlayerProfile::GetUserCount())
            __builtin_trap();
        if (!NumbersInRange())
            __builtin_trap();
    } else if (PlayerProfile::TakeNotice().empty()) {
        __builtin_trap();  // a damaged profile is told to the player
    }
    // The state is as the load found it: strings have their methods, and the stack is empty.
    lua_State* l = LuaConfig::gState;
    if (lua_gettop(l) != 0 || luaL_dostring(l, "return ('ab'):rep(2)") != 0 || lua_tostring(l, -1) != std::string("abab"))
        __builtin_trap();
    lua_settop(l, 0);
    lua_gc(l, LUA_GCCOLLECT, 0);
    return 0;
}
