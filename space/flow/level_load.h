// Level loading: a level's settings (.lev) and data (.ld) into the game context and the world, and the
// level start that counts the goal objects, places the drone and camera and starts script and music.
#pragma once

#include <string>

namespace Scene {
class CEntity;
}

// Index of the next level-list entry that "next_level" loads.
extern int gCurrentLevel;
// The level's music name, played at level start.
extern std::string gLevelMusic;

namespace Game {

// Empties the world of the current level.
void UnloadLevel();
// Loads levels/<name>.lev and .ld and starts the level (without a .lev file on the defaults). False when the
// data file or a settings file that is there cannot be read or does not run, or when a file the objects or
// the script read (the goal's model, the script, a file it runs) cannot be: that is logged and told in
// `problem` (when given) for the player, naming the file and what is wrong with it; nothing is reported.
bool LoadLevel(const std::string& name, const std::string& title, std::string* problem = nullptr);
// A pending name loads that level under its own name as title; otherwise the level list's entry at
// gCurrentLevel, which then moves on. False when there is none left (`problem` stays as it was) or the load
// failed.
bool LoadNextLevel(const std::string& pendingName, std::string* problem = nullptr);
// Resets the level's counters and state, walks the scene, places drone and camera, starts the script
// (with "OnAfterLoad" when asked) and the level's music. With `problem` given, a script (or a file it runs)
// that cannot be read stops the start before the script's coroutine and the music and is told there
// (false); without, it is reported and the start goes on.
bool StartLevel(bool callOnAfterLoad, std::string* problem = nullptr);
// The scene walk of StartLevel: counts stars, creepers and mines, collects player starts and goal targets.
bool RegisterLevelObject(Scene::CEntity* entity);

}  // namespace Game
