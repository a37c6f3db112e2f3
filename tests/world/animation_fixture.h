// Shared pieces of the animation tests: a clean registry and clock, definitions made in code, an image
// loader over images held in memory, and an entity that carries animation instances.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/foundation_test_util.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/image_loader.h"
#include "world/world_fixture.h"

namespace AnimationTest {

// Images the test loader hands out by exact name (a fresh copy per load), and the names it was asked for.
struct SImageStore {
    std::map<std::string, std::pair<int, int>> Sizes;
    std::vector<std::string> Asked;  // in the order asked; a preload asks from several threads
    std::mutex Lock;
};

inline SImageStore& Store()
{
    static SImageStore store;
    return store;
}

inline std::unique_ptr<Kit::MemoryImage> StoreLoader(const std::string& name)
{
    std::unique_lock<std::mutex> hold(Store().Lock);
    Store().Asked.push_back(name);
    auto i = Store().Sizes.find(name);
    if (i == Store().Sizes.end())
        return nullptr;
    const auto [width, height] = i->second;
    hold.unlock();
    auto image = std::make_unique<Kit::MemoryImage>();
    image->SetBits(nullptr, width, height, false);
    image->mFilePath = name;
    return image;
}

// A definition of n frames of w x h at fps, each frame whole and packed in one row.
inline Animation::SAniDef& AddDef(const std::string& name, int n = 4, int fps = 10, int type = Animation::Loop,
                                  int w = 32, int h = 32)
{
    Animation::SAniDef& def = Animation::AniDefs[name];
    def.NumFrames = n;
    def.FPS = fps;
    def.Duration = n * 100 / fps;
    def.Type = type;
    def.Size = {w, h};
    def.Org = {w * 0.5f, h * 0.5f};
    def.Frames = std::make_unique<Animation::SFrame[]>(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        def.Frames[k] = Animation::SFrame{static_cast<int16_t>(k * w), 0, 0, 0, static_cast<int16_t>(w),
                                          static_cast<int16_t>(h)};
    return def;
}

// A definition with an atlas already loaded, in the permanent generation unless told otherwise.
inline Animation::SAniDef& AddLoadedDef(const std::string& name, int n = 4, int fps = 10,
                                        int type = Animation::Loop, int generation = 1)
{
    Animation::SAniDef& def = AddDef(name, n, fps, type);
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->SetBits(nullptr, 32 * n, 32, false);
    def.Image->mFilePath = name;
    def.Generation = generation;
    return def;
}

// An entity that owns its animation instances.
class CSprite : public WorldTest::CProbe {
public:
    explicit CSprite(std::string name) : CProbe(std::move(name)) {}

    Animation::SInstance* Add(const std::string& animation, int16_t layer = 0, uint16_t order = 0)
    {
        mInstances.emplace_back(Animation::CreateInstance(this));
        Animation::SInstance* s = mInstances.back().get();
        s->SetAnimation(animation);
        s->SetLayer(layer);
        s->SetOrder(order);
        return s;
    }
    int GetAnimationCount() const override { return static_cast<int>(mInstances.size()); }
    Animation::SInstance* GetAnimation(int index) override { return mInstances[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<Animation::SInstance>> mInstances;
};

// Registry, generations, clocks, lists and the image loader start empty in every test; reports are recorded.
class AnimationFixture : public WorldTest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        FoundationTest::ConfigState();
        Reset();
        World::SetImageLoader(StoreLoader);
    }
    void TearDown() override
    {
        Reset();
        World::SetImageLoader(nullptr);
        SceneFixture::TearDown();
    }

    // A sprite entity added to the scene (which owns it) at pos with a box of half-size 16.
    CSprite* AddSprite(const std::string& name, Vector2 pos = {100, 100}, float half = 16)
    {
        auto* sprite = new CSprite(name);
        Scene::AddEntity(BBox(-half, -half, half, half), pos, sprite);
        return sprite;
    }

    static void Reset()
    {
        Animation::AniDefs.clear();
        Animation::gLoadGeneration = 0;
        Animation::gLevelLoading = false;
        Animation::gLateLoadCallback = {};
        Animation::gLastDrawnTick = 0;
        Animation::gDrawPass = 0;
        Animation::gVisibilityFilter = nullptr;
        gTickCount = 0;
        Store().Sizes.clear();
        Store().Asked.clear();
    }
};

} // namespace AnimationTest
