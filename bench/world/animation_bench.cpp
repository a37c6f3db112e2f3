// One frame of sprite drawing: collect 2,048 instances from the scene, sort them and draw them with tint and
// glow into an 800 x 600 memory image. Reports frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/game_random.h"
#include "space/world/animation.h"
#include "space/world/animation_detail.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"
#include "space/world/world_clock.h"
#include "bench/world/bench_sprite.h"

namespace {

// As many sprites as Animation::kMaxVisible, each with an 8-frame definition.
constexpr int kSprites = Animation::kMaxVisible;
constexpr int kFrames = 8;

// Owns its animation instance. The scene reaches the instance through GetAnimation, and the
// instance points back through Owner.
class CBenchSprite : public Scene::CEntity {
public:
    explicit CBenchSprite(Animation::SInstance* s) : Scene::CEntity(false), mInstance(s) {}
    bool Update() override { return true; }
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    int GetAnimationCount() const override { return 1; }
    Animation::SInstance* GetAnimation(int) override { return mInstance.get(); }

private:
    std::unique_ptr<Animation::SInstance> mInstance;
};

// A scene of sprites spread over one screen, every one tinted and most glowing, on a few layers.
struct SSpriteWorld {
    // Declared before graphics, so graphics is destroyed first while the image it draws into still
    // exists.
    Kit::MemoryImage screen;
    std::unique_ptr<Kit::Graphics> graphics;

    SSpriteWorld()
    {
        // The definition must exist before SetAnimation looks it up by name below.
        WorldBench::AddBenchSprite("bench_sprite", kFrames, Animation::Loop, 20);

        screen.SetBits(nullptr, 800, 600);
        graphics = std::make_unique<Kit::Graphics>(&screen);

        GameRandom::SGenerator random;
        random.Seed(1);
        // The scene bounds are 1600 x 1200. Sprites are placed at x 400..1199 and y 300..899.
        Scene::Init(BBox(0, 0, 1600, 1200));
        for (int i = 0; i < kSprites; ++i) {
            Animation::SInstance* s = Animation::CreateInstance(nullptr);
            s->SetAnimation("bench_sprite");
            // The seed is fixed, so every run builds the same layers, orders, colours and
            // positions.
            s->SetLayer(static_cast<int16_t>(random.Next() % 4));
            s->SetOrder(static_cast<uint16_t>(random.Next() % 16));
            // Alpha is 0xC0 and the colour bytes come from the low 24 bits of the random value
            // times 0x10001.
            s->SetColor(static_cast<int>(0xC0000000u | (random.Next() * 0x10001u & 0xFFFFFFu)));
            // Every fourth sprite has no glow; the other three quarters glow at 48.
            s->SetGlow(i % 4 == 0 ? 0 : 48);
            auto* sprite = new CBenchSprite(s);
            s->Owner = sprite;
            Scene::AddEntity(BBox(-16, -16, 16, 16),
                             Vector2(400.0f + static_cast<float>(random.Next() % 800),
                                     300.0f + static_cast<float>(random.Next() % 600)),
                             sprite);
        }
    }
    ~SSpriteWorld()
    {
        // Empties the scene and the definitions so that a later benchmark in the process starts
        // from nothing.
        Scene::Clear();
        Animation::AniDefs.clear();
    }
};

void BM_CollectSortDraw(benchmark::State& state)
{
    SSpriteWorld world;
    const Vector2 camera(800, 600);
    for (auto _ : state) {
        ++gTickCount;
        Animation::BuildVisibleLists(camera, 800, 600);
        Animation::DrawVisibleList(camera, *world.graphics, 800, 600);
        benchmark::DoNotOptimize(world.screen.mBits.get());
    }
    // A rate counter divides the iteration count by the elapsed seconds; one iteration is one
    // frame.
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollectSortDraw)->Unit(benchmark::kMillisecond);

} // namespace
