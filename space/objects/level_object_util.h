// Small pieces every level object shares: its place from the element's "Transform", the failed-check
// report that names the object's unit, and the route of level-script events.
#pragma once

#include <initializer_list>

#include "space/foundation/math_helpers.h"

class LuaConfig;
struct SStateHash;
namespace Physics {
struct SContacts;
}
namespace Scene {
class CEntity;
}
namespace Animation {
struct SInstance;
}

namespace LevelObjects {

// The element's "Transform" (the identity without one).
Matrix34 ReadTransform(LuaConfig& element);
// The floor of the x and y translation of the element's "Transform" (the origin without one).
Vector2 ReadPlacement(LuaConfig& element);

// A two-point element's (speed strip's, rocket station's) "Points": the floor of the first entry's x and y as
// its place, and the unit vector from the first entry to the second as the return value; (1, 0) where the two
// lie within about 0.03 units. Missing entries read as (0, 0, 0).
Vector2 ReadPointsDirection(LuaConfig& element, Vector2& place);

// Whether any contact of the record is with the entity (false for a null entity).
bool Touches(const Physics::SContacts& contacts, const Scene::CEntity* entity);

// Frame of a rotation animation of `frames` frames for a direction: the frames go round the circle once,
// each the nearest to its direction; 0 without frames.
int FrameForDirection(int frames, const Vector2& direction);

// A failed check of a level object, reported with its unit and line as the players' reports show them.
void ReportCheck(const char* unit, int line, const char* condition);

// Adds an animation's tint and visibility to the world-state hash; a missing instance adds nothing. Its frame
// and time are left out: the draw pass moves them, so they follow the draws, not the ticks.
void AddAnimationHash(SStateHash& hash, const Animation::SInstance* anim);

// A burst of the first particle system at the point: a released frame running the two systems at rate 1,
// deleted with its last particle. A system that does not load is left out, so the other still plays.
void BurstParticles(const Vector2& point, const char* first, const char* second);
// The same with any number of systems.
void BurstParticles(const Vector2& point, std::initializer_list<const char*> systems);

} // namespace LevelObjects
