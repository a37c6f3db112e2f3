// The level entity factory: turns the Spheres and Lines tables of a level's data into scene entities by
// the prefix of each element's name, then connects the named references between them.
#pragma once

#include <span>
#include <string>

#include "space/objects/kind_names.h"
#include "space/world/scene.h"

class LuaConfig;

namespace LevelLoader {

// What every entity's Load receives: the cursor on the entity's own element of Spheres or Lines, and the
// named waiters of this load, through which an entity asks to be called back with another one by name.
struct SLoadContext {
    LuaConfig& Config;
    Scene::NamedWaiters& Waiters;
    // A data file an object reads besides the level's own that cannot be read or does not run (the file named,
    // and why): the object leaves it here instead of reporting it, and the level's load fails.
    std::string FileProblem = {};
};

// Runs on the loader thread with the cursor on the table LevelData, after Scene::Init; the entities it
// creates are in the scene afterwards. False when a data file of an object could not be read or run: the
// problem (the first one) is then in `problem`, when given, and the level cannot be played.
bool CreateEntities(LuaConfig& config, std::string* problem = nullptr);

// One row of a prefix table, the whole description of a level-object kind: the entity of an element whose
// name begins with the prefix (none when the row handles the element itself: decor bands, the goal), the
// registration of the kind's tweak values and the names of the data its code asks for. Rows of one kind (the
// two bumpers) share its registration and names; RegisterObjectTweaks runs each registration once.
using CreateFunction = Scene::CEntity* (*)(SLoadContext& context);
struct SFactoryRow {
    const char* Prefix;
    CreateFunction Create;
    void (*RegisterTweaks)() = nullptr;  // none: the kind has no tweak values
    const SKindNames* Names = nullptr;   // none: the kind asks for no data by name
};
// The prefix tables of Spheres and Lines, tested in order; the first match wins.
std::span<const SFactoryRow> GetSphereRows();
std::span<const SFactoryRow> GetLineRows();
// CreateEntities over the given prefix tables.
bool CreateEntitiesFrom(LuaConfig& config, std::span<const SFactoryRow> sphereRows,
                        std::span<const SFactoryRow> lineRows, std::string* problem = nullptr);

} // namespace LevelLoader
