// Calls from the level rules and the level load into parts of the game that plug in later (the entity
// factory, the drone, the level script, hint lines, terrain, random objects, the path recorder). A null
// hook does nothing; the program installs each one at start-up.
#pragma once

#include <string>

class LuaConfig;

namespace Scene {
class CEntity;
}

namespace Game {

struct SLevelHooks {
    // Creates the level's objects from the cursor on LevelData (after the scene is set up). False when a data
    // file an object reads cannot be read or does not run, which is told in `problem` (the load fails).
    bool (*CreateEntities)(LuaConfig& levelData, std::string* problem) = nullptr;
    // Reads the hint splines of LevelData.
    void (*LoadHintLines)(LuaConfig& levelData) = nullptr;
    // Places the level's planets and terrain after the objects exist.
    void (*BuildTerrain)() = nullptr;
    // Creates the drone, adds it to the scene and returns it; the drone is found through its IPlayer.
    Scene::CEntity* (*CreatePlayer)() = nullptr;
    // The level script: its text compiled and run, its coroutine started, one step per tick, a named event.
    // A file the text runs that cannot be read is told in `fileProblem` when given (the load fails).
    void (*ScriptLoad)(const char* text, std::string* fileProblem) = nullptr;
    void (*ScriptStart)() = nullptr;
    void (*ScriptUpdate)() = nullptr;
    // A named event: with no value, or with one number whose number result it returns (else 0).
    int (*ScriptEvent)(const char* name, const int* value) = nullptr;
    // Random decor spawner, once per tick.
    void (*UpdateRandomObjects)() = nullptr;
    // The path recorder: start for a level, one sample per tick, close at unload.
    void (*PathRecorderStart)() = nullptr;
    void (*PathRecorderTick)() = nullptr;
    void (*PathRecorderClose)() = nullptr;
};

extern SLevelHooks gLevelHooks;

// The one way a level-script event is raised, by the game's rules, its objects and the board alike: through
// the ScriptEvent hook, nothing without one.
inline void RaiseScriptEvent(const char* name)
{
    if (gLevelHooks.ScriptEvent)
        static_cast<void>(gLevelHooks.ScriptEvent(name, nullptr));
}
// The event with one number; the handler's number result, 0 without a hook or a number.
inline int RaiseScriptEventInt(const char* name, int value)
{
    return gLevelHooks.ScriptEvent ? gLevelHooks.ScriptEvent(name, &value) : 0;
}

}  // namespace Game
