// The chain of carried objects (door keys, puzzle pieces) that follows the drone along the path it flew.
#pragma once

#include <vector>

#include "space/foundation/math_helpers.h"
#include "space/objects/movement_history.h"

namespace Scene {
class CEntity;
}

// The tweak "TailInterval": world units between two carried objects along the path.
struct STailTweaks {
    float Interval = 60.0f;
};
extern STailTweaks gTailTweaks;
// Binds gTailTweaks to its keys.
void RegisterTailTweaks();

struct STailLink {
    Vector2 Pos;                       // the link's own point of the chain
    Scene::CEntity* Object = nullptr;  // null while the link shrinks away
    float Spacing = 0.0f;              // world units behind the previous link
    float TargetSpacing = 0.0f;
    bool Jumping = false;              // the object still glides from where it was onto the path
    float JumpTime = 0.0f;             // seconds
};

class CTail {
public:
    // Hangs the chain from another entity; the first link keeps its place and eases to the new owner.
    void SetOwner(Scene::CEntity* owner);
    Scene::CEntity* GetOwner() const { return mOwner; }
    // Adds the object nearest the owner.
    void Add(Scene::CEntity* object);
    // Lets the object's link shrink away; false when no link carries it, else its index in `index`.
    bool Remove(Scene::CEntity* object, int* index = nullptr);
    // The object of link `index`, null for a shrinking link; an index outside the chain is a failed check.
    Scene::CEntity* Get(int index) const;
    int GetCount() const { return static_cast<int>(mLinks.size()); }
    const std::vector<STailLink>& GetLinks() const { return mLinks; }
    const SPathHistory& GetPath() const { return mPath; }
    // Drops every link and the stored path.
    void Clear();
    // One tick: records the owner's position and moves the chain and the carried objects along the path.
    void Update();

private:
    std::vector<STailLink> mLinks; // front (nearest the owner) first
    Scene::CEntity* mOwner = nullptr;
    SPathHistory mPath;
};
