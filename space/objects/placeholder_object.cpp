// The stand-in level object.
#include "space/objects/placeholder_object.h"

#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"

CPlaceholderObject::CPlaceholderObject(std::string className)
    : Scene::CEntity(false), mClassName(std::move(className))
{
}

void CPlaceholderObject::Load(LevelLoader::SLoadContext& context)
{
    // Adds this entity to the scene with a 32-unit box centred on the placement read from the
    // element's config; nothing else is loaded.
    Scene::AddEntity(BBox(-16, -16, 16, 16), LevelObjects::ReadPlacement(context.Config), this);
}
