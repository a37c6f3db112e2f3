// Tweak files: the Lua files that set the registered tweakable values, and the level-of-detail switch.
#pragma once

#include <atomic>

class LuaConfig;

namespace Tweak {

// Set by the game when the command line asks for level thumbnails ("-shots"): the tweak loader then also
// reads "level_shot_tweaks.lua".
extern std::atomic<bool> gLevelShotMode;
// Installed by the display: true while it draws through its 3D device. Null means no 3D.
extern bool (*gDisplayIs3D)();

}  // namespace Tweak

// The tweak "ForceHighLOD" (group "LOD").
extern bool gForceHighLOD;

// Registers the foundation's own tweaks ("ForceHighLOD", "Language") with their current values as
// defaults. The program calls it once at start-up, before the defaults are saved and the tweak files
// load; a second call keeps the first registration.
void RegisterFoundationTweaks();

// Restores every compiled-in default, then loads "tweaks.lua", "user_tweaks.lua" and, in level-shot
// mode, "level_shot_tweaks.lua", each on top of the previous.
void LoadTweaks();
// Loads one tweak file on top of the current values; a missing file is skipped silently.
void LoadTweakFile(const char* path);
// Reads the global table Tweaks into every registered value (cursor at the globals).
void LoadTweaksFromLua(LuaConfig& config);
// True when the display draws in 3D or the tweak ForceHighLOD is on.
bool IsHighLOD();
