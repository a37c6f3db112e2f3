// Calls from the level rules and the level load into parts of the game that plug in later (the entity
// factory, the drone, the level script, hint lines, terrain, random objects, the path recorder). A null
// hook does nothing; the program installs each one at start-up.
#pragma once

class LuaConfig;

namespace Scene {
class CEntity;
}

namespace Game {

struct SLevelHooks {
    // Creates the level's objects from the cursor on LevelData (after the scene is set up).
    void (*CreateEntities)(LuaConfig& levelData) = nullptr;
    // Reads the hint splines of LevelData.
    void (*LoadHintLines)(LuaConfig& levelData) = nullptr;
    // Places the level's planets and terrain after the objects exist.
    void (*BuildTerrain)() = nullptr;
    // Creates the drone, adds it to the scene and returns it; the drone is found through its IPlayer.
    Scene::CEntity* (*CreatePlayer)() = nullptr;
    // The level script: its text compiled, its coroutine started, one step per tick, a named event.
    void (*ScriptLoad)(const char* text) = nullptr;
    void (*ScriptStart)() = nullptr;
    void (*ScriptUpdate)() = nullptr;
    void (*ScriptEvent)(const char* name) = nullptr;
    // Random decor spawner, once per tick.
    void (*UpdateRandomObjects)() = nullptr;
    // The path recorder: start for a level, one sample per tick, close at unload.
    void (*PathRecorderStart)() = nullptr;
    void (*PathRecorderTick)() = nullptr;
    void (*PathRecorderClose)() = nullptr;
};

extern SLevelHooks gLevelHooks;

}  // namespace Game
