// The campaign's level list: read from level_list.lua at start-up, walked by "next_level" and offered by
// the level selection.
#pragma once

#include <string>
#include <vector>

struct SLevelListEntry {
    std::string Name;  // lower case; the level's files are levels/<Name>.lev and .ld
    std::string Title;  // the LEVEL_<NAME> text of the language file, else the name as written
    bool CustomGameplay = false;
    bool NoMap = false;
};

// The list in play order; gCurrentLevel indexes it.
extern std::vector<SLevelListEntry> gLevelList;

namespace LevelList {

// The string tweak "StartupLevel": when not empty, an extra first entry whose name keeps its case.
extern std::string gStartupLevel;

// Registers "StartupLevel"; a second call keeps the first registration.
void RegisterTweaks();

// Runs the file as the table LevelList and rebuilds the list from it. False with the list unchanged
// when the file does not run; otherwise whether the list has entries.
bool Load(const char* path);
// The list becomes the one level, its name unchanged and its title empty ("-shots").
void SetSingleLevel(const std::string& name);
// The title a player sees for a level, whatever title it was loaded under: its LEVEL_<NAME> text of the
// language file (what the level selection shows for a list level), else the fallback.
std::string TitleOf(const std::string& name, const std::string& fallback);
int GetCount();

}  // namespace LevelList
