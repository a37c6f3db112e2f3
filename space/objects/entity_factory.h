// The level entity factory: turns the Spheres and Lines tables of a level's data into scene entities by
// the prefix of each element's name, then connects the named references between them.
#pragma once

#include <string>

#include "space/world/scene.h"

class LuaConfig;

namespace LevelLoader {

// What every entity's Load receives: the cursor on the entity's own element of Spheres or Lines, and the
// named waiters of this load, through which an entity asks to be called back with another one by name.
struct SLoadContext {
    LuaConfig& Config;
    Scene::NamedWaiters& Waiters;
};

// Runs on the loader thread with the cursor on the table LevelData, after Scene::Init; the entities it
// creates are in the scene afterwards.
void CreateEntities(LuaConfig& config);

} // namespace LevelLoader
