// A plain scene entity for tests: no behaviour, a ±16-unit box where its level element puts it, and a name to
// tell it apart (a drone stand-in for pictures, a start point, two entities at different distances).
#pragma once

#include <string>
#include <utility>

#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

namespace KitTest {

class CPlainEntity : public Scene::CEntity {
public:
    explicit CPlainEntity(std::string name) : Scene::CEntity(false), mName(std::move(name)) {}

    bool Update() override { return false; }
    void Load(LevelLoader::SLoadContext& context) override
    {
        Scene::AddEntity(BBox(-16, -16, 16, 16), LevelObjects::ReadPlacement(context.Config), this);
    }
    unsigned GetTypeFlags() const override { return ETF_Entity; }

    const std::string& GetName() const { return mName; }

private:
    std::string mName;
};

} // namespace KitTest
