// Square blocks on a level: the cube, which wobbles when the drone bumps into it, and the breakable cube,
// which shatters at the drone's first touch.
//
// Blocks add their collision lines while they load, so tests that reset one build the lines first
// (Physics::CreateRuntimeData), as a level load does.
#pragma once

#include <memory>

#include "space/objects/level_interfaces.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

// Tweaks of group "CubeBreakable": a value kept for the tweak files that nothing reads, and the speed of a
// shattered block's fragments (world units per second).
struct SCubeBreakableTweaks {
    float SpeedReduction = 1.0f;
    float Speed = 500.0f;
};
extern SCubeBreakableTweaks gCubeBreakableTweaks;
// Binds gCubeBreakableTweaks to its keys.
void RegisterCubeBreakableTweaks();

// The data the cubes asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace CubeNames {
inline constexpr const char* kLook = "cubics";
inline constexpr const char* kBreakableLook = "cubics_breakable";
inline constexpr const char* kDebris = "cubic_debris";
inline constexpr const char* kSound = "cube";
inline constexpr const char* kDestroySound = "cubics_destroy";
inline constexpr const char* kBurstSystem1 = "cube_destroy1";
inline constexpr const char* kBurstSystem2 = "cube_destroy2";
} // namespace CubeNames

class CCube : public Scene::CBodyAnimEntity, public Physics::IBodyListener, public ICube {
public:
    static CCube* Create();
    CCube();
    ~CCube() override;

    bool Update() override { return false; }
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    void OnContact(const Physics::SContacts& contacts) override;

private:
    std::unique_ptr<Physics::ILine> mLine;
};

class CCubeBreakable : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    static constexpr int kScore = 300;
    static constexpr int kDebrisPieces = 8;

    static CCubeBreakable* Create();
    CCubeBreakable();
    ~CCubeBreakable() override;

    bool Update() override { return false; }
    void Load(LevelLoader::SLoadContext& context) override;
    unsigned GetTypeFlags() const override { return ETF_Solid | ETF_Entity; }
    void Reset() override;
    void OnContact(const Physics::SContacts& contacts) override;
    void AddStateHash(SStateHash& hash) const override;

    // Whether the drone has shattered it since the last reset.
    bool IsShattered() const { return !mAnim->Visible; }

private:
    void Shatter(const Vector2& normal);

    std::unique_ptr<Physics::ILine> mLine;
};
