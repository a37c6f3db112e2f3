// The level entity factory: turns the Spheres and Lines tables of a level's data into scene entities by
// the prefix of each element's name, then connects the named references between them.
#pragma once

#include <span>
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

// One row of a prefix table: the entity of an element whose name begins with the prefix, or none when the
// row handles the element itself (decor bands, the goal).
using CreateFunction = Scene::CEntity* (*)(SLoadContext& context);
struct SFactoryRow {
    const char* Prefix;
    CreateFunction Create;
};
// The prefix tables of Spheres and Lines, tested in order; the first match wins.
std::span<const SFactoryRow> GetSphereRows();
std::span<const SFactoryRow> GetLineRows();
// CreateEntities over the given prefix tables.
void CreateEntitiesFrom(LuaConfig& config, std::span<const SFactoryRow> sphereRows,
                        std::span<const SFactoryRow> lineRows);

} // namespace LevelLoader
