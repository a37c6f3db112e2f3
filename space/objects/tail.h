// The drone's tail of carried objects.
#pragma once

namespace Scene {
class CEntity;
}

// Holds no links yet: carried objects and their drawing come with the tail's own behaviour.
class CTail {
public:
    void Init(Scene::CEntity* owner) { mOwner = owner; }
    void Clear() {}
    void Update() {}
    Scene::CEntity* GetOwner() const { return mOwner; }

private:
    Scene::CEntity* mOwner = nullptr;
};
