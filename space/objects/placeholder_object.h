// The stand-in for level objects whose classes are not built yet: an ordinary entity without behaviour that
// keeps its place and the class the factory row names, so levels that hold such objects still load.
#pragma once

#include <string>

#include "space/world/scene.h"
#include "space/world/type_flags.h"

class CPlaceholderObject : public Scene::CEntity {
public:
    explicit CPlaceholderObject(std::string className);

    bool Update() override { return false; }
    // Placed at the element's "Transform" with a box of ±16 units.
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }

    // The class (and variant) the factory row creates, as "CBonus kind 1" or "CBumper small".
    const std::string& GetClassName() const { return mClassName; }

private:
    std::string mClassName;
};
