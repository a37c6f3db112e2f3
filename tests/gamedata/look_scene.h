// For the look tests of level objects: the generated animations loaded from the manifest into an empty scene
// at the origin, and the scene drawn over the star field into an 800x600 picture.
#pragma once

#include <gtest/gtest.h>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/flow/game_assets.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/camera.h"
#include "space/world/particle.h"
#include "space/world/particle2.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/starfield.h"
#include "space/world/world_clock.h"

namespace GameDataTest {

// Run inside RunningGameData: the manifest's animations, the image cache, a fresh camera and scene.
inline void StartLookScene()
{
    if (!LuaConfig::gState)
        LuaConfig::Init();
    InstallImageCache();
    Animation::AniDefs.clear();
    TextBuffer manifest(IO::ReadWholeFile("manifest.lua"));
    ASSERT_TRUE(manifest.Get());
    Animation::LoadManifest(manifest.Get());
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    gCamera = SCamera();
    gInterpolation = 1.0f;
    Scene::Init(BBox(-2000, -2000, 2000, 2000));
    Physics::gCollisionBounds = BBox(-1500, -1500, 1500, 1500);
}

// Runs a level text that sets LevelData, makes its objects through the entity factory (and, when given, a
// further reader of the level data such as the hint lines') and resets them all.
inline void LoadLookLevel(const char* levelText, void (*alsoRead)(LuaConfig& levelData) = nullptr)
{
    ASSERT_TRUE(LuaConfig::Execute(levelText, "level"));
    LuaConfig level;
    ASSERT_TRUE(level.Open("LevelData"));
    LevelLoader::CreateEntities(level);
    if (alsoRead)
        alsoRead(level);
    level.Close();
    Scene::ResetAll();
}

// The star field (unless left out) and the scene's visible animations on deep blue.
inline void DrawLookScene(Kit::MemoryImage& screen, bool starfield = true)
{
    screen.Create(800, 600);
    Kit::Graphics graphics(&screen);
    graphics.mColor = Kit::Color(3, 4, 18);
    graphics.FillRect(0, 0, 800, 600);
    if (starfield)
        Starfield::Draw(gCamera.ViewPos, &graphics);
    Animation::BuildVisibleLists(gCamera.ViewPos, 800, 600);
    Animation::DrawVisibleList(gCamera.ViewPos, graphics, 800, 600);
}

// Empties the scene, the particles, the animations and the image cache again.
inline void EndLookScene()
{
    Scene::Clear();
    Scene::gDynamics.Clear();
    Particle2::ClearAll();
    // The particles' systems hold images of the cache cleared below.
    Particle::ClearSystems();
    Animation::AniDefs.clear();
    Starfield::gLoadState = Starfield::ELS_NotLoaded;
    ClearImageCache();
}

}  // namespace GameDataTest
