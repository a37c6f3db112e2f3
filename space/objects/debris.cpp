// Flying fragments: for now a still placeholder entity per fragment.
#include "space/objects/debris.h"

#include <string>

#include "space/objects/placeholder_object.h"

void CDebris::Spawn(const char* animation, Vector2 direction, float speed, Vector2 position)
{
    static_cast<void>(direction);
    static_cast<void>(speed);
    Scene::AddEntity(BBox(-32, -32, 32, 32), position, new CPlaceholderObject(std::string("CDebris ") + animation));
}
