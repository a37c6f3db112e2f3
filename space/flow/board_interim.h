// Interim: replaced when the level rules land. The level rules, level list, profiles, level script and menu
// dialogs as far as start-up and the board call them, with the smallest bodies that let the game run.
#pragma once

#include <string>

namespace Kit {
class KitAppBase;
}

namespace Game {

// Real seconds per game tick are 0.01 / factor: 0.6 + 0.4 x difficulty / 9 (1 at difficulty 9).
float GetDifficultyFactor();
// Loads the named level (empty: the level list's next entry, of which there are none yet); true when
// "levels/<name>.ld" opens.
bool LoadNextLevel(const std::string& name);
// Starts the loaded level (its counters and script).
void StartLevel(bool firstStart);
// Lets go of the loaded level.
void UnloadLevel();
// The game rules of one tick.
void Tick();

}  // namespace Game

namespace LevelList {
// Reads the level list file.
void Load(const char* path);
// Makes the list the one named level ("-shots" with a value).
void SetSingleLevel(const std::string& name);
}  // namespace LevelList

namespace PlayerProfile {
// Reads the profiles from the file at the path.
void Load(const std::string& path);
// The save at exit.
void Shutdown();
}  // namespace PlayerProfile

namespace LevelScript {
// The level-script Lua state with its functions, and its end.
void RegisterApi();
void CloseState();
// Calls a named event of the level script when the script defines it.
void CallEvent(const char* name);
}  // namespace LevelScript

namespace Menus {
// Dialog numbers of the menus.
constexpr int kMainMenuId = 17;
constexpr int kLevelSelectId = 18;
constexpr int kOptionsId = 19;
// The main menu, the level select and the in-game options, each added through the application.
void OpenMainMenu(Kit::KitAppBase& app);
void OpenLevelSelect(Kit::KitAppBase& app);
void OpenOptions(Kit::KitAppBase& app);
}  // namespace Menus
