// One frame of a decor band: 30,000 items of which about 5,000 are in view of a fixed camera, culled through
// the item tree, sorted by depth and drawn into an 800 x 600 memory image. Reports items drawn per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/game_random.h"
#include "space/world/animation_detail.h"
#include "space/world/fake_3d_item.h"
#include "space/world/physics.h"
#include "bench/world/bench_sprite.h"

namespace {

constexpr int kItems = 30000;
constexpr int kFrames = 8;

struct SBandWorld {
    Kit::MemoryImage screen;
    std::unique_ptr<Kit::Graphics> graphics;
    CFake3DItem* band = nullptr;
    int visible = 0; // items whose projection meets the widened view

    SBandWorld()
    {
        Animation::SAniDef& def = WorldBench::AddBenchSprite("bench_decor", kFrames, Animation::NoAni, 10);

        screen.SetBits(nullptr, 800, 600);
        graphics = std::make_unique<Kit::Graphics>(&screen);

        // Behind the play plane, spread so that about a sixth of the items fall in view of the origin.
        GameRandom::SGenerator random;
        random.Seed(1);
        Fake3D::BeginFrame();
        for (int i = 0; i < kItems; ++i) {
            Fake3D::SItem item;
            item.x = static_cast<float>(random.Next() % 4400) - 2200;
            item.y = static_cast<float>(random.Next() % 3150) - 1400;
            item.z = -10 - static_cast<float>(random.Next() % 590);
            item.Definition = &def;
            item.Frame = i % kFrames;
            Vector2 p;
            if (Fake3D::Project(item.x, item.y, item.z, {0, 0}, p) && p.x > -496 && p.x < 496 && p.y > -396 &&
                p.y < 396)
                ++visible;
            Fake3D::gBackItems.push_back(item);
        }
        Scene::Init(BBox(-4000, -4000, 4000, 4000));
        Physics::gCollisionBounds = BBox(-2200, -1400, 2200, 1750);
        Fake3D::BuildTrees();
        band = dynamic_cast<CFake3DItem*>(Scene::Ents.at(0));
    }
    ~SBandWorld()
    {
        Scene::Clear();
        Animation::AniDefs.clear();
    }
};

void BM_CullSortDrawBand(benchmark::State& state)
{
    SBandWorld world;
    const Animation::SDrawContext context{{0, 0}, 400, 300, world.graphics.get()};
    for (auto _ : state) {
        world.band->Draw(context);
        benchmark::DoNotOptimize(world.screen.mBits.get());
    }
    state.counters["visible_items"] = world.visible;
    state.counters["items_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * world.visible, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CullSortDrawBand)->Unit(benchmark::kMillisecond);

} // namespace
